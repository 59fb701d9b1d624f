#!/usr/bin/env python3
"""VANTREL_VERSION at configure time: what cmake/version.cmake accepts, the
numbers it gives the version block and the manifest, and the one line with
which it refuses anything else. Runs the file in CMake's script mode, so no
compiler is configured."""
import os
import subprocess
import sys
import tempfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
DRIVER = """cmake_minimum_required(VERSION 3.25)
set(CMAKE_SOURCE_DIR "{root}")
set(CMAKE_BINARY_DIR "{out}")
include("{root}/cmake/version.cmake")
"""
REFUSAL = "VANTREL_VERSION must be one to four dot-separated numbers of at most 65535"

ACCEPTED = [  # version -> what the version block's numbers become
    ("1.0.0", "1,0,0,0"),
    ("2", "2,0,0,0"),
    ("1.4", "1,4,0,0"),
    ("2.10.3", "2,10,3,0"),
    ("65535.0.65535.7", "65535,0,65535,7"),
    ("007.08", "7,8,0,0"),
    # Long only by its leading zeros: the digits count once they are dropped.
    ("000001.2", "1,2,0,0"),
    ("0000065535", "65535,0,0,0"),
    ("0.00", "0,0,0,0"),
]
REFUSED = ["", "1.2.3.4.5", "65536", "1.65536", "99999999999999999999", "1..2", ".1", "1.", "v1.0", "1.0-beta",
           "1. 0", "1,0", "-1", "0000065536"]


def configure(version, out):
    driver = os.path.join(out, "driver.cmake")
    with open(driver, "w") as f:
        f.write(DRIVER.format(root=os.path.abspath(ROOT), out=out))
    return subprocess.run(["cmake", f"-DVANTREL_VERSION={version}", "-P", driver], capture_output=True, text=True)


def main():
    problems = []
    for version, numbers in ACCEPTED:
        with tempfile.TemporaryDirectory() as out:
            run = configure(version, out)
            if run.returncode != 0:
                problems.append(f"{version!r} refused: {run.stderr.strip()}")
                continue
            header = open(os.path.join(out, "generated", "version.h")).read()
            for line in (f'#define VANTREL_VERSION_TEXT "{version}"', f"#define VANTREL_VERSION_NUMBERS {numbers}"):
                if line not in header:
                    problems.append(f"{version!r}: no {line!r} in version.h")
    for version in REFUSED:
        with tempfile.TemporaryDirectory() as out:
            run = configure(version, out)
            said = [line for line in run.stderr.splitlines() if REFUSAL in line]
            if run.returncode == 0 or len(said) != 1:
                problems.append(f"{version!r} not refused with one line: {run.returncode} {run.stderr.strip()!r}")
            if os.path.exists(os.path.join(out, "generated", "version.h")):
                problems.append(f"{version!r}: version.h written all the same")
    for p in problems:
        print(p)
    print(f"version: {len(ACCEPTED)} accepted, {len(REFUSED)} refused, {len(problems)} problems")
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
