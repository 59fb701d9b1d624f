#!/usr/bin/env python3
"""Moves the resource section of a PE file to a page-aligned file offset.

The payload lives in the resource section. Wine maps a section straight from
the file only when its file offset is a multiple of the page size; otherwise
it reads the whole section into private memory when the program starts, so a
256 MiB payload would cost 256 MiB of memory. Windows maps images either way.
Aligning every section (--file-alignment 4096) would pad each of them; this
pads once, before the resource section, and shifts what follows.

    page_align_resources.py EXE      (rewritten in place; run after linking)
"""
import struct
import sys

from pe_resources import pe_headers

PAGE = 4096
SECTION_HEADER = 40


def align(path):
    with open(path, "rb") as f:
        data = bytearray(f.read())
    try:
        sections, optional, optional_size = pe_headers(data, path)
    except ValueError as e:
        raise SystemExit(str(e)) from None
    table = optional + optional_size
    headers = [table + i * SECTION_HEADER for i in range(sections)]
    rsrc = next((h for h in headers if data[h:h + 8].rstrip(b"\0") == b".rsrc"), None)
    if rsrc is None:
        raise SystemExit(f"{path}: no resource section")
    start = struct.unpack_from("<I", data, rsrc + 20)[0]
    pad = -start % PAGE
    if pad == 0:
        return
    # Nothing may follow the sections in the file (a signature, a symbol table):
    # they would move without their pointers being updated.
    end = max(struct.unpack_from("<II", data, h + 16)[0] + struct.unpack_from("<I", data, h + 20)[0]
              for h in headers)
    if end != len(data):
        raise SystemExit(f"{path}: data after the last section; link with -s and sign afterwards")
    for h in headers:
        raw = struct.unpack_from("<I", data, h + 20)[0]
        if raw >= start:
            struct.pack_into("<I", data, h + 20, raw + pad)
    data[start:start] = bytes(pad)
    with open(path, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    align(sys.argv[1])
