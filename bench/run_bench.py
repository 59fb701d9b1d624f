#!/usr/bin/env python3
"""Times the silent install, the update of the previous release and the quiet
uninstall against NSIS installers doing the same jobs (zlib and solid LZMA),
and the install against native unzip and 7z and the reference programs, in
alternating rounds, and prints gross and net medians (each program's own
empty-payload run of the same phase subtracted from its own times) with min
and max, how many files each run created, replaced, wrote in place, left
alone and removed (from snapshots of the folder), ratios against NSIS zlib,
sizes, the setup's peak private memory in every phase and the executable's
own weight. A run that fails, or does not end, is reported with what it left
and kept out of the medians; the other runs go on.

Run through scripts/bench, which builds everything and boots the Wine prefix
this expects in WINEPREFIX.
"""
import argparse
import os
import select
import shutil
import subprocess
import tempfile
import time
from dataclasses import dataclass

from checks import Layout, check_holds, check_removed, removal_done, NAMES, WINE
from file_counts import count, describe, snapshot
from prefix_processes import PeakSampler, PrefixWatch, alive, is_wines_own, stop
from report import WARM_UP, Report

PHASES = ("install", "update", "uninstall")
PROGRAMS = ("VantrelSetup", "NSIS zlib", "NSIS solid lzma")
# The temporary copy each uninstaller hands its work to, as its command line shows it.
COPY_MARKS = {"VantrelSetup": NAMES["kKeyName"] + "-uninstall-", "NSIS zlib": "\\~nsu", "NSIS solid lzma": "\\~nsu"}
# Held to the setup's own operations, told what to do: see bench/README.md.
UPDATE_FLOOR, REMOVAL_FLOOR = "update floor", "removal floor"
PHASE_LIMIT = 600  # seconds: a phase that has not ended by then has failed
FEW = 5  # names of files left that a failure report lists


@dataclass
class Run:
    """One timed run: its seconds, the setup's peak private memory when
    sampled, what it did to the folder (file_counts fates), or why it failed
    (ended: False when it was still running at the limit)."""
    seconds: float = None
    peak: int = None
    counts: dict = None
    failure: str = None
    ended: bool = True
    returned: float = None  # seconds until the command itself returned (an uninstall's may be sooner)

    @property
    def ok(self):
        return self.failure is None


@dataclass
class Removal:
    """An uninstall's end: no copy of the uninstaller (mark: part of the
    copy's command line) runs any more and the folder holds only the user's files."""
    mark: str
    layout: Layout


def warm(paths):
    """Reads files through, so that every program finds its input in the page
    cache: the machine reclaims cold cache pages after a while, and a program
    that happened to meet its input evicted would be timed on the disk."""
    for path in paths:
        with open(path, "rb") as f:
            while f.read(1 << 24):
                pass


def start(cmd, err):
    # Standard error goes to a file, not a pipe: Wine's desktop process, which
    # a GUI program starts, inherits it and would hold a pipe open for a
    # second after the program has ended.
    return subprocess.Popen(cmd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err)


def exited(proc, timeout):
    """Waits for proc to exit, at most timeout seconds: False if it has not.
    The wait is woken by the exit itself (Popen.wait with a timeout polls,
    up to 50 ms late, which would land in the timed span)."""
    pidfd = os.pidfd_open(proc.pid)
    try:
        if not select.select([pidfd], [], [], timeout)[0]:
            return False
    finally:
        os.close(pidfd)
    proc.wait()
    return True


def left_behind(out, after, started, stuck):
    """What a phase that did not end left: the files of its folder and the
    processes of the prefix that appeared while it ran (all ended since,
    but for those named as still running)."""
    parts = []
    if out:
        names = sorted(after)
        shown = ", ".join(names[:FEW]) + (", ..." if len(names) > FEW else "")
        parts.append(f"left in the folder: {len(names)} files" + (f" ({shown})" if names else ""))
    listed = "; ".join(f"{pid} {line}" for pid, line in sorted(started.items()))
    parts.append(f"processes of the prefix started since: {listed or 'none'}")
    if stuck:
        parts.append(f"still running after being ended: {' '.join(map(str, stuck))}")
    return "; ".join(parts)


def sampled(proc, removal, every=0.02):
    """The processes whose memory a sampled run counts: the program and, for
    an uninstall, the copies it starts, looked for every `every` seconds
    while the program runs. A starter that waits for its copy ends only once
    the removal is done, so the copies found after its exit are found too
    late (or not at all) to sample the removal itself."""
    watch = PrefixWatch(os.environ.get("WINEPREFIX", ""))
    copies, looked = set(), [0.0]

    def pids():
        now = time.monotonic()
        if removal and now - looked[0] >= every:
            copies.update(watch.find(removal.mark))
            looked[0] = now
        return [proc.pid, *copies]
    return pids


