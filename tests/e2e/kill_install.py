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


def prefix_processes(fragment):
    """PIDs of this prefix's processes whose command line holds fragment (any case)."""
    pids = []
    want = f"WINEPREFIX={os.environ['WINEPREFIX']}".encode()
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/environ", "rb") as f:
                if want not in f.read().split(b"\0"):
                    continue
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                args = f.read().replace(b"\0", b" ").decode(errors="replace")
        except OSError:
            continue
        if fragment.lower() in args.lower():
            pids.append(int(pid))
    return pids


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
        # No sync: the kills are placed by bytes written, not by times a
        # flush could shift, and a machine-wide sync waits for every other
        # run's writes.
        self.before = self.stats()

    def stats(self):
        """Each file's identity and size: a file the install replaced or wrote differs."""
        out = {}
        for d, _, names in os.walk(self.folder):
            for n in names:
                try:
                    st = os.stat(os.path.join(d, n))
                except OSError:
                    continue
                out[os.path.relpath(os.path.join(d, n), self.folder)] = (st.st_ino, st.st_mtime_ns, st.st_size)
        return out

    def written(self):
        """Bytes the install has written so far: its ".new" files as they grow,
        and every file it has put in place (a new file, or one that differs
        from the restored one). What the kills are placed by: a busy machine
        slows the install, and the kills with it, but moves none of them."""
        total = 0
        for rel, (ino, mtime, size) in self.stats().items():
            if rel.endswith(".new") or self.before.get(rel, (None,))[0] != ino or \
                    self.before[rel][1:] != (mtime, size):
                total += size
        return total

    def measure(self):
        """The bytes an install writes from its start to its end (when nothing
        is left to write, the uninstaller, the registry entry and the shortcuts)."""
        self.restore()
        proc = self.start("new")
        _, err = proc.communicate(timeout=300)
        total = self.written()
        if proc.returncode != 0 or total == 0:
            raise SystemExit(f"the new edition does not install over the old one: {proc.returncode} {err!r}")
        return total

    @staticmethod
    def gone():
        """The killed process has left this prefix's processes (Wine shows its
        image path); other prefixes may run a setup of the same name. A minute
        at most: a busy machine takes its time to end a process."""
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            if not prefix_processes("c:\\setup-new.exe"):
                return True
            time.sleep(0.05)
        return not prefix_processes("c:\\setup-new.exe")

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
        total = self.measure()
        print(f"kill test: the update writes {total} bytes", flush=True)
        # The moments are amounts written, spread over the whole work: the
        # first byte, ..., everything written (the registry entry and the
        # shortcuts may still be under way). Each try is killed once it has
        # written its amount, however long that took.
        killed = tries = 0
        kills = self.args.kills
        # A run that ends before its moment (its last steps are quick) is tried
        # again later, up to twice as many tries as kills.
        while killed < kills and tries < 2 * kills:
            share = (tries % kills) / max(1, kills - 1)
            target = max(1, int(total * share))
            tries += 1
            label = f"kill {tries} at {100 * share:.0f}% written"
            self.restore()
            proc = self.start("new")
            while proc.poll() is None and self.written() < target:
                time.sleep(0.002)
            finished = proc.poll() is not None
            if not finished:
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
