#!/usr/bin/env python3
"""Stops the build when Windows could not start the setup it made.

Windows refuses to load a PE32+ image of 2 GiB or more (the format addresses
image data with 32-bit signed offsets), and loads were seen to fail on some
64-bit Windows versions from about 1.8 GB. Wine loads such images anyway, so
no test run here would notice: the size is read from the PE header instead.

    check_image_size.py EXE [--limit BYTES] [--warn BYTES]

At or above the limit the file is removed (nobody ships it by mistake) and the
build stops with one line; between the warning size and the limit it prints a
warning and the build goes on.
"""
import argparse
import os
import struct
import sys

LIMIT = 2 << 30                    # 2 GiB: Windows' maximum for an image
WARN = int(1.6 * (1 << 30))        # some Windows versions already fail below the maximum
WAY_OUT = ("embed a smaller payload and let the application fetch its large data "
           "itself after installation, as it already does for the models")


def image_size(path):
    """SizeOfImage from the optional header: the bytes Windows maps for the image."""
    with open(path, "rb") as f:
        head = f.read(4096)
    if head[:2] != b"MZ" or len(head) < 0x40:
        raise ValueError("not a PE file")
    pe = struct.unpack_from("<I", head, 0x3C)[0]
    if head[pe:pe + 4] != b"PE\0\0" or len(head) < pe + 24 + 60:
        raise ValueError("not a PE file")
    return struct.unpack_from("<I", head, pe + 24 + 56)[0]


def gib(n):
    return f"{n / (1 << 30):.2f} GiB ({n} bytes)"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("exe")
    parser.add_argument("--limit", type=int, default=LIMIT)
    parser.add_argument("--warn", type=int, default=WARN)
    args = parser.parse_args()
    name = os.path.basename(args.exe)
    try:
        size = image_size(args.exe)
    except (OSError, ValueError) as error:
        sys.exit(f"{name}: cannot read the image size: {error}")
    if size >= args.limit:
        os.remove(args.exe)
        sys.exit(f"{name}: image size {gib(size)} reaches the limit of {gib(args.limit)} "
                 f"that Windows loads; the setup would not start: {WAY_OUT}")
    if size >= args.warn:
        print(f"warning: {name}: image size {gib(size)} is above {gib(args.warn)}; "
              f"the setup may not start on some Windows versions: {WAY_OUT}", file=sys.stderr)


if __name__ == "__main__":
    main()
