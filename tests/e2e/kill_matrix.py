#!/usr/bin/env python3
"""Interrupted operations, and what the next run makes of them.

An update from the older release to the newer one (thousands of files) is
killed (SIGKILL: no chance to clean up, like a power cut or taskkill /F) at
many moments of its work; after each kill one of these runs, cycling:

  uninstall         the quiet uninstall from Windows' list of programs
  uninstall-asked   the interactive one (answered "Да", data kept)
  rerun             the newer setup again
  older             the older setup again

and afterwards the folder must hold exactly what that road promises: the
user's files alone and no registration after an uninstall (whose box says
"удалена" only then), or exactly one release's files, its setup as
uninstall.exe and the user's files, registered at its version.

Then a removal killed at several moments, and the quiet uninstall run again
from the registration: it ends by itself (no box waits), and only the user's
files stay, unregistered. And, when a small drive can be mounted, an update
that fills the disk half-way, then the uninstall once space is free again.

  kill_matrix.py --drive-c DIR --older EXE --older-zip ZIP --newer EXE
                 --newer-files DIR --newer-version V [--kills 12] [--removal-kills 4]

Runs in the Wine prefix of WINEPREFIX (processes of other prefixes on the
machine are told apart by it); prints a line per try and the count of
problems; the exit status is 1 when there are any.
"""
import argparse
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
import zipfile

WINE = "/usr/lib/wine/wine64"
# The calls that wait for a program's end go through wine_run, which makes a
# start Wine itself refused again; the ones killed by pid start wine directly.
WINE_RUN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "wine_run")
KEY = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vantrel"
FOLDER = "C:\\Matrix\\Vantrel"
USER_FILES = {
    "config/settings.env": b"VANTREL_PORT=9999\n",
    "data/chats/1.json": "{\"title\": \"Привет\"}\n".encode(),
}
# The user's paths: never the installation's, whatever a release ships there.
USER_OWNED = ("config/settings.env", "config/custom_models.json", "data/", "runtime/")
OLDER_VERSION = "1.0.0"


def owned(names):
    return {n for n in names if not any(n == u or (u.endswith("/") and n.startswith(u)) for u in USER_OWNED)}


def files_under(root):
    out = set()
    for d, _, names in os.walk(root):
        for n in names:
            out.add(os.path.relpath(os.path.join(d, n), root).replace(os.sep, "/"))
    return out


def in_this_prefix(pid):
    try:
        with open(f"/proc/{pid}/environ", "rb") as f:
            env = f.read().split(b"\0")
    except OSError:
        return False
    return f"WINEPREFIX={os.environ['WINEPREFIX']}".encode() in env


def processes(fragment):
    """PIDs of this prefix's processes whose command line holds fragment (any case)."""
    out = subprocess.run(["ps", "-eo", "pid=,args="], capture_output=True, text=True).stdout
    pids = []
    for line in out.splitlines():
        pid, _, args = line.strip().partition(" ")
        if fragment.lower() in args.lower() and in_this_prefix(pid):
            pids.append(int(pid))
    return pids


def wait_until(seconds, test):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if test():
            return True
        time.sleep(0.05)
    return test()


