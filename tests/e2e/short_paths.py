#!/usr/bin/env python3
"""short_paths.py TRACE EXE FOLDER

Reads a Wine trace of one run of EXE taken with WINEDEBUG=+file,+relay and the
relay narrowed to kernel32, and prints every path inside FOLDER that one of the
program's own file calls names in the ordinary (short) form, one line each.
The last line counts the paths inside FOLDER that they name in the
extended-length form, so that a trace that caught nothing shows.

The program's own calls are the relayed kernel32 calls whose return address
lies in its image, together with the file-channel lines that Wine traces on
the same thread while such a call runs (for example the target of a rename
through a handle, which the relay line does not show). Everything else is the
system's own work and is left out: the loader mapping the executable, and the
shell's link object looking up the shortcut's target (its SetPath and Save run
in shell32, which the program reaches through COM, not through kernel32)."""
import re
import struct
import sys

LINE = re.compile(r'^([0-9a-f]+):(.*)$')
TEXT = re.compile(r'L"((?:[^"\\]|\\.)*)"')
EXTENDED = ('\\\\?\\', '\\??\\')  # \\?\C:\... as passed, \??\C:\... as NT names


def image_size(exe):
    with open(exe, 'rb') as f:
        header = f.read(4096)
    pe = struct.unpack_from('<I', header, 0x3C)[0]
    return struct.unpack_from('<I', header, pe + 24 + 56)[0]  # SizeOfImage of the optional header


def own_lines(trace, size):
    base = None
    calls = {}  # per thread: for each relayed call running, whether the program made it
    with open(trace, encoding='utf-8', errors='replace') as lines:
        for line in lines:
            m = LINE.match(line.rstrip('\n'))
            if not m:
                continue
            thread, rest = m.groups()
            if base is None and rest.startswith('Call TLS callback ('):
                base = int(re.search(r'module=([0-9A-Fa-f]+)', rest).group(1), 16)
            running = calls.setdefault(thread, [])
            if rest.startswith('Call KERNEL32.'):
                ret = int(re.search(r'ret=([0-9a-f]+)$', rest).group(1), 16)
                running.append(base is not None and base <= ret < base + size)
                if running[-1]:
                    yield rest
            elif rest.startswith('Ret  KERNEL32.'):
                if running:
                    running.pop()
            elif any(running) and re.match(r'(trace|warn|err|fixme):file:', rest):
                yield rest


def main(trace, exe, folder):
    inside = folder.rstrip('\\').lower() + '\\'
    extended = 0
    for line in own_lines(trace, image_size(exe)):
        for text in TEXT.findall(line):
            path = re.sub(r'\\(.)', r'\1', text).replace('/', '\\')
            if path.lower().startswith(inside):
                print('short form:', line[:300])
            elif path.startswith(EXTENDED) and path[4:].lower().startswith(inside):
                extended += 1
    print('extended-length paths inside the folder:', extended)


if __name__ == '__main__':
    main(*sys.argv[1:])
