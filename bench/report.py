"""The benchmark's printed figures: per payload and phase, gross and net medians
with net min and max, ratios against NSIS zlib, sizes, memory and weight."""
import os
import statistics

from checks import payload_files

MIB = 1 << 20
PAUSES = 2 * 1.0  # the two 1-second pauses of stopping running copies, paid in every phase
TITLES = {"install": "install (fresh folder)", "update": "update (release 2 over release 1)",
          "uninstall": "uninstall (quiet, until the removal is complete)"}
REFERENCE_RATIOS = [("7z", "7z x -y"), ("unzip", "unzip -o -q"), ("inflate", "inflate (1 thread)"),
                    ("floor", "file floor"), ("floor in place", "floor in place")]


def mib(kib):
    return f"{kib / 1024:.1f} MiB"


class Report:
    def __init__(self, bench, kinds, times, peaks):
        self.bench, self.kinds, self.times, self.peaks = bench, kinds, times, peaks
        self.work, self.runs = bench.args.work, bench.args.runs
        self.empty = {phase: {name: statistics.median(values) for name, values in by_name.items()}
                      for phase, by_name in times["empty"].items()}

    def print(self):
        self.fixed_costs()
        for kind in self.kinds:
            self.payload(kind)

    def memory(self, kind):
        return ", ".join(f"{phase} {mib(kib)}" for phase, kib in self.peaks[kind].items())

    def fixed_costs(self):
        print()
        print("fixed cost of each program per phase (its runs with the empty payload), median:")
        print(f"  {'':<19} " + " ".join(f"{phase:>9}" for phase in self.empty))
        for name in self.empty["install"]:
            print(f"  {name:<19} " + " ".join(
                f"{self.empty[phase][name]:9.3f}" if name in self.empty[phase] else f"{'-':>9}"
                for phase in self.empty))
        shares = ", ".join(f"{phase} {PAUSES / self.empty[phase]['VantrelSetup']:.0%}" for phase in self.empty)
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
            base = net["NSIS zlib"]
            if base > 0:
                print("  net / net of NSIS zlib: " + ", ".join(
                    f"{name} {net[name] / base:.2f}" for name in ("VantrelSetup", "NSIS solid lzma")))
            if phase == "install":
                print("  net VantrelSetup / net of: " + ", ".join(
                    f"{label} {net['VantrelSetup'] / net[name]:.2f}" for label, name in REFERENCE_RATIOS
                    if net[name] > 0))
                print(f"  price of whole-file replacement (file floor - floor in place, net): "
                      f"{net['file floor'] - net['floor in place']:.3f} s")
        self.sizes(kind)

    def phase(self, kind, phase):
        print(f"  {TITLES[phase]}")
        print(f"    {'':<19} {'gross':>8} {'net':>8} {'net min':>8} {'net max':>8}   gross runs")
        net = {}
        for name, values in self.times[kind][phase].items():
            fixed = self.empty[phase][name]
            gross = statistics.median(values)
            net[name] = gross - fixed
            runs = " ".join(f"{v:.2f}" for v in values)
            print(f"    {name:<19} {gross:8.3f} {net[name]:8.3f} {min(values) - fixed:8.3f} "
                  f"{max(values) - fixed:8.3f}   {runs}")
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
