#!/usr/bin/env python3
"""Splits an executable's size by part, from the GNU ld link map written beside it.

   size_by_part.py EXE MAP

Prints "part bytes" lines: the program's own code and data, the C/C++ runtime (the compiler's
and mingw-w64's libraries), the resources, and the rest of the file (headers, import tables,
relocations and the padding that aligns each section)."""
import os
import re
import sys

PARTS = ("program", "runtime", "resources", "headers, imports, relocations, padding")


def part_of(input_file, section):
    if section.startswith(".rsrc") or input_file.endswith(".res"):
        return "resources"
    if section.startswith((".idata", ".reloc")) or input_file == "dll stuff":
        return None  # counted with the rest of the file
    if re.search(r"lib(kernel32|user32|gdi32|comctl32)\.a\(", input_file):
        return None  # import stubs
    if "CMakeFiles/" in input_file or "libkestavo_core.a(" in input_file:
        return "program"
    return "runtime"


def main():
    exe, map_file = sys.argv[1], sys.argv[2]
    sizes = dict.fromkeys(PARTS, 0)
    section = None
    entry = re.compile(r"^ (\S+)?\s+0x[0-9a-f]+\s+0x([0-9a-f]+)\s+(\S.*)$")
    for line in open(map_file, encoding="utf-8", errors="replace"):
        if re.match(r"^ \S+\s*$", line):  # a section name alone; its entry follows
            section = line.split()[0]
            continue
        match = entry.match(line)
        if match:
            section = match.group(1) or section
            name = (section or ".debug").split("$")[0]
            if not name.startswith((".debug", ".bss", ".zdebug", "COMMON")):
                part = part_of(match.group(3).strip(), name)
                if part:
                    sizes[part] += int(match.group(2), 16)
        section = None
    total = os.path.getsize(exe)
    sizes[PARTS[-1]] = total - sum(sizes[p] for p in PARTS[:-1])
    for part in PARTS:
        print(f"{part}\t{sizes[part]}")


if __name__ == "__main__":
    main()
