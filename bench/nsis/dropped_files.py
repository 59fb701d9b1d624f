#!/usr/bin/env python3
"""Writes the Delete lines with which an NSIS release removes the files that the
previous release shipped and this one does not: what a release engineer keeps
by hand for every NSIS release, made here from the two payloads.

    dropped_files.py PREVIOUS.zip NEW.zip OUT.nsh
"""
import sys
import zipfile


def files(path):
    with zipfile.ZipFile(path) as archive:
        return [i.filename.replace("\\", "/").lstrip("/") for i in archive.infolist() if not i.is_dir()]


def main():
    previous, new, out = sys.argv[1:4]
    kept = {name.lower() for name in files(new)}
    with open(out, "w") as nsh:
        for name in files(previous):
            if name.lower() not in kept:
                nsh.write(f'  Delete "$INSTDIR\\{name.replace("/", chr(92))}"\n')


if __name__ == "__main__":
    main()
