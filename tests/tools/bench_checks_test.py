#!/usr/bin/env python3
"""The benchmark's view of a finished uninstall, and the NSIS release's list of
files to delete: a run that stops the clock early, or an NSIS update that does
less than this setup's, would give figures that flatter one side."""
import os
import subprocess
import sys
import tempfile
import unittest
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
BENCH = os.path.join(HERE, "..", "..", "bench")
sys.path.insert(0, BENCH)
from checks import Layout, removal_done  # noqa: E402


def make_files(folder, names):
    for name in names:
        path = os.path.join(folder, *name.split("/"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write("x")


class RemovalDone(unittest.TestCase):
    def test_only_the_users_files_may_stay(self):
        cases = [
            ([], True),
            (["config/settings.env", "Config/Custom_Models.json", "data/chats/1.json", "runtime/py/python.exe"],
             True),
            (["config/settings.env", "uninstall.exe"], False),
            (["config/other.json"], False),
            (["database/x"], False),  # a name that only begins like data/
        ]
        for names, done in cases:
            with self.subTest(names=names), tempfile.TemporaryDirectory() as root:
                out = os.path.join(root, "out")
                make_files(out, names)
                os.makedirs(out, exist_ok=True)
                self.assertEqual(removal_done(Layout(root, out, "C:\\out")), done)

    def test_a_folder_that_is_gone_is_done(self):
        with tempfile.TemporaryDirectory() as root:
            self.assertTrue(removal_done(Layout(root, os.path.join(root, "out"), "C:\\out")))


class DroppedFiles(unittest.TestCase):
    def test_delete_lines_name_exactly_what_the_new_release_no_longer_ships(self):
        with tempfile.TemporaryDirectory() as root:
            zips = [os.path.join(root, f"r{n}.zip") for n in (1, 2)]
            for path, names in zip(zips, (["Vantrel.exe", "lib/a.dat", "lib/B.dat", "old/gone.dat", "lib/"],
                                          ["Vantrel.exe", "lib/b.dat", "lib/new.dat"])):
                with zipfile.ZipFile(path, "w") as z:
                    for name in names:
                        z.writestr(name, "x")
            out = os.path.join(root, "dropped.nsh")
            subprocess.run([sys.executable, os.path.join(BENCH, "nsis", "dropped_files.py"), *zips, out], check=True)
            with open(out) as f:
                self.assertEqual(f.read().splitlines(),
                                 ['  Delete "$INSTDIR\\lib\\a.dat"', '  Delete "$INSTDIR\\old\\gone.dat"'])


if __name__ == "__main__":
    unittest.main()
