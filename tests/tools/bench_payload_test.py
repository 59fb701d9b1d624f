#!/usr/bin/env python3
"""The benchmark's payload editions and releases: what an update is timed on."""
import functools
import hashlib
import os
import sys
import unittest
from unittest import mock

TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools")
sys.path.insert(0, TOOLS)
import make_bench_payload as payload  # noqa: E402


def small_names():
    # 400 files in the many payload's shape: fast enough to make every byte.
    for n in range(400):
        yield f"lib/p{n // 200:02d}/m{(n // 20) % 10:02d}/f{n:05d}.dat"


@functools.lru_cache(maxsize=None)  # making content is slow; nothing changes it
def files(release=None, edition=1):
    """Name to digest, in archive order: a failure then prints names, not megabytes."""
    made = payload.release_files("many", release) if release else payload.edition_files("many", edition)
    return digests(made)


def digests(made):
    return {name: hashlib.sha256(data).hexdigest()[:16] for name, data in made}


@mock.patch.object(payload, "many_names", small_names)
class Releases(unittest.TestCase):
    def test_the_next_release_changes_a_tenth_drops_and_adds_a_few(self):
        first, second = files(release=1), files(release=2)
        changed = [n for n in second if n in first and first[n] != second[n]]
        dropped = set(first) - set(second)
        added = set(second) - set(first)
        data_files = len(first) - 2
        self.assertEqual(len(changed), data_files // 10 + 1)  # and Vantrel.exe
        self.assertIn("Vantrel.exe", changed)
        self.assertEqual(len(dropped), data_files // 200)
        self.assertEqual(len(added), len(dropped))
        self.assertEqual(second["config/settings.env"], first["config/settings.env"])
        self.assertTrue(all(n.startswith("lib/") and n.endswith(".dat") for n in added), added)

    def test_release_one_is_edition_one_and_releases_chain(self):
        self.assertEqual(files(release=1), files(edition=1))
        third = files(release=3)
        self.assertEqual(list(third), payload.release_names("many", 3))
        self.assertNotEqual(third["Vantrel.exe"], files(release=2)["Vantrel.exe"])

    def test_the_same_arguments_give_the_same_bytes(self):
        self.assertEqual(digests(payload.release_files("many", 2)), files(release=2))

    def test_an_edition_changes_every_content_and_no_name(self):
        first, second = files(edition=1), files(edition=2)
        self.assertEqual(list(first), list(second))
        self.assertTrue(all(first[n] != second[n] for n in first))


class Plans(unittest.TestCase):
    def test_each_kind_gets_changed_dropped_and_added_files_apart(self):
        for kind, counts in (("many", (2000, 100, 100)), ("bulk", (1, 1, 1))):
            with self.subTest(kind=kind):
                names = payload.release_names(kind, 1)
                changed, dropped, added = payload.release_changes(kind, 2, names)
                self.assertEqual((len(changed), len(dropped), len(added)), counts)
                self.assertFalse(changed & dropped)
                self.assertFalse(set(added) & set(names))
                self.assertFalse((changed | dropped) & set(payload.FIXED_NAMES))
        self.assertEqual([n for n, _ in payload.release_files("empty", 2)], ["Vantrel.exe"])


if __name__ == "__main__":
    unittest.main()
