#!/usr/bin/env python3
"""Prints the setup's own weight and, from a GNU ld map of its link, where it goes.

    own_weight.py EXE PAYLOAD [MAP] [--top N]

The own weight is the size of the executable less the size of the payload it
carries (as bench/report.py counts it), against the goal of 260 KiB. With the
map (-DVANTREL_LINK_MAP=FILE when configuring; scripts/weight does it all), the
linked code and data are summed per library (an archive, or an object linked
on its own) and per object, largest first: resources (the payload, icon,
manifest, version block) are not in the map's objects and are left out.
"""
import argparse
import collections
import os
import re
import sys

GOAL = 260 * 1024
# The resources are the payload and the icon; .bss takes no bytes in the file.
SKIPPED_SECTIONS = (".rsrc", ".bss", "/DISCARD/")

# An input section: " .text  0xADDRESS  0xSIZE  FILE", or its name alone on a
# line (a long name) and the rest on the next.
INPUT = re.compile(r"^ (\.\S+|COMMON)(?:\s+0x([0-9a-fA-F]+)\s+0x([0-9a-fA-F]+)\s+(\S.*))?$")
REST = re.compile(r"^\s+0x([0-9a-fA-F]+)\s+0x([0-9a-fA-F]+)\s+(\S.*)$")
OUTPUT = re.compile(r"^(\.\S+|/DISCARD/)(\s|$)")


def library_of(path):
    """libfoo.a for a member libfoo.a(bar.o), else the object's own name."""
    name = path.strip()
    if name.endswith(")") and "(" in name:
        name = name[:name.index("(")]
    return os.path.basename(name)


def object_of(path):
    name = path.strip()
    if name.endswith(")") and "(" in name:
        return f"{os.path.basename(name[:name.index('(')])}({name[name.index('(') + 1:-1]})"
    return os.path.basename(name)


def sections(map_text):
    """(output section, input file, size) for every input section of the memory map."""
    lines = map_text.splitlines()
    try:
        start = next(i for i, line in enumerate(lines) if line.startswith("Linker script and memory map"))
    except StopIteration:
        raise ValueError("not a GNU ld map: no memory map") from None
    output = None
    pending = False
    for line in lines[start + 1:]:
        if m := OUTPUT.match(line):
            output, pending = m.group(1), False
            continue
        if pending:
            pending = False
            if m := REST.match(line):
                yield output, m.group(3), int(m.group(2), 16)
                continue
        if m := INPUT.match(line):
            if m.group(4) is None:
                pending = True  # the address, size and file follow on the next line
            else:
                yield output, m.group(4), int(m.group(3), 16)


def attribute(map_text):
    libraries, objects = collections.Counter(), collections.Counter()
    for output, path, size in sections(map_text):
        if size == 0 or output is None or output in SKIPPED_SECTIONS or output.startswith(".debug"):
            continue
        libraries[library_of(path)] += size
        objects[object_of(path)] += size
    return libraries, objects


def kib(n):
    return f"{n / 1024:.1f} KiB"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("exe")
    parser.add_argument("payload")
    parser.add_argument("map", nargs="?")
    parser.add_argument("--top", type=int, default=25, help="objects to list (default 25)")
    args = parser.parse_args()

    exe, payload = os.path.getsize(args.exe), os.path.getsize(args.payload)
    weight = exe - payload
    side = "under" if weight <= GOAL else "over"
    print(f"own weight: {weight:,} bytes ({kib(weight)}): {os.path.basename(args.exe)} {exe:,} "
          f"less the payload's {payload:,}; {abs(GOAL - weight):,} bytes {side} the goal of {GOAL:,} ({kib(GOAL)})")
    if not args.map:
        return
    with open(args.map, encoding="utf-8", errors="replace") as f:
        try:
            libraries, objects = attribute(f.read())
        except ValueError as err:
            sys.exit(f"own_weight.py: {args.map}: {err}")
    print(f"linked code and data by library, from the map ({kib(sum(libraries.values()))} in all):")
    for name, size in libraries.most_common():
        print(f"  {kib(size):>10}  {name}")
    print(f"the {args.top} largest objects:")
    for name, size in objects.most_common(args.top):
        print(f"  {kib(size):>10}  {name}")


if __name__ == "__main__":
    main()