def timed(cmd, out=None, before=None, sample=False, inputs=(), removal=None, limit=PHASE_LIMIT):
    """Runs cmd once and times it from its start to its exit or, for an
    uninstall (removal), until the removal is complete: the uninstaller
    returns at once, having started a temporary copy of itself, so the clock
    stops only when no such copy runs any more and the folder holds only the
    user's files. Returns the Run and the snapshot of out afterwards, which
    against before (the folder's snapshot when the run started) gives the
    counts; both snapshots are taken outside the timed span.

    A run still going at limit seconds has failed: what it left is reported,
    the processes of the prefix that appeared since it started (but Wine's
    own) are ended, and the caller goes on. A nonzero exit fails the run too."""
    os.sync()  # the previous run's writes are not this run's cost
    warm(inputs)
    watch = PrefixWatch(os.environ.get("WINEPREFIX", ""))
    present = set(watch.processes())  # every process already there is looked at before the clock starts
    copies = set()
    failure = None
    with tempfile.TemporaryFile() as err:
        begin = time.perf_counter()
        proc = start(cmd, err)
        sampler = PeakSampler(sampled(proc, removal)) if sample else None
        if sampler:
            sampler.start()
        if not exited(proc, limit):
            failure = f"it has not ended after {limit} s"
        returned = time.perf_counter() - begin
        while removal and not failure:
            copies = {pid for pid in copies if alive(pid)} or watch.find(removal.mark)
            if not copies and removal_done(removal.layout):
                break
            if time.perf_counter() - begin > limit:
                failure = f"the removal has not ended after {limit} s"
            time.sleep(0.01)
        elapsed = time.perf_counter() - begin
        peak = sampler.stop() if sampler else None
        who = " ".join(cmd)
        if failure:
            started = {pid: line for pid, line in watch.processes().items() if pid not in present}
            proc.kill()
            proc.wait()
            stuck = stop([pid for pid, line in started.items() if pid != proc.pid and not is_wines_own(line)])
            after = snapshot(out) if out else {}
            return Run(failure=f"{who}: {failure}; {left_behind(out, after, started, stuck)}", ended=False), after
        after = snapshot(out) if out else {}
        if proc.returncode != 0:
            err.seek(0)
            return Run(failure=f"{who}: exit status {proc.returncode}\n{err.read().decode(errors='replace')}"), after
    return Run(elapsed, peak, count(before or {}, after) if out else None, returned=returned), after


def fresh(path):
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(os.path.dirname(path), exist_ok=True)


class PhaseHung(Exception):
    """A checked phase that had not ended at the limit."""


def finished(run):
    """A checked run's Run; one that failed stops the benchmark, but for one
    that did not end (PhaseHung), which its caller may try again."""
    if run.ok:
        return run
    if not run.ended:
        raise PhaseHung(run.failure)
    raise SystemExit(run.failure)


