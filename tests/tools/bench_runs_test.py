#!/usr/bin/env python3
"""A phase that does not end costs the benchmark that one run, not the whole
run: it is reported with what it left (files, processes of the prefix), its
processes are ended, the other programs and rounds go on, and the medians
are of the runs that succeeded."""
import contextlib
import io
import os
import sys
import tempfile
import types
import unittest
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "bench"))
import run_bench  # noqa: E402
from checks import Layout  # noqa: E402
from file_counts import FATES  # noqa: E402
from prefix_processes import alive  # noqa: E402
from report import Report  # noqa: E402
from run_bench import PROGRAMS, Removal, Run, timed  # noqa: E402

MARK = "Vantrel-uninstall-"
# A stand-in uninstaller: starts a detached copy of itself whose command line
# carries MARK, as the real ones do, writes the copy's pid and returns at once.
# The copy runs the Python code given as its argument.
STARTER = """
import subprocess, sys
copy = subprocess.Popen([sys.executable, "-c", sys.argv[2], "C:\\\\users\\\\me\\\\Temp\\\\%s1.exe"],
                        start_new_session=True, stdin=subprocess.DEVNULL,
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
open(sys.argv[1], "w").write(str(copy.pid))
""" % MARK
NEVER_ENDS = "import time; time.sleep(600)"
# The same starter as the quiet uninstall now is: it waits for its copy and
# ends only once the removal is done.
WAITING_STARTER = STARTER + "copy.wait()\n"


