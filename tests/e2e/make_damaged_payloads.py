#!/usr/bin/env python3
"""Damaged copies of a payload archive, for the setup's failure paths.

Usage: make_damaged_payloads.py GOOD.zip OUTDIR
Writes truncated.zip, bad-directory.zip, bad-crc.zip, wrong-size.zip,
unknown-method.zip, encrypted.zip, zip64-size.zip and zip64-offset.zip; the
entry-level damage is done to README.md in both its local header and its
central record, so any reader sees it (the ZIP64 fields live in the central
record only).
"""
import os
import struct
import sys

TARGET = b"README.md"


def records(data):
    """Offsets of (local header, central record) of TARGET."""
    end = data.rfind(b"PK\x05\x06")
    count, size, offset = struct.unpack_from("<HII", data, end + 10)
    at = offset
    for _ in range(count):
        name_len, extra_len, comment_len = struct.unpack_from("<HHH", data, at + 28)
        name = data[at + 46 : at + 46 + name_len]
        local = struct.unpack_from("<I", data, at + 42)[0]
        if name == TARGET:
            return local, at
        at += 46 + name_len + extra_len + comment_len
    raise SystemExit("no README.md in the archive")


def patched(data, field_local, field_central, fmt, value):
    local, central = records(data)
    out = bytearray(data)
    struct.pack_into(fmt, out, local + field_local, value)
    struct.pack_into(fmt, out, central + field_central, value)
    return bytes(out)


def with_zip64_fields(data, compressed_size, offset):
    """README.md's central record rewritten with all three ZIP64 fields: its
    32-bit sizes and offset become 0xFFFFFFFF and an extra field holds the
    real size and the given compressed size and offset."""
    local, central = records(data)
    end = data.rfind(b"PK\x05\x06")
    count, dir_size, dir_offset = struct.unpack_from("<HII", data, end + 10)
    name_len, extra_len, comment_len = struct.unpack_from("<HHH", data, central + 28)
    size = struct.unpack_from("<I", data, central + 24)[0]
    extra = struct.pack("<HHQQQ", 0x0001, 24, size, compressed_size, offset)
    record = bytearray(data[central:central + 46 + name_len + extra_len + comment_len])
    struct.pack_into("<II", record, 20, 0xFFFFFFFF, 0xFFFFFFFF)
    struct.pack_into("<I", record, 42, 0xFFFFFFFF)
    struct.pack_into("<H", record, 30, extra_len + len(extra))
    at = 46 + name_len + extra_len
    record[at:at] = extra
    old_len = 46 + name_len + extra_len + comment_len
    out = bytearray(data[:central] + bytes(record) + data[central + old_len:])
    end += len(record) - old_len
    struct.pack_into("<I", out, end + 12, dir_size + len(record) - old_len)
    return bytes(out)


def main():
    good = open(sys.argv[1], "rb").read()
    out = sys.argv[2]
    os.makedirs(out, exist_ok=True)
    local, central = records(good)
    crc = struct.unpack_from("<I", good, central + 16)[0]
    variants = {
        "truncated": good[: len(good) - 40],
        "bad-directory": good[:central] + b"XX" + good[central + 2 :],
        "bad-crc": patched(good, 14, 16, "<I", crc ^ 0xFFFFFFFF),
        "wrong-size": patched(good, 22, 24, "<I", struct.unpack_from("<I", good, central + 24)[0] + 1),
        "unknown-method": patched(good, 8, 10, "<H", 12),
        "encrypted": patched(good, 6, 8, "<H", struct.unpack_from("<H", good, central + 8)[0] | 1),
    }
    variants["zip64-size"] = with_zip64_fields(good, 1 << 62, local)
    variants["zip64-offset"] = with_zip64_fields(good, struct.unpack_from("<I", good, central + 20)[0], 1 << 63)
    for name, data in variants.items():
        with open(os.path.join(out, name + ".zip"), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
