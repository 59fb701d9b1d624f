#!/usr/bin/env python3
"""The build's image-size check, driven by crafted PE headers (no 2 GiB build needed)."""
import os
import struct
import subprocess
import sys
import tempfile
import unittest

TOOL = os.path.join(os.path.dirname(__file__), "..", "..", "tools", "check_image_size.py")
GIB = 1 << 30


def write_pe(path, size_of_image):
    """A PE32+ header as the linker writes it, with only the fields the check reads filled in."""
    pe = 0x80
    data = bytearray(1024)
    data[:2] = b"MZ"
    struct.pack_into("<I", data, 0x3C, pe)
    data[pe:pe + 4] = b"PE\0\0"
    struct.pack_into("<H", data, pe + 24, 0x20B)  # PE32+ magic
    struct.pack_into("<I", data, pe + 24 + 56, size_of_image)
    with open(path, "wb") as f:
        f.write(data)


class CheckImageSize(unittest.TestCase):
    def run_check(self, size_of_image, *extra):
        self.exe = os.path.join(self.dir.name, "VantrelSetup.exe")
        write_pe(self.exe, size_of_image)
        return subprocess.run([sys.executable, TOOL, self.exe, *extra], capture_output=True, text=True)

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.dir.cleanup()

    def test_limit_stops_the_build_with_one_line_and_removes_the_image(self):
        for size in (2 * GIB, 2 * GIB + 4096, 0xFFFFF000):
            with self.subTest(size=size):
                result = self.run_check(size)
                self.assertEqual(result.returncode, 1)
                lines = result.stderr.strip().splitlines()
                self.assertEqual(len(lines), 1, result.stderr)
                self.assertIn(f"({size} bytes)", lines[0])
                self.assertIn(f"({2 * GIB} bytes)", lines[0])
                self.assertIn("smaller payload", lines[0])
                self.assertFalse(os.path.exists(self.exe), "an image Windows cannot load was left to ship")

    def test_between_warning_and_limit_warns_and_keeps_the_image(self):
        for size in (int(1.6 * GIB), 2 * GIB - 4096):
            with self.subTest(size=size):
                result = self.run_check(size)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertTrue(result.stderr.startswith("warning: VantrelSetup.exe: image size"), result.stderr)
                self.assertIn("may not start on some Windows versions", result.stderr)
                self.assertTrue(os.path.exists(self.exe))

    def test_ordinary_sizes_pass_silently(self):
        for size in (0x60000, int(1.6 * GIB) - 4096):
            with self.subTest(size=size):
                result = self.run_check(size)
                self.assertEqual((result.returncode, result.stderr), (0, ""))

    def test_thresholds_can_be_passed_in(self):
        result = self.run_check(0x60000, "--limit", str(0x60000))
        self.assertEqual(result.returncode, 1)

    def test_a_file_that_is_not_an_image_stops_the_build(self):
        exe = os.path.join(self.dir.name, "broken.exe")
        with open(exe, "wb") as f:
            f.write(b"not an executable")
        result = subprocess.run([sys.executable, TOOL, exe], capture_output=True, text=True)
        self.assertEqual(result.returncode, 1)
        self.assertIn("not a PE file", result.stderr)


if __name__ == "__main__":
    unittest.main()
