"""What an installation, an update and an uninstall must have left, checked once
per program and payload before anything is timed: a program that does less
work than the others must not look faster."""
import os
import subprocess
import sys
import zipfile
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import product  # noqa: E402

WINE = "/usr/lib/wine/wine64"
NAMES = product.constants()
UNINSTALL_KEY = "HKCU\\" + NAMES["kUninstallKey"]
UNINSTALLER = NAMES["kUninstallerName"]


class Layout:
    """Where one prefix's installation lives, seen from Linux and from Windows."""

    def __init__(self, drive_c, linux_out, win_out):
        self.drive_c, self.linux_out, self.win_out = drive_c, linux_out, win_out

    def shortcuts(self):
        return [os.path.join(root, name) for root, _, names in os.walk(os.path.join(self.drive_c, "users"))
                for name in names if name == NAMES["kShortcutName"] and "Start Menu" in root]

    def recorded_folder(self):
        """The InstallLocation of the uninstall entry, or None without an entry."""
        query = subprocess.run([WINE, "reg", "query", UNINSTALL_KEY, "/v", "InstallLocation"],
                               capture_output=True, text=True, stdin=subprocess.DEVNULL)
        return query.stdout if query.returncode == 0 else None

    def files(self):
        """Relative names (forward slashes) of every file in the install folder."""
        found = []
        for root, _, names in os.walk(self.linux_out):
            found += [os.path.relpath(os.path.join(root, n), self.linux_out).replace(os.sep, "/") for n in names]
        return found


def payload_files(archive_path):
    with zipfile.ZipFile(archive_path) as archive:
        return {i.filename.replace("\\", "/").lstrip("/"): i for i in archive.infolist() if not i.is_dir()}


def crc(path):
    value = 0
    with open(path, "rb") as f:
        while block := f.read(1 << 20):
            value = zlib.crc32(block, value)
    return value


def check_holds(layout, archive_path, who, previous_path=None):
    """The folder holds exactly the payload's files with the payload's bytes, the
    uninstaller, the registry entry and the Start-menu shortcut. After an update
    (previous_path: the release installed before) nothing the new release
    dropped may be left."""
    want = payload_files(archive_path)
    on_disk = set(layout.files())
    missing = [n for n in want if n not in on_disk]
    wrong = [n for n, info in want.items() if n in on_disk and crc(os.path.join(layout.linux_out, n)) != info.CRC]
    extra = sorted(on_disk - set(want) - {UNINSTALLER})
    problems = []
    if missing or wrong:
        problems.append(f"{len(missing)} payload files missing, {len(wrong)} with other bytes "
                        f"(e.g. {(missing + wrong)[0]})")
    if extra:
        dropped = set(payload_files(previous_path)) - set(want) if previous_path else set()
        left = [n for n in extra if n in dropped]
        problems.append(f"{len(extra)} files the payload does not have, {len(left)} of them dropped by this "
                        f"release (e.g. {extra[0]})")
    if UNINSTALLER not in on_disk:
        problems.append("no uninstaller")
    if layout.win_out not in (layout.recorded_folder() or ""):
        problems.append("no registry entry for the folder")
    if not layout.shortcuts():
        problems.append("no Start-menu shortcut")
    if problems:
        raise SystemExit(f"{who}: " + "; ".join(problems))


def removal_done(layout):
    """The folder is gone, or holds nothing but what the uninstall keeps for the user."""
    return not os.path.exists(layout.linux_out) or all(product.is_user_owned(n) for n in layout.files())


def check_removed(layout, who):
    problems = []
    if not removal_done(layout):
        left = [n for n in layout.files() if not product.is_user_owned(n)]
        problems.append(f"{len(left)} files left besides the user's (e.g. {left[0]})")
    if layout.recorded_folder() is not None:
        problems.append("the registry entry is still there")
    if layout.shortcuts():
        problems.append("the Start-menu shortcut is still there")
    if problems:
        raise SystemExit(f"{who}: " + "; ".join(problems))
