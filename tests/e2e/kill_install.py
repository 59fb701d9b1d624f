#!/usr/bin/env python3
"""Kills a silent update at many moments and checks what it leaves behind.

An installation of the old edition, with the user's own files added, is put
back before every try; the new edition's silent install is started over it and
killed (SIGKILL: no chance to clean up, like a power cut) at one moment of its
work. Afterwards every payload file under its final name must be the complete
old or the complete new version (".new" files may be left), the uninstaller
likewise, and every user-owned file byte-identical. A rerun must then succeed
and leave exactly the new edition, the user's files untouched and no ".new".

  kill_install.py --drive-c DIR --old-setup EXE --new-setup EXE
                  --old-zip ZIP --new-zip ZIP [--kills 20]
  kill_install.py --fresh --drive-c DIR --new-setup EXE --new-zip ZIP [--kills 20]

With --fresh the install is a first one, into a folder that holds only the
user's files (kept by an earlier uninstall): a killed run may leave a partly
written program file that no release had, which the rerun must replace whole;
the user's files stay byte-identical, and uninstall.exe is absent or whole.

Runs under the Wine prefix in WINEPREFIX; prints one line per try and
the count of problems at the end; the exit status is 1 when N > 0.
"""
import argparse
import hashlib
import os
import shutil
import signal
import subprocess
import time
import zipfile

WINE = "/usr/lib/wine/wine64"
FOLDER = "C:\\Killed"

# The user's own files, written after the first install; the first one is a
# payload file that the user has changed.
USER_FILES = {
    "config/settings.env": b"THEME=dark\nMODEL=big\n",
    "config/custom_models.json": b'{"models": ["mine"]}\n',
    "data/chats/chat-1.json": "{\"title\": \"Привет\"}\n".encode(),
    "data/results/run-1.csv": b"a,b\n1,2\n" * 1000,
    "runtime/python/python.exe": bytes(range(256)) * 512,
}


def digest(path):
    h = hashlib.sha1()
    with open(path, "rb") as f:
        while chunk := f.read(1 << 20):
            h.update(chunk)
    return h.hexdigest()


def payload_digests(zip_path):
    with zipfile.ZipFile(zip_path) as archive:
        return {i.filename.replace("\\", "/"): hashlib.sha1(archive.read(i)).hexdigest()
                for i in archive.infolist() if not i.is_dir()}


def leftovers(root):
    return sorted(os.path.relpath(os.path.join(d, n), root)
                  for d, _, names in os.walk(root) for n in names if n.endswith(".new"))


