#!/usr/bin/env python3
"""The wizard's control ids, read from the one place the program takes them
from (src/wizard/layout.h), printed as shell assignments for the end-to-end
tests: ID_OK=1, ID_CANCEL=2, ID_BROWSE=10, ID_EDIT=11.

    eval "$(python3 tools/wizard_ids.py)"
"""
import os
import re

HEADER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "wizard", "layout.h")


def ids(header=HEADER):
    """{"OK": 1, "CANCEL": 2, ...} from layout.h."""
    with open(header, encoding="utf-8") as f:
        text = f.read()
    found = re.findall(r"inline constexpr int kId(\w+) = (\d+);", text)
    return {re.sub(r"(?<!^)(?=[A-Z])", "_", name).upper(): int(value) for name, value in found}


def main():
    for name, value in ids().items():
        print(f"ID_{name}={value}")


if __name__ == "__main__":
    main()
