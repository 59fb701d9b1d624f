"""The benchmark's printed figures: per payload and phase, gross and net medians
with net min and max, what each program did to the files, ratios against NSIS
zlib, sizes, memory and weight, and the runs that failed. Medians are of the
runs that succeeded; a failed run shows as "failed" among the gross runs."""
import os
import statistics

from checks import payload_files
from file_counts import FATES, REMOVED, remaining

WARM_UP = "warm-up round"

MIB = 1 << 20
PAUSES = 2 * 1.0  # the two 1-second pauses of stopping running copies, paid in every phase
TITLES = {"install": "install (fresh folder)", "update": "update (release 2 over release 1)",
          "uninstall": "uninstall (quiet, until the removal is complete)"}
# The fates printed beside each phase's times: an install starts from an absent
# folder, so every file it leaves is new; an uninstall removes or leaves.
COUNTED = {"install": ("new",), "update": FATES, "uninstall": (REMOVED, "left")}
# The floor each later phase is held to, beside its ratio to NSIS zlib.
FLOORS = {"update": "update floor", "uninstall": "removal floor"}
REFERENCE_RATIOS = [("7z", "7z x -y"), ("unzip", "unzip -o -q"), ("inflate", "inflate (1 thread)"),
                    ("floor", "file floor"), ("floor in place", "floor in place")]


def mib(kib):
    return f"{kib / 1024:.1f} MiB"


def seconds(runs):
    return [run.seconds for run in runs if run.ok]


def counted(run, fate):
    return remaining(run.counts) if fate == "left" else run.counts[fate]


def spread(values):
    """"20003", or "2000-2001" when the runs did not all do the same."""
    low, high = min(values), max(values)
    return f"{low}" if low == high else f"{low}-{high}"


