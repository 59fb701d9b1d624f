#!/usr/bin/env python3
"""Refuses, at build time, a payload archive that cannot make an installation.

    check_payload.py PAYLOAD.zip

- Vantrel.exe must be a file at the archive's top level: the shortcuts, the
  registry entry and the uninstaller all point to it, and an installation
  without it is one its own uninstaller calls "not found".
- No two entries may share bytes: no tool writes such an archive, and entries
  that point into one deflate stream make a small setup write any amount.

On failure the archive is removed and the build stops with one line. Archives
that are damaged in other ways are left to the setup's own checks, which report
them when it runs.
"""
import os
import struct
import sys
import zipfile

MAIN_EXE = "vantrel.exe"
LOCAL_HEADER = 30


def normalised(name):
    name = name.replace("\\", "/")
    return name[1:] if name.startswith("/") else name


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
    if not any(normalised(i.filename).lower() == MAIN_EXE and not i.is_dir() for i in infos):
        return "the payload has no Vantrel.exe at its top level, so it cannot make an installation"
    ranges = data_ranges(path, infos)
    for (_, end, name), (start, _, other) in zip(ranges, ranges[1:]):
        if start < end:
            return f"entries {name!r} and {other!r} share data; repack the payload with a standard ZIP tool"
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