class Matrix:
    def __init__(self, args):
        self.args = args
        self.c = args.drive_c
        self.folder = os.path.join(self.c, "Matrix", "Vantrel")
        self.work = tempfile.mkdtemp(prefix="kill-matrix.")
        with zipfile.ZipFile(args.older_zip) as z:
            self.older = owned({i.filename.replace("\\", "/") for i in z.infolist() if not i.is_dir()})
        self.newer = owned(files_under(args.newer_files))
        self.newer_version = args.newer_version
        shutil.copy(args.older, os.path.join(self.c, "setup-older.exe"))
        shutil.copy(args.newer, os.path.join(self.c, "setup-newer.exe"))
        self.setup_bytes = {"older": open(args.older, "rb").read(), "newer": open(args.newer, "rb").read()}
        self.problems = []
        self.ignore = set(filter(None, os.environ.get("IGNORE_WINDOWS", "").split()))

    # --- running things -------------------------------------------------
    def wine(self, *args, timeout=300):
        p = subprocess.run([WINE_RUN, *args], cwd=self.c, stdin=subprocess.DEVNULL, capture_output=True, timeout=timeout)
        return p.returncode, p.stderr.decode(errors="replace").strip()

    def start(self, which, folder=FOLDER):
        return subprocess.Popen([WINE, f"C:\\setup-{which}.exe", "/S", "--dir", folder], cwd=self.c,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

    def install(self, which, folder=FOLDER):
        return self.wine(f"C:\\setup-{which}.exe", "/S", "--dir", folder)

    def reg(self, name):
        code, _ = self.wine("reg", "query", KEY, timeout=60)
        if code != 0:
            return None
        out = subprocess.run([WINE_RUN, "reg", "query", KEY, "/v", name], cwd=self.c, stdin=subprocess.DEVNULL,
                             capture_output=True, text=True, timeout=60).stdout
        m = re.search(rf"^\s+{name}\s+REG_\w+\s+(.*?)\r?$", out, re.M)
        return m.group(1) if m else ""

    def quiet_uninstall(self, timeout=120):
        """QuietUninstallString as Windows' list runs it; then waits for the removal's copy."""
        command = self.reg("QuietUninstallString")
        if not command:
            return None, "no QuietUninstallString"
        exe = command.split('"')[1]
        try:
            code, err = self.wine(exe, "--uninstall", "--quiet", timeout=timeout)
        except subprocess.TimeoutExpired:
            return None, "the quiet uninstall did not return (a box waits?)"
        if not wait_until(180, lambda: not processes("vantrel-uninstall-")):
            return code, "the removal's copy went on running"
        return code, err

    def windows(self, title):
        out = subprocess.run(["xdotool", "search", "--name", f"^{title}$"], capture_output=True, text=True).stdout
        return [w for w in out.split() if w not in self.ignore]

    def press(self, title, key, seconds=120):
        found = []
        if not wait_until(seconds, lambda: found.extend(self.windows(title)) or found):
            return False
        time.sleep(0.3)
        subprocess.run(["xdotool", "windowfocus", found[-1]], capture_output=True)
        subprocess.run(["xdotool", "key", "--window", found[-1], key], capture_output=True)
        return wait_until(30, lambda: found[-1] not in self.windows(title))

    def box_text(self, title):
        out = subprocess.run([WINE_RUN, "C:\\helpers\\window_probe.exe", title], cwd=self.c, stdin=subprocess.DEVNULL,
                             capture_output=True, text=True, timeout=60).stdout
        return out.replace("\r", "")

    def asked_uninstall(self):
        """The interactive uninstall: "Да", keep the data; returns the final box's text."""
        exe = self.reg("UninstallString").split('"')[1]
        proc = subprocess.Popen([WINE, exe, "--uninstall"], cwd=self.c, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if not (self.press("Удаление Vantrel", "y") and self.press("Удаление Vantrel", "n")):
            proc.kill()
            return "the questions were not asked"
        proc.wait(timeout=300)  # the starter returns once the removal is done, before the final box
        found = []
        if not wait_until(180, lambda: found.extend(self.windows("Vantrel")) or found):
            return "no final box"
        time.sleep(0.5)
        text = self.box_text("Vantrel")
        self.press("Vantrel", "Return")
        wait_until(60, lambda: not processes("vantrel-uninstall-"))
        return text

    # --- state ----------------------------------------------------------
    def problem(self, text):
        self.problems.append(text)
        print(f"    PROBLEM: {text}", flush=True)

    def write_user_files(self, root):
        for rel, data in USER_FILES.items():
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)

    def snapshot(self, name):
        """The folder and the registration as they stand, to be put back before each try."""
        shutil.rmtree(os.path.join(self.work, name), ignore_errors=True)
        shutil.copytree(self.folder, os.path.join(self.work, name), symlinks=True)
        reg = os.path.join(self.c, f"{name}.reg")
        self.wine("reg", "export", KEY, f"C:\\{name}.reg", "/y", timeout=60)
        return name if os.path.exists(reg) else None

    def restore(self, name):
        self.wine("reg", "delete", KEY, "/f", timeout=60)
        shutil.rmtree(os.path.dirname(self.folder), ignore_errors=True)
        shutil.copytree(os.path.join(self.work, name), self.folder, symlinks=True)
        self.wine("reg", "import", f"C:\\{name}.reg", timeout=60)

    def check_user_files(self, label, root=None):
        root = root or self.folder
        for rel, data in USER_FILES.items():
            path = os.path.join(root, rel)
            if not os.path.isfile(path) or open(path, "rb").read() != data:
                self.problem(f"{label}: the user's {rel} changed")

    def check_only_user_files(self, label, root=None):
        root = root or self.folder
        left = files_under(root) - set(USER_FILES)
        if left:
            self.problem(f"{label}: {len(left)} program files stayed, among them {sorted(left)[:4]}")
        self.check_user_files(label, root)
        if self.reg("DisplayName") is not None:
            self.problem(f"{label}: still registered")
        links = [os.path.join(d, n) for d, _, ns in os.walk(os.path.join(self.c, "users")) for n in ns
                 if n == "Vantrel.lnk"]
        if links:
            self.problem(f"{label}: a shortcut stayed")

    def check_release(self, label, which):
        names = self.older if which == "older" else self.newer
        version = OLDER_VERSION if which == "older" else self.newer_version
        present = files_under(self.folder)
        expected = names | set(USER_FILES) | {"uninstall.exe"}
        missing, extra = expected - present, present - expected
        if missing:
            self.problem(f"{label}: {len(missing)} files of the {which} release missing, e.g. {sorted(missing)[:3]}")
        if extra:
            self.problem(f"{label}: {len(extra)} files beyond the {which} release, e.g. {sorted(extra)[:3]}")
        if "uninstall.exe" in present and open(os.path.join(self.folder, "uninstall.exe"), "rb").read() != \
                self.setup_bytes[which]:
            self.problem(f"{label}: uninstall.exe is not the {which} setup")
        if self.reg("DisplayVersion") != version:
            self.problem(f"{label}: registered as {self.reg('DisplayVersion')}, not {version}")
        self.check_user_files(label)

    def describe(self):
        present = files_under(self.folder)
        copies = sorted(n for n in present if n.startswith("uninstall.exe."))
        newer_only = len((self.newer - self.older) & present)
        return f"{newer_only} of {len(self.newer - self.older)} newer files, copies {copies}, " \
               f"registered {self.reg('DisplayVersion')}"

    # --- the tries ------------------------------------------------------
    def follow(self, label, road):
        if road == "uninstall":
            code, err = self.quiet_uninstall()
            if code != 0:
                self.problem(f"{label}: the quiet uninstall ended {code}: {err}")
            self.check_only_user_files(label)
        elif road == "uninstall-asked":
            text = self.asked_uninstall()
            if "Vantrel удалена. Данные остались в" not in text:
                self.problem(f"{label}: the final box says {text!r}")
            self.check_only_user_files(label)
        else:
            which = "newer" if road == "rerun" else "older"
            code, err = self.install(which)
            if code != 0:
                self.problem(f"{label}: the {which} setup ended {code}: {err}")
            self.check_release(label, which)

    def update_kills(self):
        self.wine("reg", "delete", KEY, "/f", timeout=60)
        shutil.rmtree(os.path.dirname(self.folder), ignore_errors=True)
        code, err = self.install("older")
        if code != 0:
            raise SystemExit(f"the older release does not install: {code} {err}")
        self.write_user_files(self.folder)
        self.snapshot("older-installed")
        # The moments are what the update has done, as seen from outside:
        # shares of the newer release's own files written (as NAME.new or in
        # place), then its end (every file there: the uninstaller, the
        # registration and the shortcuts under way). A busy machine slows the
        # update and the kills alike; it moves no kill.
        self.restore("older-installed")
        code, err = self.install("newer")
        if code != 0:
            raise SystemExit(f"the newer release does not install over the older: {code} {err}")
        own = len(self.newer - self.older)
        print(f"kill matrix: the update writes {own} files of its own", flush=True)
        roads = ["uninstall", "rerun", "older", "uninstall-asked", "uninstall", "rerun", "older"]
        kills = self.args.kills
        killed = 0
        for i in range(kills):
            share = min(1.0, i / max(1, kills - 2))
            target = max(1, int(own * share))
            road = roads[i % len(roads)]
            if i == kills - 1:
                # The last one: the newer uninstaller in place as well.
                label = f"update killed once its files and uninstaller are in place, then {road}"
                reached = lambda: self.update_written() >= own and self.uninstaller_is("newer")
            else:
                label = f"update killed at {100 * share:.0f}% of its files, then {road}"
                reached = lambda: self.update_written() >= target
            self.restore("older-installed")
            proc = self.start("newer")
            while proc.poll() is None and not reached():
                time.sleep(0.01)
            if proc.poll() is None:
                proc.send_signal(signal.SIGKILL)
                killed += 1
            proc.wait()
            if not wait_until(60, lambda: not processes("c:\\setup-newer.exe")):
                self.problem(f"{label}: the update went on running after the kill")
            print(f"  {label}: {self.describe()}", flush=True)
            self.follow(label, road)
        if killed < kills * 2 // 3:
            self.problem(f"only {killed} of {kills} updates were killed before they ended")
        return killed

    def uninstaller_is(self, which):
        try:
            with open(os.path.join(self.folder, "uninstall.exe"), "rb") as f:
                return f.read() == self.setup_bytes[which]
        except OSError:
            return False

    def update_written(self):
        """How many of the newer release's own files the update has written,
        under their names or as NAME.new."""
        own = self.newer - self.older
        seen = set()
        for d, _, names in os.walk(self.folder):
            rel = os.path.relpath(d, self.folder).replace(os.sep, "/")
            for n in names:
                name = n[:-4] if n.endswith(".new") else n
                seen.add(name if rel == "." else f"{rel}/{name}")
        return len(seen & own)

    def removal_kills(self):
        self.restore("older-installed")
        code, err = self.install("newer")
        if code != 0:
            raise SystemExit(f"the newer release does not install: {code} {err}")
        self.snapshot("newer-installed")
        self.quiet_uninstall()
        self.check_only_user_files("the removal not killed")
        program = len(files_under(os.path.join(self.work, "newer-installed")) - set(USER_FILES))
        print(f"kill matrix: the quiet uninstall removes {program} program files", flush=True)
        killed = 0
        for i in range(self.args.removal_kills):
            # The moments are shares of the program files removed, seen while
            # the removal's copy runs: however long the copy waits for its
            # starter and for what runs from the folder, and however slowly a
            # busy machine removes, each kill falls where it was meant to.
            share = (i + 0.5) / self.args.removal_kills
            label = f"removal killed at {100 * share:.0f}% of the files removed"
            self.restore("newer-installed")
            exe = self.reg("QuietUninstallString").split('"')[1]
            starter = subprocess.Popen([WINE, exe, "--uninstall", "--quiet"], cwd=self.c, stdin=subprocess.DEVNULL,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

            def removed():
                left = files_under(self.folder) - set(USER_FILES) if os.path.isdir(self.folder) else set()
                return program - len(left)
            copies = []
            deadline = time.monotonic() + 300
            while time.monotonic() < deadline:
                copies = processes("vantrel-uninstall-")
                done = removed()
                if copies and done >= program * share:
                    break
                if not copies and starter.poll() is not None and done >= program:
                    break  # the whole removal came and went between two looks
                time.sleep(0.02)
            copies = processes("vantrel-uninstall-")
            for pid in copies:
                os.kill(pid, signal.SIGKILL)
            killed += bool(copies)
            wait_until(60, lambda: not processes("vantrel-uninstall-"))
            # A starter whose copy was killed before it answered hears no
            # outcome and ends with 1; one that ended 0 was told the removal
            # was done, and nothing but its own file may be left then.
            try:
                status = starter.wait(timeout=120)
            except subprocess.TimeoutExpired:
                starter.kill()
                status = starter.wait()
                self.problem(f"{label}: the starter went on running after its copy was killed")
            present = files_under(self.folder) if os.path.isdir(self.folder) else set()
            if status == 0 and (self.reg("QuietUninstallString") or present - set(USER_FILES) - {"uninstall.exe"}):
                self.problem(f"{label}: the starter ended 0 over a removal that had not finished")
            print(f"  {label}: {len(present - set(USER_FILES))} program files left, "
                  f"uninstall.exe {'there' if 'uninstall.exe' in present else 'gone'}", flush=True)
            if self.reg("QuietUninstallString") is None and not present - set(USER_FILES):
                print("    nothing was left to remove, and nothing is registered", flush=True)
            else:
                code, err = self.quiet_uninstall(timeout=60)
                if code != 0:
                    self.problem(f"{label}: the quiet uninstall run again ended {code}: {err}")
            self.check_only_user_files(label)
        if killed < self.args.removal_kills // 2:
            self.problem(f"only {killed} of {self.args.removal_kills} removals were killed before they ended")

    def full_disk(self):
        """The newer release onto a drive too small for it, then the uninstall once space is free."""
        mount = os.path.join(self.work, "small-drive")
        os.makedirs(mount)
        if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=16m", "tmpfs", mount]).returncode != 0:
            print("kill matrix: SKIPPED the full disk: no tmpfs can be mounted here", flush=True)
            return
        drive = os.path.join(os.environ["WINEPREFIX"], "dosdevices", "f:")
        try:
            os.symlink(mount, drive)
            label = "a full disk"
            self.wine("reg", "delete", KEY, "/f", timeout=60)
            code, err = self.install("older", "F:\\Vantrel")
            if code != 0:
                self.problem(f"{label}: the older release does not install on the small drive: {err}")
                return
            root = os.path.join(mount, "Vantrel")
            self.write_user_files(root)
            code, err = self.install("newer", "F:\\Vantrel")
            print(f"  {label}: the update ended {code}: {err}", flush=True)
            if code != 1 or not err:
                self.problem(f"{label}: the update onto a full disk ended {code} with {err!r}")
            subprocess.run(["mount", "-o", "remount,size=256m", mount], check=True)
            code, err = self.quiet_uninstall()
            if code != 0:
                self.problem(f"{label}: the quiet uninstall ended {code}: {err}")
            self.check_only_user_files(label, root)
        finally:
            if os.path.islink(drive):
                os.unlink(drive)
            subprocess.run(["umount", mount])

    def run(self):
        try:
            killed = self.update_kills()
            self.removal_kills()
            self.full_disk()
        finally:
            self.wine("reg", "delete", KEY, "/f", timeout=60)
            shutil.rmtree(os.path.dirname(self.folder), ignore_errors=True)
            shutil.rmtree(self.work, ignore_errors=True)
        print(f"kill matrix: {killed} of {self.args.kills} updates killed in the middle, "
              f"{len(self.problems)} problems")
        return 1 if self.problems else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    for name in ["--drive-c", "--older", "--older-zip", "--newer", "--newer-files", "--newer-version"]:
        parser.add_argument(name, required=True)
    parser.add_argument("--kills", type=int, default=12)
    parser.add_argument("--removal-kills", type=int, default=4)
    raise SystemExit(Matrix(parser.parse_args()).run())


if __name__ == "__main__":
    main()
