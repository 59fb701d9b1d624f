"""Processes of one Wine prefix, and their private memory.

Other people run Wine on the same machine: a process is this prefix's only when
its environment names the prefix (/proc/PID/environ), whatever its name says.
"""
import os
import signal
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
    """The process runs (a zombie, ended but not yet reaped, does not)."""
    try:
        with open(f"/proc/{pid}/stat", "rb") as stat:
            return stat.read().rsplit(b")", 1)[1].split()[0] != b"Z"
    except (OSError, IndexError):
        return False


def is_wines_own(command_line):
    """Wine's own programs (the service manager, the desktop, devices), which
    a prefix starts on demand and which belong to no one run."""
    return command_line.lower().startswith("c:\\windows\\")


def stop(pids, patience=5.0):
    """Ends the processes (by id) and waits for them to go; returns the ones
    still running after that."""
    for pid in pids:
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    deadline = time.monotonic() + patience
    while (left := [pid for pid in pids if alive(pid)]) and time.monotonic() < deadline:
        time.sleep(0.01)
    return left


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

    def processes(self):
        """{pid: command line, arguments separated by spaces} of every process of the prefix."""
        found = {}
        for name in os.listdir("/proc"):
            if not name.isdigit() or not self._is_ours(int(name)):
                continue
            try:
                with open(f"/proc/{name}/cmdline", "rb") as cmdline:
                    found[int(name)] = cmdline.read().rstrip(b"\0").replace(b"\0", b" ").decode(errors="replace")
            except OSError:
                pass
        return found

    def find(self, mark):
        return {pid for pid, line in self.processes().items() if mark in line}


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
