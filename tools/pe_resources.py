#!/usr/bin/env python3
"""Reads resources out of a built Windows executable, without Windows: the
manifest, the version block and the embedded payload, as the build put them.

    pe_resources.py SETUP.exe version     prints the version block (numbers and texts)
    pe_resources.py SETUP.exe manifest    prints the application manifest

The file is mapped, not read, so a setup with a large payload costs no memory.
"""
import mmap
import struct
import sys

RT_VERSION = 16
RT_MANIFEST = 24
RT_RCDATA = 10


def pe_headers(data, path):
    """(number of sections, offset of the optional header, its size) of a PE
    image in data; ValueError when data is none."""
    if data[:2] != b"MZ":
        raise ValueError(f"{path}: not a Windows executable")
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError(f"{path}: not a Windows executable")
    sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    return sections, pe + 24, optional_size


class PeResources:
    def __init__(self, path):
        self._file = open(path, "rb")
        self._data = mmap.mmap(self._file.fileno(), 0, access=mmap.ACCESS_READ)
        d = self._data
        sections, optional, optional_size = pe_headers(d, path)
        magic = struct.unpack_from("<H", d, optional)[0]
        directories = optional + (112 if magic == 0x20B else 96)
        self._root_rva = struct.unpack_from("<I", d, directories + 2 * 8)[0]
        self._sections = []
        for i in range(sections):
            at = optional + optional_size + 40 * i
            vsize, rva, raw_size, raw = struct.unpack_from("<IIII", d, at + 8)
            self._sections.append((rva, max(vsize, raw_size), raw))
        self._root = self._offset(self._root_rva)

    def _offset(self, rva):
        for start, size, raw in self._sections:
            if start <= rva < start + size:
                return raw + rva - start
        raise ValueError(f"address {rva:#x} lies in no section")

    def _entries(self, table):
        named, numbered = struct.unpack_from("<12xHH", self._data, table)
        for i in range(named + numbered):
            name, target = struct.unpack_from("<II", self._data, table + 16 + 8 * i)
            if name & 0x80000000:
                at = self._root + (name & 0x7FFFFFFF)
                length = struct.unpack_from("<H", self._data, at)[0]
                name = self._data[at + 2:at + 2 + 2 * length].decode("utf-16-le")
            yield name, target

    def resource(self, rtype, name):
        """The bytes of the first language of resource (rtype, name); None when missing."""
        for t, names in self._entries(self._root):
            if t != rtype:
                continue
            for n, languages in self._entries(self._root + (names & 0x7FFFFFFF)):
                if n != name:
                    continue
                for _, leaf in self._entries(self._root + (languages & 0x7FFFFFFF)):
                    rva, size = struct.unpack_from("<II", self._data, self._root + leaf)
                    at = self._offset(rva)
                    return self._data[at:at + size]
        return None


def _blocks(data, at, end):
    """The children of a version-block node: (key, value bytes, children range)."""
    while at + 6 <= end:
        length, value_length, kind = struct.unpack_from("<HHH", data, at)
        if length == 0:
            break
        key_end = at + 6
        while data[key_end:key_end + 2] != b"\0\0":
            key_end += 2
        key = data[at + 6:key_end].decode("utf-16-le")
        value = (key_end + 2 + 3) & ~3
        value_bytes = value_length * 2 if kind == 1 else value_length
        children = (value + value_bytes + 3) & ~3
        yield key, data[value:value + value_bytes], (children, at + length)
        at = (at + length + 3) & ~3


def version_block(data):
    """{"FileVersion#": "1.0.0.0", "ProductVersion#": ..., and every text value}."""
    (root_key, fixed, (start, end)), = _blocks(data, 0, len(data))
    signature, _, fms, fls, pms, pls = struct.unpack_from("<6I", fixed)
    if signature != 0xFEEF04BD:
        raise ValueError("version block without its fixed part")
    four = lambda ms, ls: f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"  # noqa: E731
    out = {"FileVersion#": four(fms, fls), "ProductVersion#": four(pms, pls)}
    for key, _, (s, e) in _blocks(data, start, end):
        if key != "StringFileInfo":
            continue
        for _, _, (ts, te) in _blocks(data, s, e):
            for name, value, _ in _blocks(data, ts, te):
                out[name] = value.decode("utf-16-le").rstrip("\0")
    return out


def main():
    path, what = sys.argv[1], sys.argv[2]
    res = PeResources(path)
    if what == "version":
        for key, value in version_block(res.resource(RT_VERSION, 1)).items():
            print(f"{key}={value}")
    elif what == "manifest":
        sys.stdout.write(bytes(res.resource(RT_MANIFEST, 1)).decode("utf-8"))
    else:
        sys.exit(f"unknown request: {what}")


if __name__ == "__main__":
    main()
