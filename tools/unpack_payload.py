#!/usr/bin/env python3
"""Writes the files of a payload archive into a folder, as the setup would lay
them out, and prints their total size in KiB.

    unpack_payload.py PAYLOAD.zip FOLDER

Folder entries and names with ".." are left out. Used for byte comparisons in
the end-to-end tests and as the NSIS peers' source in the benchmark.
"""
import os
import sys
import zipfile


def unpack(archive_path, folder):
    total = 0
    with zipfile.ZipFile(archive_path) as archive:
        for info in archive.infolist():
            name = info.filename.replace("\\", "/").lstrip("/")
            if name.endswith("/") or ".." in name:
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
