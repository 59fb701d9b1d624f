"""What a phase did to the install folder, read from the file system alone: a
snapshot of the folder before and after each timed run (taken outside the
timed span) and, from the two, each file's fate.

A file's stamp is its inode number, size, modification and change times. The
change time is what makes "left alone" trustworthy: a program may write a file
with the bytes it already had and put its modification time back (NSIS does,
for every file it carries), and only the change time, which no program can
set, shows that it was touched.
"""
import os
from collections import namedtuple

Stamp = namedtuple("Stamp", "inode size mtime_ns ctime_ns")

# The fates, in the order the benchmark prints them.
NEW = "new"                # no file stood there before: created under its name, or renamed there
REPLACED = "replaced"      # another file (another inode) now stands under the name: renamed over it
IN_PLACE = "in place"      # the same inode, written to (or its time or attributes set)
LEFT_ALONE = "left alone"  # the same inode, not touched at all
REMOVED = "removed"        # there before, not after
FATES = (NEW, REPLACED, IN_PLACE, LEFT_ALONE, REMOVED)


def snapshot(folder):
    """{relative name with "/" separators: Stamp} of every file under folder
    (links are not followed); {} when the folder does not exist. A file that
    disappears while it is listed is left out."""
    found = {}

    def walk(path, prefix):
        try:
            listing = os.scandir(path)
        except (FileNotFoundError, NotADirectoryError):
            return
        with listing:
            for entry in listing:
                name = prefix + entry.name
                try:
                    if entry.is_dir(follow_symlinks=False):
                        walk(entry.path, name + "/")
                        continue
                    st = entry.stat(follow_symlinks=False)
                except FileNotFoundError:
                    continue
                found[name] = Stamp(st.st_ino, st.st_size, st.st_mtime_ns, st.st_ctime_ns)

    walk(folder, "")
    return found


def fate(old, new):
    """The fate of one name from its stamps before and after (None: absent)."""
    if old is None:
        return NEW
    if new is None:
        return REMOVED
    if old.inode != new.inode:
        return REPLACED
    return LEFT_ALONE if old == new else IN_PLACE


def count(before, after):
    """{fate: number of files} from two snapshots of the same folder."""
    counts = dict.fromkeys(FATES, 0)
    for name in after.keys() | before.keys():
        counts[fate(before.get(name), after.get(name))] += 1
    return counts


def remaining(counts):
    """How many files the folder holds after the phase."""
    return counts[NEW] + counts[REPLACED] + counts[IN_PLACE] + counts[LEFT_ALONE]


def describe(counts):
    """The fates that occurred, as text: "new 100, replaced 2001, left alone 17901"."""
    return ", ".join(f"{fate} {counts[fate]}" for fate in FATES if counts[fate]) or "no files"
