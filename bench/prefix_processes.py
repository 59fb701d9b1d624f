"""Processes of one Wine prefix, and their private memory.

Other people run Wine on the same machine: a process is this prefix's only when
its environment names the prefix (/proc/PID/environ), whatever its name says.
"""
import os
import threading
import time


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


def alive(pid):
    return os.path.exists(f"/proc/{pid}")


class PrefixWatch:
    """Finds the processes of the prefix whose Windows command line holds a
    mark (a temporary uninstaller copy's name). Each process's environment is
    read once: polling must cost the timed programs as little as possible."""

    def __init__(self, prefix):
        self.entry = f"WINEPREFIX={prefix}".encode()
        self.ours = {}

    def _is_ours(self, pid):
        if pid not in self.ours:
            try:
                with open(f"/proc/{pid}/environ", "rb") as environ:
                    self.ours[pid] = self.entry in environ.read().split(b"\0")
            except OSError:
                return False  # gone or not readable yet: looked at again next time
        return self.ours[pid]

    def find(self, mark):
        found = set()
        for name in os.listdir("/proc"):
            if not name.isdigit() or not self._is_ours(int(name)):
                continue
            try:
                with open(f"/proc/{name}/cmdline", "rb") as cmdline:
                    if mark in cmdline.read().decode(errors="replace"):
                        found.add(int(name))
            except OSError:
                pass
        return found


class PeakSampler(threading.Thread):
    """Samples the private memory of the processes pids() names every 2 ms and
    keeps the highest value any one of them reached."""

    def __init__(self, pids):
        super().__init__(daemon=True)
        self.pids, self.peak, self.done = pids, 0, threading.Event()

    def run(self):
        while not self.done.is_set():
            for pid in self.pids():
                kib = private_kib(pid)
                if kib is not None:
                    self.peak = max(self.peak, kib)
            time.sleep(0.002)

    def stop(self):
        self.done.set()
        self.join()
        return self.peak
