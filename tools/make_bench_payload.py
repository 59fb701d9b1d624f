#!/usr/bin/env python3
"""Deterministic benchmark payloads, written straight into a ZIP.

  bulk  a few large files, about 256 MiB in all: half text-like (compresses
        about 3:1), half incompressible
  many  20,000 files of 1 to 16 KiB, text-like, in nested folders
  empty only the stand-in Vantrel.exe: the smallest payload that makes an
        installation, for each program's fixed cost

The same kind and edition always give the same bytes. A different --edition
changes every file's content but no name, so that one edition can be installed
over another. The archive also carries a default config/settings.env, which an
update must leave alone once the user has one.
"""
import argparse
import os
import random
import zipfile

FIXED_TIME = (2026, 1, 1, 0, 0, 0)
MIB = 1 << 20


def vocabulary(rng):
    letters = "abcdefghijklmnopqrstuvwxyz"
    return ["".join(rng.choice(letters) for _ in range(rng.randint(2, 10))) for _ in range(4000)]


def line_pool(rng, words, count=20000):
    return [(" ".join(rng.choices(words, k=rng.randint(4, 16))) + "\n").encode() for _ in range(count)]


def text_bytes(rng, pool, size):
    out = bytearray()
    while len(out) < size:
        out += b"".join(rng.choices(pool, k=min(4096, size // 48 + 1)))
    return bytes(out[:size])


def bulk_files(rng, pool):
    for i in range(4):
        yield f"models/text-{i}.txt", text_bytes(rng, pool, 32 * MIB)
        yield f"models/weights-{i}.bin", rng.randbytes(32 * MIB)


def many_files(rng, pool):
    for n in range(20000):
        name = f"lib/p{n // 2000:02d}/m{(n // 100) % 20:02d}/f{n:05d}.dat"
        yield name, text_bytes(rng, pool, rng.randint(1024, 16 * 1024))


def add(archive, name, data):
    info = zipfile.ZipInfo(name, date_time=FIXED_TIME)
    info.create_system = 0  # MS-DOS
    info.external_attr = 0x20  # archive bit
    info.compress_type = zipfile.ZIP_DEFLATED
    archive.writestr(info, data, compresslevel=6)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("kind", choices=["bulk", "many", "empty"])
    parser.add_argument("out")
    parser.add_argument("--edition", type=int, default=1)
    args = parser.parse_args()

    rng = random.Random(f"{args.kind}-{args.edition}")
    pool = line_pool(rng, vocabulary(rng))
    tmp = args.out + ".tmp"
    with zipfile.ZipFile(tmp, "w") as archive:
        add(archive, "Vantrel.exe", f"stand-in, edition {args.edition}\n".encode())
        if args.kind != "empty":
            add(archive, "config/settings.env", f"EDITION={args.edition}\n".encode())
            files = bulk_files if args.kind == "bulk" else many_files
            for name, data in files(rng, pool):
                add(archive, name, data)
    os.replace(tmp, args.out)


if __name__ == "__main__":
    main()