class Report:
    def __init__(self, bench, kinds, times, peaks):
        """times: {kind: {phase: {program: [Run of each counted round]}}}."""
        self.bench, self.kinds, self.times, self.peaks = bench, kinds, times, peaks
        self.work, self.runs = bench.args.work, bench.args.runs
        self.empty = {phase: {name: statistics.median(seconds(runs)) for name, runs in by_name.items()
                              if seconds(runs)}
                      for phase, by_name in times["empty"].items()}

    def print(self):
        self.fixed_costs()
        for kind in self.kinds:
            self.payload(kind)
        self.failures()

    def failures(self):
        print()
        if not self.bench.failures:
            print("no run failed")
            return
        warm_up = sum(1 for failure in self.bench.failures if failure[0] == WARM_UP)
        print(f"{len(self.bench.failures)} runs failed ({warm_up} in the warm-up round), none of them in a median:")
        for label, kind, name, phase, why in self.bench.failures:
            print(f"  {label}, {kind}, {name}, {phase}: {why.splitlines()[0] if why else ''}")

    def memory(self, kind):
        return ", ".join(f"{phase} {mib(kib)}" for phase, kib in self.peaks[kind].items())

    def fixed_costs(self):
        print()
        print("fixed cost of each program per phase (its runs with the empty payload), median:")
        print(f"  {'':<19} " + " ".join(f"{phase:>9}" for phase in self.empty))
        names = list(dict.fromkeys(name for by_name in self.times["empty"].values() for name in by_name))
        for name in names:
            print(f"  {name:<19} " + " ".join(
                f"{self.empty[phase][name]:9.3f}" if name in self.empty[phase] else f"{'-':>9}"
                for phase in self.empty))
        shares = ", ".join(f"{phase} {PAUSES / self.empty[phase]['VantrelSetup']:.0%}" for phase in self.empty
                           if "VantrelSetup" in self.empty[phase])
        print(f"  of VantrelSetup's fixed cost, the two 1-second pauses of stopping running copies: "
              f"{PAUSES:.3f} s in every phase ({shares})")
        print(f"  peak private memory of VantrelSetup with the empty payload: {self.memory('empty')}")

    def release_line(self, kind):
        first = payload_files(os.path.join(self.work, self.bench.files(kind, 1)["zip"]))
        second = payload_files(os.path.join(self.work, self.bench.files(kind, 2)["zip"]))
        changed = sum(1 for n, info in second.items() if n in first and first[n].CRC != info.CRC)
        return (f"release 2: {changed} changed, {len(set(first) - set(second))} dropped, "
                f"{len(set(second) - set(first))} added")

    def payload(self, kind):
        zip_path = os.path.join(self.work, f"{kind}.zip")
        infos = payload_files(zip_path).values()
        print()
        print(f"== {kind}: {len(infos)} files, {sum(i.file_size for i in infos) / MIB:.1f} MiB, "
              f"archive {os.path.getsize(zip_path) / MIB:.1f} MiB; {self.release_line(kind)}; "
              f"median of {self.runs} runs")
        for phase in self.times[kind]:
            net = self.phase(kind, phase)
            base = net.get("NSIS zlib")
            if base and base > 0:
                print("  net / net of NSIS zlib: " + ", ".join(
                    f"{name} {net[name] / base:.2f}" for name in ("VantrelSetup", "NSIS solid lzma") if name in net))
            floor = FLOORS.get(phase)
            if floor and "VantrelSetup" in net and net.get(floor, 0) > 0:
                print(f"  net VantrelSetup / net of {floor}: {net['VantrelSetup'] / net[floor]:.2f} "
                      f"({net['VantrelSetup']:.3f} s against {net[floor]:.3f} s)"
                      + (f"; / net of NSIS zlib: {net['VantrelSetup'] / base:.2f}" if base and base > 0 else ""))
            if phase == "install" and "VantrelSetup" in net:
                print("  net VantrelSetup / net of: " + ", ".join(
                    f"{label} {net['VantrelSetup'] / net[name]:.2f}" for label, name in REFERENCE_RATIOS
                    if net.get(name, 0) > 0))
            if phase == "install" and "file floor" in net and "floor in place" in net:
                print(f"  price of whole-file replacement (file floor - floor in place, net): "
                      f"{net['file floor'] - net['floor in place']:.3f} s")
        self.sizes(kind)

    def phase(self, kind, phase):
        """The phase's table: {name: net median} of the programs with a net figure."""
        fates = COUNTED[phase]
        print(f"  {TITLES[phase]}")
        print(f"    {'':<19} {'gross':>8} {'net':>8} {'net min':>8} {'net max':>8} "
              + " ".join(f"{fate:>10}" for fate in fates) + "   gross runs")
        net, failed = {}, []
        for name, runs in self.times[kind][phase].items():
            values, fixed = seconds(runs), self.empty[phase].get(name)
            listed = " ".join(f"{run.seconds:.2f}" if run.ok else "failed" for run in runs)
            if len(values) < len(runs):
                failed.append(f"{name} {len(runs) - len(values)} of {len(runs)}")
            if not values:
                print(f"    {name:<19} {'every run failed':>35} {'':{11 * len(fates)}}  {listed}")
                continue
            gross = statistics.median(values)
            if fixed is None:  # every run with the empty payload failed: no fixed cost to subtract
                figures = f"{gross:8.3f} {'-':>8} {'-':>8} {'-':>8}"
            else:
                net[name] = gross - fixed
                figures = f"{gross:8.3f} {net[name]:8.3f} {min(values) - fixed:8.3f} {max(values) - fixed:8.3f}"
            done = [run for run in runs if run.ok and run.counts is not None]
            counts = " ".join(f"{spread([counted(run, fate) for run in done]) if done else '-':>10}"
                              for fate in fates)
            print(f"    {name:<19} {figures} {counts}   {listed}")
        if failed:
            print(f"    failed runs, left out of the medians: {', '.join(failed)}")
        if phase == "uninstall":
            # A tool that runs the command believes it the moment it returns.
            returned = {name: [run.returned for run in runs if run.ok and run.returned is not None]
                        for name, runs in self.times[kind][phase].items()}
            print("    until the command returned (gross median): " + ", ".join(
                f"{name} {statistics.median(values):.3f} s" for name, values in returned.items() if values))
        return net

    def sizes(self, kind):
        files = self.bench.files(kind, 1)
        setup = os.path.join(self.work, files["VantrelSetup"])
        weight = os.path.getsize(setup) - os.path.getsize(os.path.join(self.work, files["zip"]))
        print("  setup sizes: " + ", ".join(
            f"{name} {os.path.getsize(os.path.join(self.work, files[name])) / MIB:.2f} MiB"
            for name in ("VantrelSetup", "NSIS zlib", "NSIS solid lzma")))
        print("  uninstaller left in the install folder: " + ", ".join(
            f"{name} {self.bench.uninstaller_size[(name, kind)] / 1024:.0f} KiB"
            for name in ("VantrelSetup", "NSIS zlib", "NSIS solid lzma")))
        print(f"  peak private memory of VantrelSetup: {self.memory(kind)}")
        print(f"  own weight of VantrelSetup.exe: {weight} bytes ({weight / 1024:.1f} KiB)")
