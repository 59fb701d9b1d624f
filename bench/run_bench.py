#!/usr/bin/env python3
"""Times the silent install against NSIS installers doing the same job (zlib and
solid LZMA), native unzip and 7z, and the reference programs, alternating, and
prints gross and net medians (each program's own empty-payload run subtracted
from its own times) with min and max, ratios, sizes, the install's peak private
memory and the executable's own weight.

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
UNINSTALL_KEY = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vantrel"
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
        self.uninstaller_size = {}

    def setup_on_c(self, kind):
        # Run from C: like a download: the installer copies itself into the
        # install folder as the uninstaller, so it must see its own file.
        return os.path.join(self.drive_c, "bench", f"VantrelSetup-{kind}.exe")

    def win_zip(self, kind):
        # The archive is copied onto C: so that the Windows programs read it
        # from the same disk the installer's own image comes from.
        return f"C:\\bench\\{kind}.zip"

    def nsis_on_c(self, kind, compressor):
        return os.path.join(self.drive_c, "bench", f"nsis-{compressor}-{kind}.exe")

    def tools(self, kind):
        zip_path = os.path.join(self.args.work, f"{kind}.zip")
        setup = self.setup_on_c(kind)
        zip_on_c = os.path.join(self.drive_c, "bench", f"{kind}.zip")
        nsis = {c: self.nsis_on_c(kind, c) for c in ("zlib", "lzma")}
        return {
            "install": ([WINE, setup, "/S", "--dir", self.win_out], self.linux_out, [setup]),
            "NSIS zlib": ([WINE, nsis["zlib"], "/S", "/D=" + self.win_out], self.linux_out, [nsis["zlib"]]),
            "NSIS solid lzma": ([WINE, nsis["lzma"], "/S", "/D=" + self.win_out], self.linux_out, [nsis["lzma"]]),
            "unzip -o -q": (["unzip", "-o", "-q", zip_path, "-d", self.native_out], self.native_out, [zip_path]),
            "7z x -y": (["7z", "x", "-y", "-bso0", "-bsp0", f"-o{self.native_out}", zip_path], self.native_out,
                        [zip_path]),
            "inflate (1 thread)": ([WINE, self.ref("inflate_limit"), self.win_zip(kind)], None, [zip_on_c]),
            "file floor": ([WINE, self.ref("file_floor"), self.win_zip(kind), self.win_out], self.linux_out,
                           [zip_on_c]),
            "floor in place": ([WINE, self.ref("file_floor"), self.win_zip(kind), self.win_out, "--in-place"],
                               self.linux_out, [zip_on_c]),
        }

    def install_peak(self, kind):
        """Peak private memory of one install, from a run of its own: sampling
        takes processor time the timed runs must not lose."""
        fresh(self.linux_out)
        _, peak = timed([WINE, self.setup_on_c(kind), "/S", "--dir", self.win_out], sample=True)
        return peak

    def run(self, kinds):
        everything = kinds + ["empty"]
        times = {kind: {} for kind in everything}
        peaks = {}
        for kind in everything:
            shutil.copy(os.path.join(self.args.work, f"{kind}.zip"), os.path.join(self.drive_c, "bench"))
            shutil.copy(os.path.join(self.args.work, f"VantrelSetup-{kind}.exe"), os.path.join(self.drive_c, "bench"))
            for compressor in ("zlib", "lzma"):
                shutil.copy(os.path.join(self.args.work, f"nsis-{compressor}-{kind}.exe"),
                            os.path.join(self.drive_c, "bench"))
        for kind in everything:
            peaks[kind] = self.install_peak(kind)
            self.check_installed(kind, "install")
            for compressor in ("zlib", "lzma"):
                fresh(self.linux_out)
                timed(self.tools(kind)[f"NSIS {'zlib' if compressor == 'zlib' else 'solid lzma'}"][0])
                self.check_installed(kind, f"NSIS {compressor}")
        # Round 0 warms the caches up and is not counted. Every program runs
        # with the empty payload too, in the same rounds: its own fixed cost.
        for round_no in range(0, self.args.runs + 1):
            for kind in everything:
                for name, (cmd, out, inputs) in self.tools(kind).items():
                    if out:
                        fresh(out)
                    seconds = timed(cmd, inputs=inputs)[0]
                    if round_no:
                        times[kind].setdefault(name, []).append(seconds)
            print(f"round {round_no} of {self.args.runs} done" if round_no else "warm-up round done", flush=True)
        self.report(kinds, times, peaks)

    def check_installed(self, kind, who):
        """The installation is complete: every payload file, the uninstaller, the
        registry entry and the Start-menu shortcut."""
        with zipfile.ZipFile(os.path.join(self.args.work, f"{kind}.zip")) as archive:
            want = [i for i in archive.infolist() if not i.is_dir()]
        uninstaller = os.path.join(self.linux_out, "uninstall.exe")
        files, total = tree_bytes(self.linux_out, [uninstaller])
        if files != len(want) or total != sum(i.file_size for i in want):
            raise SystemExit(f"{who}, {kind}: the install left {files} files, {total} bytes; the payload has "
                             f"{len(want)} files, {sum(i.file_size for i in want)} bytes")
        query = subprocess.run([WINE, "reg", "query", UNINSTALL_KEY, "/v", "InstallLocation"],
                               capture_output=True, text=True, stdin=subprocess.DEVNULL)
        links = [os.path.join(r, n) for r, _, ns in os.walk(os.path.join(self.drive_c, "users"))
                 for n in ns if n == "Vantrel.lnk" and "Start Menu" in r]
        if not os.path.isfile(uninstaller) or self.win_out not in query.stdout or not links:
            raise SystemExit(f"{who}, {kind}: no uninstaller, registry entry or Start-menu shortcut")
        self.uninstaller_size[(who, kind)] = os.path.getsize(uninstaller)
        subprocess.run([WINE, "reg", "delete", UNINSTALL_KEY, "/f"], capture_output=True, stdin=subprocess.DEVNULL)
        for link in links:
            os.remove(link)

    def report(self, kinds, times, peaks):
        empty = {name: statistics.median(values) for name, values in times["empty"].items()}
        print()
        print("fixed cost of each program (its run with the empty payload), median:")
        for name, seconds in empty.items():
            print(f"  {name:<19} {seconds:7.3f} s")
        print(f"  of the install's fixed cost, the two 1-second pauses of stopping running copies: {2 * 1.0:.3f} s")
        print(f"  peak private memory of the install with the empty payload: {peaks['empty'] / 1024:.1f} MiB")
        for kind in kinds:
            zip_path = os.path.join(self.args.work, f"{kind}.zip")
            with zipfile.ZipFile(zip_path) as archive:
                infos = [i for i in archive.infolist() if not i.is_dir()]
            setup = os.path.join(self.args.work, f"VantrelSetup-{kind}.exe")
            weight = os.path.getsize(setup) - os.path.getsize(zip_path)
            print()
            print(f"== {kind}: {len(infos)} files, {sum(i.file_size for i in infos) / MIB:.1f} MiB, "
                  f"archive {os.path.getsize(zip_path) / MIB:.1f} MiB, median of {self.args.runs} runs")
            print(f"  {'':<19} {'gross':>8} {'net':>8} {'net min':>8} {'net max':>8}   gross runs")
            net = {}
            for name, values in times[kind].items():
                gross = statistics.median(values)
                net[name] = gross - empty[name]
                runs = " ".join(f"{v:.2f}" for v in values)
                print(f"  {name:<19} {gross:8.3f} {net[name]:8.3f} {min(values) - empty[name]:8.3f} "
                      f"{max(values) - empty[name]:8.3f}   {runs}")
            mine = net["install"]
            ratios = ", ".join(f"{label} {mine / net[name]:.2f}" for label, name in
                               [("NSIS zlib", "NSIS zlib"), ("NSIS solid lzma", "NSIS solid lzma"),
                                ("7z", "7z x -y"), ("unzip", "unzip -o -q"), ("inflate", "inflate (1 thread)"),
                                ("floor", "file floor"), ("floor in place", "floor in place")]
                               if net[name] > 0)
            print(f"  net install / net of: {ratios}")
            print(f"  price of whole-file replacement (file floor - floor in place, net): "
                  f"{net['file floor'] - net['floor in place']:.3f} s")
            print("  setup sizes: " + ", ".join(
                f"{label} {os.path.getsize(path) / MIB:.2f} MiB" for label, path in
                [("VantrelSetup", setup),
                 ("NSIS zlib", os.path.join(self.args.work, f"nsis-zlib-{kind}.exe")),
                 ("NSIS solid lzma", os.path.join(self.args.work, f"nsis-lzma-{kind}.exe"))]))
            print("  uninstaller left in the install folder: " + ", ".join(
                f"{who} {self.uninstaller_size[(who, kind)] / 1024:.0f} KiB"
                for who in ("install", "NSIS zlib", "NSIS lzma")))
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
