#!/usr/bin/env python3
"""Packs a payload folder into the ZIP archive the setup program carries.

Usage: pack_payload.py OUT.zip FOLDER [--add NAME=FILE ...]

Deterministic: Vantrel.exe first, then every other file in byte order of its
name, fixed timestamps (the MS-DOS fields and the UTC extended-timestamp
field, 0x5455, which the setup prefers: the time it gives every file it
writes, the same in every time zone), MS-DOS attributes, names with backslashes, every entry
deflated, no folder entries. Names that Windows cannot hold are refused.
"""
import argparse
import calendar
import os
import re
import struct
import sys
import zipfile

import product

FIXED_TIME = (2026, 1, 1, 0, 0, 0)
# The extended-timestamp field with the modification time alone (flag bit 0),
# the same bytes in the local header and the central directory.
UTC_TIME_FIELD = struct.pack("<HHBI", 0x5455, 5, 1, calendar.timegm(FIXED_TIME + (0, 0, 0)))
MAIN_EXE = product.constants()["kMainExe"]
RESERVED = re.compile(r"^(con|prn|aux|nul|com[0-9]|lpt[0-9])(\..*)?$", re.IGNORECASE)
# The shape of a short 8.3 alias (CUSTOM~1.JSO): Windows would take it for the
# long name it stands for, which may be one of the user's files.
SHORT_ALIAS = re.compile(r"^[^.]{0,7}~[^.]{1,7}(\.[^.]{1,3})?$")
FORBIDDEN = set('<>:"|?*\\') | {chr(c) for c in range(32)}


def check_name(rel):
    """Returns why Windows cannot hold this relative name, or None."""
    for part in rel.split("/"):
        if not part:
            return "empty element"
        if any(ch in FORBIDDEN for ch in part):
            return "character not allowed in a Windows name"
        if part.endswith(".") or part.endswith(" "):
            return "ends with a dot or a space"
        if RESERVED.match(part):
            return "reserved device name"
        if len(part.split(".")[0]) <= 8 and SHORT_ALIAS.match(part):
            return "looks like a short 8.3 alias of another name"
        if part == "..":
            return "parent reference"
    if len(rel) > 240:
        return "name too long"
    return None


def collect(folder):
    files = {}
    for root, dirs, names in os.walk(folder):
        dirs.sort()
        for name in names:
            path = os.path.join(root, name)
            rel = os.path.relpath(path, folder).replace(os.sep, "/")
            files[rel] = path
    return files


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("folder")
    parser.add_argument("--add", action="append", default=[], help="NAME=FILE: one more file")
    args = parser.parse_args()

    files = collect(args.folder)
    for extra in args.add:
        name, _, path = extra.partition("=")
        files[name] = path
    problems = [f"{rel}: {why}" for rel in sorted(files) if (why := check_name(rel))]
    seen = {}
    for rel in sorted(files):
        low = rel.lower()
        if low in seen:
            problems.append(f"{rel}: same name as {seen[low]} apart from letter case")
        seen[low] = rel
    if problems:
        sys.exit("pack_payload: Windows cannot hold these payload names:\n  " + "\n  ".join(problems))
    if MAIN_EXE not in files:
        sys.exit(f"pack_payload: the payload has no {MAIN_EXE} at its top level")

    order = [MAIN_EXE] + sorted(rel for rel in files if rel != MAIN_EXE)
    tmp = args.out + ".tmp"
    with zipfile.ZipFile(tmp, "w", compresslevel=9) as archive:
        for rel in order:
            info = zipfile.ZipInfo(rel.replace("/", "\\"), date_time=FIXED_TIME)
            info.create_system = 0  # MS-DOS
            info.external_attr = 0x20  # archive bit
            info.compress_type = zipfile.ZIP_DEFLATED
            info.extra = UTC_TIME_FIELD
            large = os.path.getsize(files[rel]) >= 1 << 31
            with open(files[rel], "rb") as src, archive.open(info, "w", force_zip64=large) as dst:
                while chunk := src.read(1 << 20):
                    dst.write(chunk)
    os.replace(tmp, args.out)


if __name__ == "__main__":
    main()
