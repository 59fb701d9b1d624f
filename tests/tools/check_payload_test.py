#!/usr/bin/env python3
"""The build's payload checks: the archive check and the folder packer's name rules."""
import calendar
import os
import struct
import subprocess
import sys
import tempfile
import unittest
import zipfile

TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools")
sys.path.insert(0, TOOLS)
import pack_payload  # noqa: E402


def make_zip(path, names):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name in names:
            z.writestr(name, "x" * 100)


def share_one_stream(path, copies):
    """Rewrites an archive of one entry so that COPIES central records point at its data."""
    data = open(path, "rb").read()
    end = data.rfind(b"PK\x05\x06")
    dir_size, dir_offset = struct.unpack_from("<II", data, end + 12)
    record = data[dir_offset:dir_offset + dir_size]
    records = b"".join(record for _ in range(copies))
    tail = bytearray(data[end:])
    struct.pack_into("<HHII", tail, 8, copies, copies, len(records), dir_offset)
    with open(path, "wb") as f:
        f.write(data[:dir_offset] + records + bytes(tail))


class CheckPayload(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.zip = os.path.join(self.dir.name, "payload.zip")

    def tearDown(self):
        self.dir.cleanup()

    def check(self):
        return subprocess.run([sys.executable, os.path.join(TOOLS, "check_payload.py"), self.zip],
                              capture_output=True, text=True)

    def assert_refused(self, words):
        result = self.check()
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertEqual(len(result.stderr.strip().splitlines()), 1, result.stderr)
        self.assertIn(words, result.stderr)
        self.assertFalse(os.path.exists(self.zip), "a refused payload must not stay for the next build")

    def test_archives_that_make_an_installation_pass(self):
        for names in (["Vantrel.exe", "README.md"], ["\\Vantrel.exe", "config\\x.json"], ["README.md", "vantrel.EXE"]):
            with self.subTest(names=names):
                make_zip(self.zip, names)
                self.assertEqual(self.check().returncode, 0)

    def test_without_a_top_level_vantrel_exe_the_build_stops(self):
        for names in ([], ["README.md"], ["bin/Vantrel.exe"], ["Vantrel.exe/", "Vantrel.exe/x"]):
            with self.subTest(names=names):
                make_zip(self.zip, names)
                self.assert_refused("no Vantrel.exe at its top level")

    def test_entries_sharing_data_stop_the_build(self):
        make_zip(self.zip, ["Vantrel.exe"])
        share_one_stream(self.zip, 10)
        with zipfile.ZipFile(self.zip) as z:
            self.assertEqual(len(z.infolist()), 10, "the crafted archive lists ten entries")
        self.assert_refused("share data")

    def test_a_name_and_the_same_name_plus_new_stop_the_build(self):
        for names, words in ((["Vantrel.exe", "notes\\x.txt.new", "notes\\x.txt"], "'notes\\\\x.txt'"),
                             (["Vantrel.exe", "notes/X.TXT", "NOTES/x.txt.NEW"], "'NOTES/x.txt.NEW'"),
                             (["Vantrel.exe", "Vantrel.exe.new"], "'Vantrel.exe.new'"),
                             (["Vantrel.exe", "x.txt.new/", "x.txt"], "cannot both be installed"),
                             (["Vantrel.exe", "Ёлка.txt", "ёЛКА.TXT.new"], "'ёЛКА.TXT.new'"),
                             # A folder that only an entry's name implies clashes as well.
                             (["Vantrel.exe", "tools", "tools.new\\x.txt"], "'tools.new'"),
                             (["Vantrel.exe", "lib.new/a/b.txt", "LIB/c.txt"], "'LIB"),
                             # Compared in the form the setup writes them to.
                             (["Vantrel.exe", "a//b.txt", "\\\\a\\b.txt.new"], "cannot both be installed")):
            with self.subTest(names=names):
                make_zip(self.zip, names)
                self.assert_refused(words)

    def test_two_entries_for_one_path_on_disk_stop_the_build(self):
        for names, both in ((["Vantrel.exe", "A.txt", "a.txt"], "'A.txt' and 'a.txt'"),
                            (["Vantrel.exe", "d/b.txt", "d\\b.txt"], "'d/b.txt' and 'd\\\\b.txt'"),
                            (["Vantrel.exe", "ΣΑΣ.txt", "σασ.txt"], "'ΣΑΣ.txt' and 'σασ.txt'"),
                            (["Vantrel.exe", "x", "x/y.txt"], "'x' and 'x/y.txt'"),
                            (["vantrel.exe", "VANTREL.EXE"], "'vantrel.exe' and 'VANTREL.EXE'")):
            with self.subTest(names=names):
                make_zip(self.zip, names)
                self.assert_refused(both + " are one path on disk")

    def test_names_that_only_look_alike_pass(self):
        for names in (["Vantrel.exe", "x.txt", "x.txt.new2"], ["Vantrel.exe", "x.txt", "y.txt.new"],
                      ["Vantrel.exe", "a/x.txt", "b/x.txt.new"], ["Vantrel.exe", "x.new"],
                      # Different names on disk, though Unicode folds them together.
                      ["Vantrel.exe", "\u212a.txt", "k.txt.new"], ["Vantrel.exe", "tools/x", "tools.new2/y"],
                      ["Vantrel.exe", "Kelvin.txt", "\u212aelvin.txt"], ["Vantrel.exe", "tools/", "TOOLS/x.py"]):
            with self.subTest(names=names):
                make_zip(self.zip, names)
                self.assertEqual(self.check().returncode, 0, self.check().stderr)

    def test_damaged_archives_are_left_to_the_setup(self):
        make_zip(self.zip, ["Vantrel.exe", "README.md"])
        data = open(self.zip, "rb").read()
        with open(self.zip, "wb") as f:
            f.write(data[:len(data) // 2])
        self.assertEqual(self.check().returncode, 0)


class PackerTimes(unittest.TestCase):
    """Every entry carries the fixed time twice: in the MS-DOS fields and, as
    UTC seconds, in the extended-timestamp field of its central record, which
    the setup prefers (the time it gives the file, the same in every zone)."""

    def test_every_entry_carries_the_fixed_time_as_utc(self):
        with tempfile.TemporaryDirectory() as root:
            folder = os.path.join(root, "payload")
            os.makedirs(os.path.join(folder, "lib"))
            for name in ("Vantrel.exe", "lib/a.dll"):
                with open(os.path.join(folder, name), "w") as f:
                    f.write(name)
            out = os.path.join(root, "payload.zip")
            subprocess.run([sys.executable, os.path.join(TOOLS, "pack_payload.py"), out, folder], check=True)
            with zipfile.ZipFile(out) as archive:
                infos = archive.infolist()
        self.assertEqual(len(infos), 2)
        for info in infos:
            self.assertEqual(info.date_time, (2026, 1, 1, 0, 0, 0))
            field_id, size, flags, seconds = struct.unpack_from("<HHBI", info.extra)
            self.assertEqual((field_id, size, flags), (0x5455, 5, 1))
            self.assertEqual(seconds, calendar.timegm((2026, 1, 1, 0, 0, 0)))


class PackerNames(unittest.TestCase):
    def test_names_windows_reads_as_other_names_are_refused(self):
        for name in ("config/settings.env.", "config/settings.env ", "config./settings.env", "a\nb",
                     "data\0x", "config/CUST~I1C.JSO", "config/CUSTOM~1.JSO", "CONFIG~1/settings.env", "a:b"):
            with self.subTest(name=name):
                self.assertIsNotNone(pack_payload.check_name(name))

    def test_ordinary_names_pass(self):
        for name in ("Vantrel.exe", "config/catalog.json", "openwebui/tools/tool.py", "notes~.txt",
                     "Модели/описание.txt", "long~name-of-a-file.txt"):
            with self.subTest(name=name):
                self.assertIsNone(pack_payload.check_name(name))


if __name__ == "__main__":
    unittest.main()
