#!/usr/bin/env python3
"""The benchmark's count of what a phase did to each file, from snapshots of
the folder before and after: the figure that shows whether a program left an
unchanged file alone must not be fooled by a program that wrote it and put
its time back, nor call a file renamed over the old one "written in place"."""
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "bench"))
from file_counts import count, snapshot  # noqa: E402


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def rewrite_in_place_keeping_time(path):
    """What NSIS does to a file it carries: the same inode, written again
    (here with the very same bytes), its modification time put back."""
    st = os.stat(path)
    with open(path, "r+b") as f:
        data = f.read()
        f.seek(0)
        f.write(data)
    os.utime(path, ns=(st.st_atime_ns, st.st_mtime_ns))


def replace_through_temporary(path, data, keep_time=False):
    """Whole-file replacement: NAME.new written, then renamed over NAME."""
    st = os.stat(path) if keep_time and os.path.exists(path) else None
    write(path + ".new", data)
    if st:
        os.utime(path + ".new", ns=(st.st_atime_ns, st.st_mtime_ns))
    os.replace(path + ".new", path)


def append(path):
    with open(path, "ab") as f:
        f.write(b"+")


def past_the_clock_tick(folder, stamps):
    """Waits until a change made now gets a later change time than any in
    stamps: the file system's clock moves in ticks of a few milliseconds."""
    probe = os.path.join(folder, "probe")
    latest = max(stamp.ctime_ns for stamp in stamps.values())
    while True:
        write(probe, b"")
        if os.stat(probe).st_ctime_ns > latest:
            return


class Counts(unittest.TestCase):
    def test_each_files_fate_from_two_snapshots(self):
        # name, content before (None: absent), what the phase does, fate
        cases = [
            ("untouched.dat", b"same", lambda p: None, "left alone"),
            ("lib/deep/untouched.dat", b"same", lambda p: None, "left alone"),
            ("same-bytes-time-put-back.dat", b"same", rewrite_in_place_keeping_time, "in place"),
            ("grown-in-place.dat", b"old", append, "in place"),
            ("renamed-over-same-size.dat", b"old", lambda p: replace_through_temporary(p, b"new", True), "replaced"),
            ("renamed-over-other-size.dat", b"old", lambda p: replace_through_temporary(p, b"longer"), "replaced"),
            ("dropped.dat", b"old", os.remove, "removed"),
            ("created.dat", None, lambda p: write(p, b"new"), "new"),
            ("lib/added/renamed-into-place.dat", None, lambda p: replace_through_temporary(p, b"new"), "new"),
        ]
        with tempfile.TemporaryDirectory() as root:
            out = os.path.join(root, "out")
            for name, content, _, _ in cases:
                if content is not None:
                    write(os.path.join(out, *name.split("/")), content)
            before = snapshot(out)
            self.assertEqual(set(before), {name for name, content, _, _ in cases if content is not None})
            past_the_clock_tick(root, before)
            for name, _, phase, _ in cases:
                phase(os.path.join(out, *name.split("/")))
            after = snapshot(out)
            counts = count(before, after)
            for name, _, _, fate in cases:
                with self.subTest(name=name):
                    self.assertEqual(count({n: s for n, s in before.items() if n == name},
                                           {n: s for n, s in after.items() if n == name})[fate], 1)
            expected = {}
            for *_, fate in cases:
                expected[fate] = expected.get(fate, 0) + 1
            self.assertEqual({fate: n for fate, n in counts.items() if n}, expected)

    def test_an_absent_folder_has_nothing_and_all_it_had_is_removed(self):
        with tempfile.TemporaryDirectory() as root:
            out = os.path.join(root, "out")
            self.assertEqual(snapshot(out), {})
            write(os.path.join(out, "a", "b.dat"), b"x")
            before = snapshot(out)
            self.assertEqual(list(before), ["a/b.dat"])
            self.assertEqual(count(before, snapshot(os.path.join(root, "gone")))["removed"], 1)


if __name__ == "__main__":
    unittest.main()
