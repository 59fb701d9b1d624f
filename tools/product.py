"""The product constants, read from the one place the program takes them from."""
import os
import re

HEADER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "install", "product.h")


def constants(header=HEADER):
    """{"kDisplayName": "Vantrel", "kPublisher": "Kestrune", ...} from product.h."""
    with open(header, encoding="utf-8") as f:
        text = f.read()
    found = re.findall(r'inline constexpr const char\* (k\w+) = "((?:[^"\\]|\\.)*)";', text)
    return {name: value.replace("\\\\", "\\") for name, value in found}
