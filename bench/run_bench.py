#!/usr/bin/env python3
"""Times the silent install against native unzip and 7z and against the two
reference programs, alternating, and prints medians, ratios, the install's
peak private memory and the executable's own weight.

Run through scripts/bench, which builds everything and boots the Wine prefix
this expects in WINEPREFIX.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import tempfile
import threading
import time
import zipfile

WINE = "/usr/lib/wine/wine64"
MIB = 1 << 20


def private_kib(pid):
    """Private (anonymous, resident or swapped) memory of a process in KiB: what
    Wine reports to Windows programs as the process's private bytes."""
    total = 0
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith(("RssAnon:", "VmSwap:")):
                    total += int(line.split()[1])
    except (FileNotFoundError, ProcessLookupError, ValueError):
        return None
    return total


class PeakSampler(threading.Thread):
    def __init__(self, pid):
        super().__init__(daemon=True)
        self.pid, self.peak, self.done = pid, 0, threading.Event()

    def run(self):
        while not self.done.is_set():
            kib = private_kib(self.pid)
            if kib is not None:
                self.peak = max(self.peak, kib)
            time.sleep(0.002)


def warm(paths):
    """Reads files through, so that every program finds its input in the page
    cache: the machine reclaims cold cache pages after a while, and a program
    that happened to meet its input evicted would be timed on the disk."""
    for path in paths:
        with open(path, "rb") as f:
            while f.read(1 << 24):
                pass


def timed(cmd, sample=False, inputs=()):
    os.sync()  # the previous run's writes are not this run's cost
    warm(inputs)
    # Standard error goes to a file, not a pipe: Wine's desktop process, which
    # a GUI program starts, inherits it and would hold a pipe open for a
    # second after the program has ended.
    with tempfile.TemporaryFile() as err:
        start = time.perf_counter()
        proc = subprocess.Popen(cmd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err)
        sampler = PeakSampler(proc.pid) if sample else None
        if sampler:
            sampler.start()
        proc.wait()
        elapsed = time.perf_counter() - start
        if sampler:
            sampler.done.set()
            sampler.join()
        if proc.returncode != 0:
            err.seek(0)
            raise SystemExit(f"{' '.join(cmd)}: exit status {proc.returncode}\n{err.read().decode(errors='replace')}")
    return elapsed, (sampler.peak if sampler else None)


def fresh(path):
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(os.path.dirname(path), exist_ok=True)


def tree_bytes(path, leave_out=()):
    total = files = 0
    for root, _, names in os.walk(path):
        for name in names:
            if os.path.join(root, name) in leave_out:
                continue
            total += os.path.getsize(os.path.join(root, name))
            files += 1
    return files, total


