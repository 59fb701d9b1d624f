#!/usr/bin/env python3
"""Writes the files of a payload archive into a folder, as the setup would lay
them out, and prints their total size in KiB.

    unpack_payload.py PAYLOAD.zip FOLDER

Folder entries and every name the setup itself never writes are left out
(the same rule as the setup's: "..", control characters, a colon, an element
ending in a dot or a space). Used for byte comparisons in the end-to-end tests
and as the NSIS peers' source in the benchmark.
"""
import os
import sys
import zipfile


def setup_writes(name):
    """Whether the setup writes an entry of this (normalised, slash-separated) name."""
    if not name or ".." in name or ":" in name:
        return False
    if any(ord(c) < 0x20 or ord(c) == 0x7F for c in name):
        return False
    return not any(part.endswith((".", " ")) for part in name.split("/") if part)


def unpack(archive_path, folder):
    total = 0
    with zipfile.ZipFile(archive_path) as archive:
        for info in archive.infolist():
            name = info.filename.replace("\\", "/").lstrip("/")
            if name.endswith("/") or not setup_writes(name):
                continue
            path = os.path.join(folder, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(archive.read(info))
            total += info.file_size
    return total


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    print(unpack(sys.argv[1], sys.argv[2]) // 1024)


if __name__ == "__main__":
    main()
