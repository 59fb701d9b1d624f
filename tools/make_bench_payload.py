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

--release N makes the payload a product would ship N - 1 releases later, each
release from the one before it: Vantrel.exe and a tenth of the other files
change (content and size), one in two hundred (at least one) is dropped and as
many new ones are added at the end. The default config/settings.env stays as it
was. Release 1 is the same archive as edition 1. Everything is drawn from seeds
of the kind and the release, so the same arguments always give the same bytes.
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


BULK_FILE = 32 * MIB
SMALL_SIZES = (1024, 16 * 1024)


def bulk_names():
    for i in range(4):
        yield f"models/text-{i}.txt"
        yield f"models/weights-{i}.bin"


def many_names():
    for n in range(20000):
        yield f"lib/p{n // 2000:02d}/m{(n // 100) % 20:02d}/f{n:05d}.dat"


def content(rng, pool, name, size):
    """Half the bulk files are incompressible; everything else is text-like."""
    return rng.randbytes(size) if name.endswith(".bin") else text_bytes(rng, pool, size)


def file_size(rng, kind):
    return BULK_FILE if kind == "bulk" else rng.randint(*SMALL_SIZES)


def data_names(kind):
    return {"bulk": bulk_names, "many": many_names, "empty": lambda: iter(())}[kind]()


def edition_files(kind, edition):
    rng = random.Random(f"{kind}-{edition}")
    pool = line_pool(rng, vocabulary(rng))
    yield "Vantrel.exe", f"stand-in, edition {edition}\n".encode()
    if kind != "empty":
        yield "config/settings.env", f"EDITION={edition}\n".encode()
    for name in data_names(kind):
        yield name, content(rng, pool, name, file_size(rng, kind))


# Files every release keeps: the executable always changes, the default
# settings never do (an update never overwrites the user's copy anyway).
FIXED_NAMES = ("Vantrel.exe", "config/settings.env")


def release_names(kind, release):
    """The file names of a release in archive order, without making any content."""
    if release == 1:
        fixed = FIXED_NAMES[:1] if kind == "empty" else FIXED_NAMES
        return list(fixed) + list(data_names(kind))
    previous = release_names(kind, release - 1)
    changed, dropped, added = release_changes(kind, release, previous)
    return [n for n in previous if n not in dropped] + added


def release_changes(kind, release, previous):
    """Which files of the previous release change, go and come in this one."""
    rng = random.Random(f"{kind}-release-{release}")
    candidates = [n for n in previous if n not in FIXED_NAMES]
    if not candidates:
        return set(), set(), []
    changed = set(rng.sample(candidates, max(1, len(candidates) // 10)))
    rest = [n for n in candidates if n not in changed]
    dropped = set(rng.sample(rest, min(len(rest), max(1, len(candidates) // 200))))
    added = []
    for k in range(len(dropped)):
        # A new file beside an existing one, of the same type.
        folder, _, model = rng.choice(candidates).rpartition("/")
        added.append(f"{folder}/r{release}-{k:04d}-{model}")
    return changed, dropped, added


def release_files(kind, release):
    if release == 1:
        yield from edition_files(kind, 1)
        return
    changed, dropped, added = release_changes(kind, release, release_names(kind, release - 1))
    rng = random.Random(f"{kind}-release-{release}-content")
    pool = line_pool(rng, vocabulary(rng))
    for name, data in release_files(kind, release - 1):
        if name == "Vantrel.exe":
            yield name, f"stand-in, release {release}\n".encode()
        elif name in changed:
            yield name, content(rng, pool, name, file_size(rng, kind))
        elif name not in dropped:
            yield name, data
    for name in added:
        yield name, content(rng, pool, name, file_size(rng, kind))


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
    which = parser.add_mutually_exclusive_group()
    which.add_argument("--edition", type=int, default=1)
    which.add_argument("--release", type=int)
    args = parser.parse_args()
    if args.release is not None and args.release < 1:
        parser.error("--release counts from 1")

    files = release_files(args.kind, args.release) if args.release else edition_files(args.kind, args.edition)
    tmp = args.out + ".tmp"
    with zipfile.ZipFile(tmp, "w") as archive:
        for name, data in files:
            add(archive, name, data)
    os.replace(tmp, args.out)


if __name__ == "__main__":
    main()
