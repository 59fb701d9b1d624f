"""The setup's name rules for the build-time tools, held to the setup's own by
the shared cases in tests/shared/name_cases.txt (tests/tools/names_test.py and
the host tests read the same file).

- relative_name: an archive name's one form inside the install folder, or None
  when the setup never writes it (src/install/rules/names.cpp, RelativeName::of);
- file_name_key: a name as the file system compares it, each UTF-16 unit
  upper-cased alone through the NT upcase table (src/core/upcase_runs.inc,
  the one table both read);
- is_user_owned: the user's paths, asked in the one form;
- entry_clash: two archive entries that are one path on disk
  (src/install/rules/names.cpp, entryClash).
"""
import functools
import os
import re

import product

UPCASE_RUNS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "core", "upcase_runs.inc")


@functools.lru_cache(maxsize=None)
def _upcase():
    """{unit: upper-cased unit} for every unit the table changes, from its runs."""
    with open(UPCASE_RUNS, encoding="utf-8") as f:
        runs = re.findall(r"\{0x([0-9A-F]{4}), (\d+), (\d+), 0x([0-9A-F]{4})\}", f.read())
    table = {}
    for first, count, step, offset in runs:
        for k in range(int(count)):
            unit = int(first, 16) + k * int(step)
            table[unit] = (unit + int(offset, 16)) & 0xFFFF
    return table


def file_name_key(name):
    """The name as the file system compares it: equal keys, one file."""
    table = _upcase()
    units = name.encode("utf-16-le", "surrogatepass")
    out = bytearray()
    for i in range(0, len(units), 2):
        unit = units[i] | units[i + 1] << 8
        out += table.get(unit, unit).to_bytes(2, "little")
    return out.decode("utf-16-le", "surrogatepass")


def _refused(name):
    if ".." in name or any(ord(c) < 0x20 or ord(c) == 0x7F or c == ":" for c in name):
        return True
    # An element ending in a dot or a space: Windows reads "data." as "data".
    return any(e.endswith((".", " ")) for e in re.split(r"[\\/]", name) if e)


def relative_name(stored):
    """The stored name's one form (backslashes, no leading, doubled or "."
    separators), or None when the setup never writes it."""
    if _refused(stored):
        return None
    elements = [e for e in re.split(r"[\\/]", stored) if e and e != "."]
    return "\\".join(elements) or None


def is_user_owned(relative):
    """Whether the path (in its one form) is the user's: config\\settings.env,
    config\\custom_models.json, data and runtime with everything in them."""
    key = file_name_key(relative)
    for owned in product.user_owned():
        folder = owned.endswith("/")
        owned_key = file_name_key(owned.rstrip("/").replace("/", "\\"))
        if key == owned_key or (folder and key.startswith(owned_key + "\\")):
            return True
    return False


def entry_clash(entries):
    """(first, second) stored names of the first two entries that are one path
    on disk, in archive order: two files whose names have one key, or a file
    and a folder (an entry of its own, or one a file's name implies). Two
    entries for one folder are no clash. entries: (stored name, is_folder)."""
    files, folders = {}, {}
    for stored, is_folder in entries:
        rel = relative_name(stored)
        if rel is None:
            continue
        elements = rel.split("\\")
        for depth in range(1, len(elements) + 1):
            key = file_name_key("\\".join(elements[:depth]))
            if depth == len(elements) and not is_folder:
                other = files.get(key, folders.get(key))
                if other is not None:
                    return other, stored
                files[key] = stored
            else:
                if key in files:
                    return files[key], stored
                folders.setdefault(key, stored)
    return None