class KillTest:
    def __init__(self, args):
        self.args = args
        self.c = args.drive_c
        self.folder = os.path.join(self.c, "Killed")
        self.snapshot = os.path.join(self.c, "..", "killed-snapshot")
        self.fresh = args.fresh
        self.new = payload_digests(args.new_zip)
        self.old = self.new if self.fresh else payload_digests(args.old_zip)
        # What the installer owns: the payload's files less those the user owns.
        self.owned = [rel for rel in self.old if rel not in USER_FILES]
        self.setup = {"new": digest(args.new_setup)}
        shutil.copy(args.new_setup, os.path.join(self.c, "setup-new.exe"))
        if not self.fresh:
            self.setup["old"] = digest(args.old_setup)
            shutil.copy(args.old_setup, os.path.join(self.c, "setup-old.exe"))
        self.problems = []

    def start(self, which):
        return subprocess.Popen([WINE, f"C:\\setup-{which}.exe", "/S", "--dir", FOLDER], cwd=self.c,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

    def install(self, which):
        proc = self.start(which)
        _, err = proc.communicate(timeout=300)
        return proc.returncode, err.decode(errors="replace").strip()

    def prepare(self):
        shutil.rmtree(self.folder, ignore_errors=True)
        os.makedirs(self.folder)
        if not self.fresh:
            status, err = self.install("old")
            if status != 0:
                raise SystemExit(f"the old edition does not install: {status} {err}")
        for rel, data in USER_FILES.items():
            path = os.path.join(self.folder, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
        shutil.rmtree(self.snapshot, ignore_errors=True)
        shutil.copytree(self.folder, self.snapshot)

    def restore(self):
        shutil.rmtree(self.folder)
        shutil.copytree(self.snapshot, self.folder)
        os.sync()

    def written_yet(self):
        """Whether the install has begun writing: a ".new" file over an old
        installation, any program file in a fresh one."""
        if not self.fresh:
            return bool(leftovers(self.folder))
        return any(os.path.exists(os.path.join(self.folder, rel)) for rel in self.owned[:50])

    def measure(self):
        """Seconds from the start until the first file is written, and until the end."""
        self.restore()
        started = time.perf_counter()
        proc = self.start("new")
        first = None
        while proc.poll() is None:
            if first is None and self.written_yet():
                first = time.perf_counter() - started
            time.sleep(0.005)
        total = time.perf_counter() - started
        if proc.returncode != 0 or first is None:
            raise SystemExit(f"the new edition does not install over the old one: {proc.returncode}")
        return first, total

    def gone(self):
        """The killed process has left Wine's process list (it shows its image
        path) in this prefix: other prefixes on the machine may run the same
        test at the same time, and their processes carry the same path."""
        prefix = ("WINEPREFIX=" + os.environ["WINEPREFIX"]).encode()

        def ours(pid):
            try:
                with open(f"/proc/{pid}/cmdline", "rb") as f:
                    if b"c:\\setup-new.exe" not in f.read().lower():
                        return False
                with open(f"/proc/{pid}/environ", "rb") as f:
                    return prefix in f.read().split(b"\0")
            except OSError:
                return False

        for _ in range(100):
            if not any(ours(pid) for pid in os.listdir("/proc") if pid.isdigit()):
                return True
            time.sleep(0.05)
        return False

    def problem(self, text):
        self.problems.append(text)
        print(f"    PROBLEM: {text}", flush=True)

    def check_user_files(self, when):
        for rel, data in USER_FILES.items():
            path = os.path.join(self.folder, rel)
            if not os.path.isfile(path) or open(path, "rb").read() != data:
                self.problem(f"{when}: the user's {rel} changed")

    def check_killed(self, label):
        """Every file whole: old or new (in a fresh install, absent, new, or a
        partly written one that no release had). Returns how many are new."""
        if self.fresh:
            return self.check_killed_fresh(label)
        news = 0
        for rel in self.owned:
            old = self.old[rel]
            path = os.path.join(self.folder, rel)
            if not os.path.isfile(path):
                self.problem(f"{label}: {rel} is missing")
                continue
            now = digest(path)
            if now == self.new[rel]:
                news += 1
            elif now != old:
                self.problem(f"{label}: {rel} is neither the old nor the new version")
        uninstaller = digest(os.path.join(self.folder, "uninstall.exe"))
        if uninstaller not in self.setup.values():
            self.problem(f"{label}: uninstall.exe is neither the old nor the new setup")
        self.check_user_files(label)
        return news

    def check_killed_fresh(self, label):
        news = sum(1 for rel in self.owned
                   if os.path.isfile(os.path.join(self.folder, rel))
                   and digest(os.path.join(self.folder, rel)) == self.new[rel])
        uninstaller = os.path.join(self.folder, "uninstall.exe")
        if os.path.exists(uninstaller) and digest(uninstaller) != self.setup["new"]:
            self.problem(f"{label}: uninstall.exe is there but not the whole setup")
        self.check_user_files(label)
        return news

    def check_rerun(self, label):
        status, err = self.install("new")
        if status != 0:
            self.problem(f"{label}: the rerun failed with {status}: {err}")
            return
        for rel in self.owned:
            if digest(os.path.join(self.folder, rel)) != self.new[rel]:
                self.problem(f"{label}: after the rerun {rel} is not the new version")
        if digest(os.path.join(self.folder, "uninstall.exe")) != self.setup["new"]:
            self.problem(f"{label}: after the rerun uninstall.exe is not the new setup")
        if leftovers(self.folder):
            self.problem(f"{label}: the rerun left {leftovers(self.folder)}")
        self.check_user_files(f"{label} rerun")

    def run(self):
        self.prepare()
        # The shorter of two measured runs: a first run on a busy machine (cold
        # caches, another build) can take a second longer than the rest, and the
        # later kills would then all come after the end.
        (first, total), (first2, total2) = self.measure(), self.measure()
        first, total = min(first, first2), min(total, total2)
        print(f"kill test: the update writes its first file at {first:.2f} s and ends at {total:.2f} s",
              flush=True)
        # The moments spread from just before the first write to the end of the
        # work (the files, the uninstaller, the registry entry, the shortcuts);
        # the last few tenths of the measured time are Wine ending the process.
        begin = max(0.0, first - 0.05)
        end = max(begin + 0.2, total - 0.3)
        killed = tries = 0
        kills = self.args.kills
        # A run that ends before its moment (the machine got faster than when
        # it was measured) narrows the window and is tried again later, up to
        # twice as many tries as kills.
        while killed < kills and tries < 2 * kills:
            moment = begin + (end - begin) * (tries % kills + 0.5) / kills
            tries += 1
            label = f"kill {tries} at {moment:.2f} s"
            self.restore()
            started = time.perf_counter()
            proc = self.start("new")
            while proc.poll() is None and time.perf_counter() - started < moment:
                time.sleep(0.002)
            finished = proc.poll() is not None
            if finished:
                end = max(begin + 0.2, min(end, time.perf_counter() - started - 0.3))
            else:
                proc.send_signal(signal.SIGKILL)
                killed += 1
            proc.wait()
            if not self.gone():
                self.problem(f"{label}: the install went on running after the kill")
            news = self.check_killed(label)
            stage = "had already finished" if finished else "killed"
            print(f"  {label}: {stage}; {news} of {len(self.owned)} files new, "
                  f"{len(leftovers(self.folder))} .new left", flush=True)
            self.check_rerun(label)
        if killed < kills * 3 // 4:
            self.problem(f"only {killed} of {tries} tries were killed before the install ended")
        shutil.rmtree(self.snapshot, ignore_errors=True)
        shutil.rmtree(self.folder, ignore_errors=True)
        print(f"kill test: {killed} of {tries} tries killed in the middle, {len(self.problems)} problems")
        return 1 if self.problems else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    for name in ["--drive-c", "--new-setup", "--new-zip"]:
        parser.add_argument(name, required=True)
    parser.add_argument("--old-setup")
    parser.add_argument("--old-zip")
    parser.add_argument("--fresh", action="store_true")
    parser.add_argument("--kills", type=int, default=20)
    args = parser.parse_args()
    if not args.fresh and not (args.old_setup and args.old_zip):
        parser.error("--old-setup and --old-zip are needed unless --fresh")
    raise SystemExit(KillTest(args).run())


if __name__ == "__main__":
    main()
