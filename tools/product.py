"""The product constants, read from the one place the program takes them from."""
import functools
import os
import re

HEADER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "install", "rules", "product.h")


def constants(header=HEADER):
    """{"kDisplayName": "Vantrel", "kPublisher": "Kestrune", ...} from product.h."""
    with open(header, encoding="utf-8") as f:
        text = f.read()
    found = re.findall(r'inline constexpr const char\* (k\w+) = "((?:[^"\\]|\\.)*)";', text)
    return {name: value.replace("\\\\", "\\") for name, value in found}


@functools.lru_cache(maxsize=None)
def user_owned(header=HEADER):
    """The user-owned relative paths (lower case, "/" at the end for a folder) from product.h."""
    with open(header, encoding="utf-8") as f:
        text = f.read()
    listed = re.search(r"kUserOwned = \{([^}]*)\}", text).group(1)
    return tuple(re.findall(r'"([^"]*)"', listed))


def is_user_owned(relative):
    """The install's rule: a user-owned file, or anything inside a user-owned folder."""
    name = relative.replace("\\", "/").lower()
    return any(name == owned or (owned.endswith("/") and name.startswith(owned)) for owned in user_owned())