def make_files(folder, names):
    for name in names:
        path = os.path.join(folder, *name.split("/"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write("x")


class PhaseThatDoesNotEnd(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.TemporaryDirectory()
        self.addCleanup(self.root.cleanup)
        # The processes started here belong to a prefix of their own.
        os.environ["WINEPREFIX"] = os.path.join(self.root.name, "prefix")
        self.out = os.path.join(self.root.name, "out")
        self.layout = Layout(self.root.name, self.out, "C:\\out")
        self.pid_file = os.path.join(self.root.name, "copy.pid")

    def test_what_it_left_is_reported_and_its_processes_are_ended(self):
        removes_all_but_the_users = (
            f"import os; os.remove({os.path.join(self.out, 'uninstall.exe')!r}); "
            f"os.remove({os.path.join(self.out, 'lib', 'a.dat')!r})")
        # the phase, files in the folder, files left, what the failure names (None: the run succeeds)
        cases = [
            ("an installer that never exits", [sys.executable, "-c", NEVER_ENDS], None,
             ["lib/a.dat"], ["has not ended after 1 s", "left in the folder: 1 files (lib/a.dat)", NEVER_ENDS]),
            ("an uninstaller whose copy never ends", [sys.executable, "-c", STARTER, self.pid_file, NEVER_ENDS],
             Removal(MARK, self.layout), ["config/settings.env", "lib/a.dat", "uninstall.exe"],
             ["the removal has not ended after 1 s", "left in the folder: 3 files (config/settings.env, lib/a.dat, "
              "uninstall.exe)", MARK]),
            ("an uninstaller whose copy ends", [sys.executable, "-c", STARTER, self.pid_file,
                                                removes_all_but_the_users],
             Removal(MARK, self.layout), ["config/settings.env", "lib/a.dat", "uninstall.exe"], None),
        ]
        for what, cmd, removal, names, reported in cases:
            with self.subTest(what):
                make_files(self.out, names)
                before = run_bench.snapshot(self.out)
                run, after = timed(cmd, self.out, before, removal=removal, limit=1)
                if reported is None:
                    self.assertTrue(run.ok, run.failure)
                    self.assertEqual((run.counts["removed"], run.counts["left alone"]), (2, 1))
                    continue
                self.assertFalse(run.ok)
                self.assertFalse(run.ended)
                self.assertIsNone(run.seconds)
                for text in reported:
                    self.assertIn(text, run.failure)
                self.assertEqual(sorted(after), names)
                # Every process it started is named and has been ended.
                if removal:
                    with open(self.pid_file) as f:
                        copy = int(f.read())
                    self.assertIn(f"{copy} ", run.failure)
                    self.assertFalse(alive(copy))


class SampledUninstall(unittest.TestCase):
    """The memory of an uninstall is its copy's, which holds the removal:
    sampled while the starter still waits for it, not only after."""

    def test_the_copy_is_sampled_while_its_starter_waits(self):
        with tempfile.TemporaryDirectory() as root:
            os.environ["WINEPREFIX"] = os.path.join(root, "prefix")
            out = os.path.join(root, "out")
            make_files(out, ["uninstall.exe", "lib/a.dat"])
            # 64 MiB touched for half a second, then the removal and the end.
            copy = ("import os, time; held = bytearray(64 << 20); time.sleep(0.5); "
                    f"os.remove({os.path.join(out, 'uninstall.exe')!r}); os.remove({os.path.join(out, 'lib', 'a.dat')!r})")
            cmd = [sys.executable, "-c", WAITING_STARTER, os.path.join(root, "copy.pid"), copy]
            run, _ = timed(cmd, out, run_bench.snapshot(out), sample=True, removal=Removal(MARK, Layout(root, out, "C:\\out")),
                           limit=30)
        self.assertTrue(run.ok, run.failure)
        self.assertGreater(run.peak, 64 << 10, "the copy's 64 MiB, in KiB")


class RoundsGoOn(unittest.TestCase):
    """Three counted rounds in which NSIS zlib's uninstall of many does not
    end in the second: every other run is recorded, the failure is kept, and
    the median is of the two runs that ended."""

    def test_a_failed_run_is_kept_out_of_the_median_and_reported(self):
        seconds = {"VantrelSetup": [1.0, 2.0, 3.0], "NSIS zlib": [5.0, None, 9.0], "NSIS solid lzma": [4.0, 4.0, 4.0]}
        counts = dict.fromkeys(FATES, 0)
        counts.update({"removed": 20, "left alone": 1})

        class FakeBench(run_bench.Bench):
            round_no = -1

            def life(self, program, kind):
                if program == PROGRAMS[0] and kind == "many":
                    self.round_no += 1
                value = 0.5 if kind == "empty" or self.round_no == 0 else seconds[program][self.round_no - 1]
                run = Run(value, counts=counts) if value is not None else Run(failure="never ended", ended=False)
                return {"install": Run(value or 1.0, counts=counts), "update": Run(value or 1.0, counts=counts),
                        "uninstall": run}

            def references(self, kind):
                return {}

            def floor_life(self, kind):
                return {}

        with tempfile.TemporaryDirectory() as root:
            os.environ["WINEPREFIX"] = root
            bench = FakeBench(types.SimpleNamespace(runs=3, work=root, build=root))
            printed = io.StringIO()
            with contextlib.redirect_stdout(printed):
                times = bench.rounds(["many", "empty"])
                report = Report(bench, ["many"], times, {})
                net = report.phase("many", "uninstall")
                report.failures()
        for program in PROGRAMS:
            self.assertEqual(len(times["many"]["uninstall"][program]), 3)
        self.assertEqual([f[:4] for f in bench.failures], [("round 2 of 3", "many", "NSIS zlib", "uninstall")])
        self.assertEqual(net, {"VantrelSetup": 1.5, "NSIS zlib": 6.5, "NSIS solid lzma": 3.5})
        text = printed.getvalue()
        self.assertIn("uninstall failed: never ended", text)  # in the round's own output
        self.assertRegex(text, r"NSIS zlib +7\.000 +6\.500 +4\.500 +8\.500 +20 +1 +5\.00 failed 9\.00")
        self.assertIn("failed runs, left out of the medians: NSIS zlib 1 of 3", text)
        self.assertIn("1 runs failed (0 in the warm-up round)", text)


class Floors(unittest.TestCase):
    """The update and removal floors run in every round beside the programs:
    each later phase prints the setup's net against its floor's net (each
    net of its own empty-payload run) beside the ratio to NSIS zlib, and a
    failed floor run stays out of its median."""

    def test_each_later_phase_is_held_to_its_floor(self):
        counts = dict.fromkeys(FATES, 0)
        floor_seconds = {"update": [3.5, 2.5, 3.0], "uninstall": [2.0, None, 3.5]}

        class FakeBench(run_bench.Bench):
            round_no = -1

            def life(self, program, kind):
                if program == PROGRAMS[0] and kind == "many":
                    self.round_no += 1
                base = {"VantrelSetup": 4.0, "NSIS zlib": 12.0, "NSIS solid lzma": 10.0}[program]
                return {phase: Run(1.0 if kind == "empty" else base, counts=counts) for phase in run_bench.PHASES}

            def references(self, kind):
                return {}

            def floor_life(self, kind):
                got = {}
                for phase, name in (("update", run_bench.UPDATE_FLOOR), ("uninstall", run_bench.REMOVAL_FLOOR)):
                    value = 0.5 if kind == "empty" else floor_seconds[phase][max(self.round_no - 1, 0)]
                    got[phase] = {name: Run(value, counts=counts) if value else Run(failure="floor failed")}
                return got

        with tempfile.TemporaryDirectory() as root:
            os.environ["WINEPREFIX"] = root
            for name in ("many.zip", "many-r2.zip"):
                with zipfile.ZipFile(os.path.join(root, name), "w") as archive:
                    archive.writestr("Vantrel.exe", b"x")
            bench = FakeBench(types.SimpleNamespace(runs=3, work=root, build=root))
            printed = io.StringIO()
            with contextlib.redirect_stdout(printed):
                times = bench.rounds(["many", "empty"])
                report = Report(bench, ["many"], times, {"empty": {}})
                report.sizes = lambda kind: None
                report.fixed_costs()
                report.payload("many")
        text = printed.getvalue()
        self.assertEqual([run.seconds for run in times["many"]["update"][run_bench.UPDATE_FLOOR]], [3.5, 2.5, 3.0])
        # The setup's net 3.0 (4.0 - 1.0) against the update floor's 2.5 (3.0 - 0.5), beside NSIS zlib's 11.0.
        self.assertIn("net VantrelSetup / net of update floor: 1.20 (3.000 s against 2.500 s); "
                      "/ net of NSIS zlib: 0.27", text)
        # The removal floor's failed run is left out: the median of 2.0 and 3.5, net 2.25.
        self.assertIn("net VantrelSetup / net of removal floor: 1.33 (3.000 s against 2.250 s)", text)
        self.assertIn("failed runs, left out of the medians: removal floor 1 of 3", text)
        # The floors' own fixed costs are printed with the programs'.
        self.assertRegex(text, r"update floor +- +0\.500 +-")
        self.assertRegex(text, r"removal floor +- +- +0\.500")


if __name__ == "__main__":
    unittest.main()
