#!/usr/bin/env python3
"""The build-time name rules (tools/names.py) give the answers the setup gives:
both read tests/shared/name_cases.txt."""
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
import names  # noqa: E402

CASES = os.path.join(HERE, "..", "shared", "name_cases.txt")


def decoded(text):
    return text.replace("<NUL>", "\0").replace("<LF>", "\n").replace("<SP>", " ")


def cases(kind):
    with open(CASES, encoding="utf-8") as f:
        for line in f.read().split("\n"):
            if line.startswith(kind + " "):
                yield decoded(line[len(kind) + 1:])


class SharedNameCases(unittest.TestCase):
    def test_the_one_form_of_archive_names(self):
        for case in cases("form"):
            stored, form = case.split(" => ")
            with self.subTest(stored=stored):
                self.assertEqual(names.relative_name(stored), None if form == "refused" else form)

    def test_names_compare_as_the_file_system_compares_them(self):
        for kind, equal in (("same", True), ("apart", False)):
            for case in cases(kind):
                a, b = case.split(" | ")
                with self.subTest(a=a, b=b):
                    self.assertEqual(names.file_name_key(a) == names.file_name_key(b), equal)

    def test_the_users_paths(self):
        for kind, owned in (("owned", True), ("shipped", False)):
            for name in cases(kind):
                with self.subTest(name=name):
                    self.assertEqual(names.is_user_owned(name), owned)

    def test_two_entries_for_one_path_on_disk(self):
        for case in cases("entries"):
            listed, want = case.split(" => ")
            entries = [(stored, stored.endswith("/")) for stored in listed.split(" ; ")]
            with self.subTest(entries=listed):
                clash = names.entry_clash(entries)
                self.assertEqual(" | ".join(clash) if clash else "none", want)


if __name__ == "__main__":
    unittest.main()
