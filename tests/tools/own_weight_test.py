#!/usr/bin/env python3
"""The own-weight report: the figure against the goal, and the map read as GNU ld writes it."""
import os
import subprocess
import sys
import tempfile
import unittest

TOOL = os.path.join(os.path.dirname(__file__), "..", "..", "tools", "own_weight.py")
LIB = "/usr/lib/gcc/x86_64-w64-mingw32/12-posix"

# A map in the shape ld writes for a PE link: discarded sections first (not
# linked), then the memory map with input sections on one line or, for a long
# name, on two; fills, symbols and script statements in between; resources.
MAP = f"""Archive member included to satisfy reference by file (symbol)

{LIB}/libstdc++.a(tree.o)
                              libvantrel_install.a(x.cpp.obj) (std::_Rb_tree_increment)

Discarded input sections

 .text          0x0000000000000000     0x9000 libvantrel_core.a(unused.cpp.obj)
 .debug_info    0x0000000000000000     0x297e {LIB}/crt2u.o

Memory Configuration

Linker script and memory map

LOAD {LIB}/crt2u.o
                0x0000000140000000                __image_base__ = 0x140000000

.text           0x0000000140001000     0x2000
 *(.text)
 .text          0x0000000140001000      0x400 {LIB}/crt2u.o
                0x00000001400014d0                WinMainCRTStartup
 .text          0x0000000140001400      0x300 libvantrel_core.a(text.cpp.obj)
 .text$_ZN7vantrel6detail17aVeryLongFunctionNameEv
                0x0000000140001700      0x180 libvantrel_core.a(text.cpp.obj)
 *fill*         0x0000000140001800       0x10 
 .text          0x0000000140001810        0x0 libvantrel_core.a(empty.cpp.obj)
 .text          0x0000000140001810      0x200 {LIB}/libstdc++.a(tree.o)
 .text.startup  0x0000000140001a10       0xc0 CMakeFiles/VantrelSetup.dir/src/app/main.cpp.obj

.rdata          0x0000000140003000      0x800
 .rdata         0x0000000140003000      0x600 libvantrel_core.a(case_tables.cpp.obj)
 *(.ctors)
                0x0000000140003600        0x8 LONG 0xffffffffffffffff

.bss            0x0000000140004000     0x3000
 .bss           0x0000000140004000     0x3000 libvantrel_core.a(text.cpp.obj)

.rsrc           0x0000000140005000     0x4000
 .rsrc          0x0000000140005000     0x4000 CMakeFiles/VantrelSetup.dir/generated/payload.rc.res

/DISCARD/
 *(.debug$S)
 .debug_info    0x0000000000000000      0x100 libvantrel_core.a(text.cpp.obj)
"""


class OwnWeight(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.dir.cleanup()

    def file(self, name, content):
        path = os.path.join(self.dir.name, name)
        with open(path, "wb" if isinstance(content, bytes) else "w") as f:
            f.write(content)
        return path

    def run_tool(self, exe_size, payload_size, map_text=None, *extra):
        args = [self.file("VantrelSetup.exe", b"x" * exe_size), self.file("payload.zip", b"z" * payload_size)]
        if map_text is not None:
            args.append(self.file("setup.map", map_text))
        return subprocess.run([sys.executable, TOOL, *args, *extra], capture_output=True, text=True)

    def test_weight_is_the_executable_less_its_payload_against_260_kib(self):
        for exe, payload, line in [
            (318464, 142, "own weight: 318,322 bytes (310.9 KiB): VantrelSetup.exe 318,464 less the payload's 142; "
                          "52,082 bytes over the goal of 266,240 (260.0 KiB)"),
            (264704, 142, "own weight: 264,562 bytes (258.4 KiB): VantrelSetup.exe 264,704 less the payload's 142; "
                          "1,678 bytes under the goal of 266,240 (260.0 KiB)"),
            (266340, 100, "own weight: 266,240 bytes (260.0 KiB): VantrelSetup.exe 266,340 less the payload's 100; "
                          "0 bytes under the goal of 266,240 (260.0 KiB)"),
        ]:
            with self.subTest(exe=exe, payload=payload):
                result = self.run_tool(exe, payload)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout.splitlines(), [line])

    def test_map_counts_linked_sections_only_per_library_and_object(self):
        result = self.run_tool(100, 10, MAP, "--top", "3")
        self.assertEqual(result.returncode, 0, result.stderr)
        # Linked: crt2u 0x400; text.cpp 0x300 + 0x180 (the name on a line of its
        # own); tree.o 0x200; main.cpp 0xc0; the case tables 0x600. Not
        # counted: the discarded and /DISCARD/ sections, fills, the script's
        # LONG, empty sections and the resources.
        self.assertEqual(result.stdout.splitlines()[1:], [
            "linked code and data by library, from the map (4.3 KiB in all):",
            "     2.6 KiB  libvantrel_core.a",
            "     1.0 KiB  crt2u.o",
            "     0.5 KiB  libstdc++.a",
            "     0.2 KiB  main.cpp.obj",
            "the 3 largest objects:",
            "     1.5 KiB  libvantrel_core.a(case_tables.cpp.obj)",
            "     1.1 KiB  libvantrel_core.a(text.cpp.obj)",
            "     1.0 KiB  crt2u.o",
        ])

    def test_a_file_that_is_not_a_map_is_refused_with_one_line(self):
        result = self.run_tool(100, 10, "Archive member included\n")
        self.assertEqual(result.returncode, 1)
        self.assertEqual(len(result.stderr.strip().splitlines()), 1, result.stderr)
        self.assertIn("not a GNU ld map", result.stderr)


if __name__ == "__main__":
    unittest.main()
