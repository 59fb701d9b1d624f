#!/usr/bin/env python3
"""Refuses, at build time, a payload archive that cannot make an installation.

    check_payload.py PAYLOAD.zip

- Vantrel.exe must be a file at the archive's top level: the shortcuts, the
  registry entry and the uninstaller all point to it, and an installation
  without it is one its own uninstaller calls "not found".
- One entry for each file: no two entries may be one path on disk (names in
  the one form, compared as the file system compares them: A.txt and a.txt,
  d/b.txt and d\\b.txt), nor may a file entry be a folder of another entry
  (x beside x/y.txt). Such an archive installs differently from run to run,
  or never; the setup refuses it too (the rule is names.entry_clash).
- No two entries may share bytes: no tool writes such an archive, and entries
  that point into one deflate stream make a small setup write any amount.
- No entry, nor a folder an entry's name implies, may be named like another
  one plus ".new" (names in the form the setup writes them, compared as the
  file system compares them): every file is written as NAME.new and then
  moved over NAME, so the second one's writing would consume the first or
  fail on it every time.

On failure the archive is removed and the build stops with one line. Archives
that are damaged in other ways are left to the setup's own checks, which report
them when it runs.
"""
import os
import struct
import sys
import zipfile

import names
import product

MAIN_EXE = product.constants()["kMainExe"]
LOCAL_HEADER = 30
# The suffix of the file each entry is written to before it is moved into place.
WRITING_SUFFIX = ".new"


def names_with_implied_folders(infos):
    """{key: shown name} for every path the archive makes: each entry's name
    in the one form the setup writes it to, and every folder above it, which
    the setup creates though no entry lists it. Names the setup never writes
    are left out, as it leaves them out."""
    found = {}
    for info in infos:
        rel = names.relative_name(info.filename)
        if rel is None:
            continue
        elements = rel.split("\\")
        for depth in range(1, len(elements) + 1):
            path = "\\".join(elements[:depth])
            found.setdefault(names.file_name_key(path), info.filename if depth == len(elements) else path)
    return found


def writing_clash(infos):
    """(name, other) where other is name plus ".new", names compared as the file
    system compares them, folders implied by entries included; or None."""
    by_key = names_with_implied_folders(infos)
    suffix = names.file_name_key(WRITING_SUFFIX)
    for key, name in by_key.items():
        other = by_key.get(key + suffix)
        if other is not None:
            return name, other
    return None


def data_ranges(path, infos):
    """(start, end, name) of each entry's local header and data that lies inside the file."""
    size = os.path.getsize(path)
    ranges = []
    with open(path, "rb") as f:
        for info in infos:
            start = info.header_offset
            if start + LOCAL_HEADER > size:
                continue
            f.seek(start)
            head = f.read(LOCAL_HEADER)
            if head[:4] != b"PK\x03\x04":
                continue
            name_len, extra_len = struct.unpack_from("<HH", head, 26)
            end = start + LOCAL_HEADER + name_len + extra_len + info.compress_size
            if end <= size:
                ranges.append((start, end, info.filename))
    return sorted(ranges)


def problem(path):
    try:
        with zipfile.ZipFile(path) as archive:
            infos = archive.infolist()
    except (zipfile.BadZipFile, OSError, ValueError):
        return None  # damaged: the setup reports it with its own words
    main_key = names.file_name_key(MAIN_EXE)
    if not any(names.file_name_key(names.relative_name(i.filename) or "") == main_key and not i.is_dir()
               for i in infos):
        return f"the payload has no {MAIN_EXE} at its top level, so it cannot make an installation"
    clash = writing_clash(infos)
    if clash:
        return (f"entries {clash[0]!r} and {clash[1]!r} cannot both be installed: every file is written as "
                f"its name plus {WRITING_SUFFIX!r} before it replaces the old one; rename one of them")
    ranges = data_ranges(path, infos)
    for (_, end, name), (start, _, other) in zip(ranges, ranges[1:]):
        if start < end:
            return f"entries {name!r} and {other!r} share data; repack the payload with a standard ZIP tool"
    one_path = names.entry_clash((i.filename, i.is_dir()) for i in infos)
    if one_path:
        return (f"entries {one_path[0]!r} and {one_path[1]!r} are one path on disk (names compare without regard "
                f"to case, / and \\ are one separator, a file cannot also be a folder); keep one of them")
    return None


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    path = sys.argv[1]
    why = problem(path)
    if why:
        os.remove(path)
        sys.exit(f"{os.path.basename(path)}: {why}")


if __name__ == "__main__":
    main()
