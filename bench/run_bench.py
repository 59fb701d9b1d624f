#!/usr/bin/env python3
"""Times the silent install, the update of the previous release and the quiet
uninstall against NSIS installers doing the same jobs (zlib and solid LZMA),
and the install against native unzip and 7z and the reference programs, in
alternating rounds, and prints gross and net medians (each program's own
empty-payload run of the same phase subtracted from its own times) with min
and max, ratios against NSIS zlib, sizes, the setup's peak private memory in
every phase and the executable's own weight.

Run through scripts/bench, which builds everything and boots the Wine prefix
this expects in WINEPREFIX.
"""
import argparse
import os
import shutil
import subprocess
import tempfile
import time

from checks import Layout, check_holds, check_removed, removal_done, NAMES, WINE
from prefix_processes import PeakSampler, PrefixWatch, alive
from report import Report

PHASES = ("install", "update", "uninstall")
PROGRAMS = ("VantrelSetup", "NSIS zlib", "NSIS solid lzma")
# The temporary copy each uninstaller hands its work to, as its command line shows it.
COPY_MARKS = {"VantrelSetup": NAMES["kKeyName"] + "-uninstall-", "NSIS zlib": "\\~nsu", "NSIS solid lzma": "\\~nsu"}
REMOVAL_LIMIT = 600  # seconds: an uninstall that has not finished by then has failed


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


def ended(proc, cmd, err):
    if proc.returncode != 0:
        err.seek(0)
        raise SystemExit(f"{' '.join(cmd)}: exit status {proc.returncode}\n{err.read().decode(errors='replace')}")


def timed(cmd, sample=False, inputs=()):
    """Seconds from start to exit, and the peak private memory when sampled."""
    os.sync()  # the previous run's writes are not this run's cost
    warm(inputs)
    with tempfile.TemporaryFile() as err:
        begin = time.perf_counter()
        proc = start(cmd, err)
        sampler = PeakSampler(lambda: [proc.pid]) if sample else None
        if sampler:
            sampler.start()
        proc.wait()
        elapsed = time.perf_counter() - begin
        peak = sampler.stop() if sampler else None
        ended(proc, cmd, err)
    return elapsed, peak


def timed_removal(cmd, mark, layout, sample=False):
    """Seconds from the uninstaller's start until the removal is complete: the
    uninstaller returns at once, having started a temporary copy of itself
    (mark: part of that copy's name), so the clock stops only when no such
    copy runs any more and the folder is gone or holds only the user's files."""
    os.sync()
    watch = PrefixWatch(os.environ["WINEPREFIX"])
    watch.find(mark)  # every process already there is looked at before the clock starts
    copies = set()
    with tempfile.TemporaryFile() as err:
        begin = time.perf_counter()
        proc = start(cmd, err)
        sampler = PeakSampler(lambda: [proc.pid, *copies]) if sample else None
        if sampler:
            sampler.start()
        proc.wait()
        while True:
            copies = {pid for pid in copies if alive(pid)} or watch.find(mark)
            if not copies and removal_done(layout):
                break
            if time.perf_counter() - begin > REMOVAL_LIMIT:
                raise SystemExit(f"{' '.join(cmd)}: the removal has not ended after {REMOVAL_LIMIT} s")
            time.sleep(0.01)
        elapsed = time.perf_counter() - begin
        peak = sampler.stop() if sampler else None
        ended(proc, cmd, err)
    return elapsed, peak


def fresh(path):
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(os.path.dirname(path), exist_ok=True)


class Bench:
    def __init__(self, args):
        self.args = args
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

    def life(self, program, kind, sample=False):
        """One install, one update over a freshly installed release 1 and one
        uninstall of the result: {phase: (seconds, peak)}. Only the three
        phases themselves are timed."""
        out = self.layout.linux_out
        fresh(out)
        result = {"install": timed(self.install_cmd(program, kind), sample, [self.installer(program, kind, 1)])}
        fresh(out)
        timed(self.install_cmd(program, kind))
        result["update"] = timed(self.update_cmd(program, kind), sample, [self.installer(program, kind, 2)])
        result["uninstall"] = timed_removal(self.uninstall_cmd(program), COPY_MARKS[program], self.layout, sample)
        return result

    def check_life(self, program, kind):
        """Every phase's result checked once, from untimed runs; this setup's
        runs are sampled for its peak private memory."""
        sample = program == "VantrelSetup"
        out, who = self.layout.linux_out, f"{program}, {kind}"
        zips = [os.path.join(self.args.work, self.files(kind, r)["zip"]) for r in (1, 2)]
        fresh(out)
        peaks = {"install": timed(self.install_cmd(program, kind), sample)[1]}
        check_holds(self.layout, zips[0], f"{who}, install")
        self.uninstaller_size[(program, kind)] = os.path.getsize(os.path.join(out, NAMES["kUninstallerName"]))
        peaks["update"] = timed(self.update_cmd(program, kind), sample)[1]
        check_holds(self.layout, zips[1], f"{who}, update", previous_path=zips[0])
        peaks["uninstall"] = timed_removal(self.uninstall_cmd(program), COPY_MARKS[program], self.layout, sample)[1]
        check_removed(self.layout, f"{who}, uninstall")
        return peaks

    def copy_to_c(self, kinds):
        for kind in kinds:
            for release in (1, 2):
                for name in self.files(kind, release).values():
                    shutil.copy(os.path.join(self.args.work, name), self.on_c(name))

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
        times = {kind: {phase: {} for phase in PHASES} for kind in everything}
        # Round 0 warms the caches up and is not counted. Every program runs
        # with the empty payload too, in the same rounds: its own fixed cost.
        for round_no in range(0, self.args.runs + 1):
            for kind in everything:
                for program in PROGRAMS:
                    for phase, (seconds, _) in self.life(program, kind).items():
                        if round_no:
                            times[kind][phase].setdefault(program, []).append(seconds)
                for name, (cmd, out, inputs) in self.references(kind).items():
                    if out:
                        fresh(out)
                    seconds = timed(cmd, inputs=inputs)[0]
                    if round_no:
                        times[kind]["install"].setdefault(name, []).append(seconds)
            print(f"round {round_no} of {self.args.runs} done" if round_no else "warm-up round done", flush=True)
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