class Bench:
    def __init__(self, args):
        self.args = args
        self.drive_c = os.path.join(os.environ["WINEPREFIX"], "drive_c")
        self.win_out = "C:\\bench\\out"
        self.linux_out = os.path.join(self.drive_c, "bench", "out")
        self.native_out = os.path.join(args.work, "native-out")
        self.ref = lambda name: os.path.join(args.build, "bench", f"{name}.exe")

    def setup_on_c(self, kind):
        # Run from C: like a download: the installer copies itself into the
        # install folder as the uninstaller, so it must see its own file.
        return os.path.join(self.drive_c, "bench", f"VantrelSetup-{kind}.exe")

    def win_zip(self, kind):
        # The archive is copied onto C: so that the Windows programs read it
        # from the same disk the installer's own image comes from.
        return f"C:\\bench\\{kind}.zip"

    def tools(self, kind):
        zip_path = os.path.join(self.args.work, f"{kind}.zip")
        setup = self.setup_on_c(kind)
        zip_on_c = os.path.join(self.drive_c, "bench", f"{kind}.zip")
        return {
            "install": ([WINE, setup, "/S", "--dir", self.win_out], self.linux_out, [setup]),
            "unzip -o -q": (["unzip", "-o", "-q", zip_path, "-d", self.native_out], self.native_out, [zip_path]),
            "7z x -y": (["7z", "x", "-y", "-bso0", "-bsp0", f"-o{self.native_out}", zip_path], self.native_out,
                        [zip_path]),
            "inflate limit": ([WINE, self.ref("inflate_limit"), self.win_zip(kind)], None, [zip_on_c]),
            "file floor": ([WINE, self.ref("file_floor"), self.win_zip(kind), self.win_out], self.linux_out,
                           [zip_on_c]),
        }

    def install_peak(self, kind):
        """Peak private memory of one install, from a run of its own: sampling
        takes processor time the timed runs must not lose."""
        fresh(self.linux_out)
        _, peak = timed([WINE, self.setup_on_c(kind), "/S", "--dir", self.win_out], sample=True)
        return peak

    def run(self, kinds):
        times = {kind: {} for kind in kinds}
        peaks = {kind: 0 for kind in kinds}
        fixed = []
        for kind in kinds:
            shutil.copy(os.path.join(self.args.work, f"{kind}.zip"), os.path.join(self.drive_c, "bench"))
        for kind in kinds + ["empty"]:
            shutil.copy(os.path.join(self.args.work, f"VantrelSetup-{kind}.exe"), os.path.join(self.drive_c, "bench"))
        fixed_peak = self.install_peak("empty")
        for kind in kinds:
            peaks[kind] = self.install_peak(kind)
            self.check_installed(kind)
        # Round 0 warms the caches up and is not counted.
        for round_no in range(0, self.args.runs + 1):
            fresh(self.linux_out)
            empty = self.setup_on_c("empty")
            seconds = timed([WINE, empty, "/S", "--dir", self.win_out], inputs=[empty])[0]
            if round_no:
                fixed.append(seconds)
            for kind in kinds:
                for name, (cmd, out, inputs) in self.tools(kind).items():
                    if out:
                        fresh(out)
                    seconds = timed(cmd, inputs=inputs)[0]
                    if round_no:
                        times[kind].setdefault(name, []).append(seconds)
            print(f"round {round_no} of {self.args.runs} done" if round_no else "warm-up round done", flush=True)
        self.report(kinds, times, peaks, fixed, fixed_peak)

    def check_installed(self, kind):
        with zipfile.ZipFile(os.path.join(self.args.work, f"{kind}.zip")) as archive:
            want = [i for i in archive.infolist() if not i.is_dir()]
        files, total = tree_bytes(self.linux_out, [os.path.join(self.linux_out, "uninstall.exe")])
        if files != len(want) or total != sum(i.file_size for i in want):
            raise SystemExit(f"{kind}: the install left {files} files, {total} bytes; the payload has "
                             f"{len(want)} files, {sum(i.file_size for i in want)} bytes")

    def report(self, kinds, times, peaks, fixed, fixed_peak):
        fixed_median = statistics.median(fixed)
        print()
        print(f"fixed cost of the install (empty payload): {fixed_median:.3f} s median, "
              f"peak private memory {fixed_peak / 1024:.1f} MiB")
        for kind in kinds:
            zip_path = os.path.join(self.args.work, f"{kind}.zip")
            with zipfile.ZipFile(zip_path) as archive:
                infos = [i for i in archive.infolist() if not i.is_dir()]
            setup = os.path.join(self.args.work, f"VantrelSetup-{kind}.exe")
            weight = os.path.getsize(setup) - os.path.getsize(zip_path)
            print()
            print(f"== {kind}: {len(infos)} files, {sum(i.file_size for i in infos) / MIB:.1f} MiB, "
                  f"archive {os.path.getsize(zip_path) / MIB:.1f} MiB, median of {self.args.runs} runs")
            medians = {name: statistics.median(values) for name, values in times[kind].items()}
            medians["install (net)"] = medians["install"] - fixed_median
            for name in ["install", "install (net)", "unzip -o -q", "7z x -y", "inflate limit", "file floor"]:
                runs = " ".join(f"{v:.2f}" for v in times[kind].get(name, []))
                print(f"  {name:<15} {medians[name]:8.3f} s   {runs}")
            net = medians["install (net)"]
            ratios = ", ".join(f"install/{label} {net / medians[name]:.2f}" for label, name in
                               [("unzip", "unzip -o -q"), ("7z", "7z x -y"), ("limit", "inflate limit"),
                                ("floor", "file floor")])
            print(f"  ratios (net install): {ratios}")
            print(f"  peak private memory of the install: {peaks[kind] / 1024:.1f} MiB")
            print(f"  own weight of VantrelSetup.exe: {weight} bytes ({weight / 1024:.1f} KiB)")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--build", required=True, help="the windows build folder (reference programs)")
    parser.add_argument("--work", required=True, help="folder with KIND.zip and VantrelSetup-KIND.exe")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("kinds", nargs="*", default=["bulk", "many"])
    args = parser.parse_args()
    Bench(args).run(args.kinds)


if __name__ == "__main__":
    main()