class Bench:
    def __init__(self, args):
        self.args = args
        self.failures = []  # (round, kind, program, phase, why) of every failed run, the warm-up's too
        self.drive_c = os.path.join(os.environ["WINEPREFIX"], "drive_c")
        self.win_out = "C:\\bench\\out"
        self.layout = Layout(self.drive_c, os.path.join(self.drive_c, "bench", "out"), self.win_out)
        self.native_out = os.path.join(args.work, "native-out")
        self.ref = lambda name: os.path.join(args.build, "bench", f"{name}.exe")
        self.uninstaller_size = {}

    def on_c(self, name):
        # Installers run from C: like a download: the setup copies itself into
        # the install folder as the uninstaller, so it must see its own file.
        return os.path.join(self.drive_c, "bench", name)

    @staticmethod
    def files(kind, release):
        """The payload and the three installers of one release, as scripts/bench names them."""
        tag = kind if release == 1 else f"{kind}-r{release}"
        return {"zip": f"{tag}.zip", "VantrelSetup": f"VantrelSetup-{tag}.exe",
                "NSIS zlib": f"nsis-zlib-{tag}.exe", "NSIS solid lzma": f"nsis-lzma-{tag}.exe"}

    def installer(self, program, kind, release):
        return self.on_c(self.files(kind, release)[program])

    def install_cmd(self, program, kind, release=1):
        exe = self.installer(program, kind, release)
        if program == "VantrelSetup":
            return [WINE, exe, "/S", "--dir", self.win_out]
        return [WINE, exe, "/S", "/D=" + self.win_out]

    def update_cmd(self, program, kind):
        # No folder given: each program finds the installation it updates, as
        # it does for a user who runs the new release.
        return [WINE, self.installer(program, kind, 2), "/S"]

    def uninstall_cmd(self, program):
        exe = self.win_out + "\\" + NAMES["kUninstallerName"]
        return [WINE, exe, "--uninstall", "--quiet"] if program == "VantrelSetup" else [WINE, exe, "/S"]

    def references(self, kind):
        """The install phase's other peers: (command, output folder, inputs)."""
        zip_path = os.path.join(self.args.work, f"{kind}.zip")
        zip_on_c, win_zip = self.on_c(f"{kind}.zip"), f"C:\\bench\\{kind}.zip"
        return {
            "unzip -o -q": (["unzip", "-o", "-q", zip_path, "-d", self.native_out], self.native_out, [zip_path]),
            "7z x -y": (["7z", "x", "-y", "-bso0", "-bsp0", f"-o{self.native_out}", zip_path], self.native_out,
                        [zip_path]),
            "inflate (1 thread)": ([WINE, self.ref("inflate_limit"), win_zip], None, [zip_on_c]),
            "file floor": ([WINE, self.ref("file_floor"), win_zip, self.win_out], self.layout.linux_out, [zip_on_c]),
            "floor in place": ([WINE, self.ref("file_floor"), win_zip, self.win_out, "--in-place"],
                               self.layout.linux_out, [zip_on_c]),
        }

    def floor_life(self, kind):
        """The update floor over release 1 as this setup installs it (untimed),
        then the removal floor over what it left: {phase: {name: Run}}. Like
        the programs' phases, the removal needs the update."""
        out, work = self.layout.linux_out, self.args.work
        zips = {r: self.files(kind, r)["zip"] for r in (1, 2)}
        on_c = {r: self.on_c(name) for r, name in zips.items()}
        win = {r: f"C:\\bench\\{name}" for r, name in zips.items()}
        setup = f"C:\\bench\\{self.files(kind, 2)['VantrelSetup']}"
        fresh(out)
        first, installed = timed(self.install_cmd("VantrelSetup", kind), out, {})
        if not first.ok:
            return {"update": {UPDATE_FLOOR: Run(failure=f"release 1, installed before it, failed: {first.failure}")},
                    "uninstall": {REMOVAL_FLOOR: Run(failure="not run: there was no update to remove")}}
        update, updated = timed([WINE, self.ref("update_floor"), win[1], win[2], self.win_out, setup], out, installed,
                                inputs=[on_c[1], on_c[2], self.on_c(self.files(kind, 2)["VantrelSetup"])])
        if not update.ok:
            return {"update": {UPDATE_FLOOR: update},
                    "uninstall": {REMOVAL_FLOOR: Run(failure="not run: the update floor failed")}}
        copy = self.on_c("floor-copy.exe")
        if os.path.exists(copy):
            os.remove(copy)
        removal = timed([WINE, self.ref("removal_floor"), win[2], self.win_out,
                         self.win_out + "\\" + NAMES["kUninstallerName"], "C:\\bench\\floor-copy.exe"],
                        out, updated, inputs=[on_c[2]])[0]
        return {"update": {UPDATE_FLOOR: update}, "uninstall": {REMOVAL_FLOOR: removal}}

    def life(self, program, kind):
        """One install, one update over a freshly installed release 1 and one
        uninstall of the result: {phase: Run}. Only the three phases
        themselves are timed. A failed phase fails the ones that build on it:
        the update needs release 1 installed, the uninstall the update."""
        out = self.layout.linux_out
        fresh(out)
        result = {"install": timed(self.install_cmd(program, kind), out, {},
                                   inputs=[self.installer(program, kind, 1)])[0]}
        fresh(out)
        first, installed = timed(self.install_cmd(program, kind), out, {})
        if not first.ok:
            result["update"] = Run(failure=f"release 1, installed before it, failed: {first.failure}",
                                   ended=first.ended)
            result["uninstall"] = Run(failure="not run: there was no update to remove")
            return result
        result["update"], updated = timed(self.update_cmd(program, kind), out, installed,
                                          inputs=[self.installer(program, kind, 2)])
        if not result["update"].ok:
            result["uninstall"] = Run(failure="not run: the update failed")
            return result
        result["uninstall"] = timed(self.uninstall_cmd(program), out, updated,
                                    removal=Removal(COPY_MARKS[program], self.layout))[0]
        return result

    def check_life(self, program, kind):
        """Every phase's result checked once, from untimed runs; this setup's
        runs are sampled for its peak private memory: {phase: peak}. A phase
        that does not end is reported and the three phases are checked once
        more; a second time, or a run that does less than the job, stops the
        benchmark."""
        who = f"{program}, {kind}"
        try:
            return self.checked_life(program, kind, who)
        except PhaseHung as hung:
            print(f"{who}: a checked phase has not ended; checking again. {hung}", flush=True)
        try:
            return self.checked_life(program, kind, who)
        except PhaseHung as hung:
            raise SystemExit(f"{who}: a checked phase has not ended, twice. {hung}")

    def checked_life(self, program, kind, who):
        sample = program == "VantrelSetup"
        out = self.layout.linux_out
        zips = [os.path.join(self.args.work, self.files(kind, r)["zip"]) for r in (1, 2)]
        fresh(out)
        peaks = {"install": finished(timed(self.install_cmd(program, kind), sample=sample)[0]).peak}
        check_holds(self.layout, zips[0], f"{who}, install")
        self.uninstaller_size[(program, kind)] = os.path.getsize(os.path.join(out, NAMES["kUninstallerName"]))
        peaks["update"] = finished(timed(self.update_cmd(program, kind), sample=sample)[0]).peak
        check_holds(self.layout, zips[1], f"{who}, update", previous_path=zips[0])
        peaks["uninstall"] = finished(timed(self.uninstall_cmd(program), sample=sample,
                                            removal=Removal(COPY_MARKS[program], self.layout))[0]).peak
        check_removed(self.layout, f"{who}, uninstall")
        return peaks

    def copy_to_c(self, kinds):
        for kind in kinds:
            for release in (1, 2):
                for name in self.files(kind, release).values():
                    shutil.copy(os.path.join(self.args.work, name), self.on_c(name))

    def say(self, label, kind, name, runs):
        """One line per payload and program in every round, a failure's
        full account below it; failures are kept for the summary."""
        parts = []
        for phase, run in runs.items():
            if run.ok:
                counts = f" ({describe(run.counts)})" if run.counts is not None else ""
                parts.append(f"{phase} {run.seconds:.2f} s{counts}")
            else:
                parts.append(f"{phase} FAILED")
                self.failures.append((label, kind, name, phase, run.failure))
        print(f"  {kind:<6} {name:<19} " + "; ".join(parts), flush=True)
        for phase, run in runs.items():
            if not run.ok:
                print(f"      {phase} failed: {run.failure}", flush=True)

    def rounds(self, everything):
        """The warm-up round and the counted ones: {kind: {phase: {name: [Run]}}}
        of the counted rounds, failed runs included."""
        times = {kind: {phase: {} for phase in PHASES} for kind in everything}
        # Round 0 warms the caches up and is not counted. Every program runs
        # with the empty payload too, in the same rounds: its own fixed cost.
        for round_no in range(0, self.args.runs + 1):
            label = f"round {round_no} of {self.args.runs}" if round_no else WARM_UP
            print(f"{label}:", flush=True)
            for kind in everything:
                for program in PROGRAMS:
                    runs = self.life(program, kind)
                    self.say(label, kind, program, runs)
                    if round_no:
                        for phase, run in runs.items():
                            times[kind][phase].setdefault(program, []).append(run)
                for phase, by_name in self.floor_life(kind).items():
                    for name, run in by_name.items():
                        self.say(label, kind, name, {phase: run})
                        if round_no:
                            times[kind][phase].setdefault(name, []).append(run)
                for name, (cmd, out, inputs) in self.references(kind).items():
                    if out:
                        fresh(out)
                    run = timed(cmd, out, {}, inputs=inputs)[0]
                    self.say(label, kind, name, {"install": run})
                    if round_no:
                        times[kind]["install"].setdefault(name, []).append(run)
        return times

    def run(self, kinds):
        everything = kinds + ["empty"]
        self.copy_to_c(everything)
        peaks = {}
        for kind in everything:
            for program in PROGRAMS:
                checked = self.check_life(program, kind)
                if program == "VantrelSetup":
                    peaks[kind] = checked
        print("every install, update and uninstall checked", flush=True)
        times = self.rounds(everything)
        Report(self, kinds, times, peaks).print()


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--build", required=True, help="the windows build folder (reference programs)")
    parser.add_argument("--work", required=True, help="folder with the payloads and installers of both releases")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("kinds", nargs="*", default=["bulk", "many"])
    args = parser.parse_args()
    Bench(args).run(args.kinds)


if __name__ == "__main__":
    main()
