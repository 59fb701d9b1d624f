#!/usr/bin/env python3
"""Payloads whose names test the one form of every name, made as a release
engineer might with Python's zipfile:

  OUT/spelled.zip  the user's paths spelled unusually (a doubled separator,
                   two leading separators) and a default in data\\models
  OUT/names-1.zip  release 1: KELVIN SIGN and capital sharp s in names, and
                   the folders plugins and tools
  OUT/names-2.zip  release 2: Latin K and small sharp s, and files named
                   plugins and tools

Usage: make_name_payloads.py OUT APP_EXE
"""
import os
import sys
import zipfile

PAYLOADS = {
    "spelled": [("config//settings.env", "VANTREL_PORT=1\n"), ("\\\\data\\chats\\1.json", "shipped chat\n"),
                ("data\\models\\index.json", "shipped index\n"), ("README.md", "readme\n")],
    "names-1": [("\u212Aelvin.txt", "kelvin sign\n"), ("\u1E9E.txt", "capital sharp s\n"),
                ("plugins\\p.py", "p\n"), ("tools\\t.txt", "t\n")],
    "names-2": [("Kelvin.txt", "latin k\n"), ("\u00DF.txt", "small sharp s\n"),
                ("plugins", "now a file\n"), ("tools", "now a file\n")],
}


def main():
    out, app = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    for name, entries in PAYLOADS.items():
        with zipfile.ZipFile(os.path.join(out, name + ".zip"), "w", zipfile.ZIP_DEFLATED) as z:
            z.write(app, "Vantrel.exe")
            for entry, text in entries:
                z.writestr(entry, text)


if __name__ == "__main__":
    main()
