#!/usr/bin/env python3
"""Reads the XML reports of a memcheck run of the Linux program (one per process) and fails on
any invalid access, and on any error raised in the program's own code or leak of a block that it
allocated; and when the program's own report (the one of process PID) is missing, cut off or
unreadable: a forked child's complete report shares the program's arguments and proves nothing.
What the toolkit and the system libraries report alone is counted, not failed.
Usage: check_valgrind.py PROGRAM PID REPORT.xml..."""
import collections
import os
import sys
import xml.etree.ElementTree as ElementTree

# Wrong memory use wherever it happens.
ALWAYS_FAIL = {"InvalidRead", "InvalidWrite", "InvalidFree", "MismatchedFree", "InvalidJump",
               "Overlap", "InvalidMemPool", "FishyValue"}
# A block that only a pointer into its middle still reaches is as lost as one that nothing reaches,
# unless the program keeps such pointers on purpose, which this one does not.
OWN_LEAKS = {"Leak_DefinitelyLost", "Leak_IndirectlyLost", "Leak_PossiblyLost"}
# Frames that only carry a call on: the checker's allocator and the C and C++ runtime.
PASS_THROUGH = ("vgpreload_", "libc.so", "libstdc++.so", "libm.so", "ld-linux")


def frames(error):
    stack = error.find("stack")
    return [] if stack is None else stack.findall("frame")


def raised_by(error, program):
    """True when the first frame past the allocator and the runtime is the program's own: the
    error happened in its code, or the leaked block was allocated by it."""
    for frame in frames(error):
        obj = frame.findtext("obj") or ""
        if not os.path.basename(obj).startswith(PASS_THROUGH):
            return os.path.realpath(obj) == program
    return False


def describe(error):
    what = error.find("xwhat")
    text = what.findtext("text") if what is not None else error.findtext("what")
    lines = [f"{error.findtext('kind')}: {text}"]
    for frame in frames(error)[:16]:
        place = frame.findtext("file")
        place = f"{place}:{frame.findtext('line')}" if place else os.path.basename(frame.findtext("obj") or "?")
        lines.append(f"    {frame.findtext('fn') or '??'} ({place})")
    return "\n".join(lines)


def main():
    program, pid, reports = os.path.realpath(sys.argv[1]), sys.argv[2], sys.argv[3:]
    failures, others = [], collections.Counter()
    program_reports = 0
    for report in reports:
        # A process that forks and ends without exec (the D-Bus library's autolaunch) writes a
        # report of its own; a killed one may leave it unfinished. The program's own must be whole.
        try:
            root = ElementTree.parse(report).getroot()
        except ElementTree.ParseError as problem:
            if f".{pid}." in os.path.basename(report):
                failures.append(f"the program's report {report} cannot be read ({problem})")
            else:
                print(f"note: {report}, of another process, is incomplete ({problem})")
            continue
        finished = any(state.text == "FINISHED" for state in root.iter("state"))
        if root.findtext("pid") == pid and finished and \
                os.path.realpath(root.findtext("args/argv/exe") or "") == program:
            program_reports += 1
        for error in root.iter("error"):
            kind = error.findtext("kind")
            own = raised_by(error, program)
            if kind in ALWAYS_FAIL or (own and (kind in OWN_LEAKS or not kind.startswith("Leak_"))):
                failures.append(describe(error))
            else:
                others[kind] += 1
    for failure in failures:
        print("FAIL:", failure)
    if others:
        print("reported inside the toolkit and system libraries only: " +
              ", ".join(f"{count} {kind}" for kind, count in sorted(others.items())))
    if program_reports == 0:
        # Nothing read proves nothing: memcheck did not run the program, or its report was cut off.
        print(f"FAIL: no complete memcheck report of {program} (process {pid}) among "
              f"{len(reports)} file(s)")
        sys.exit(1)
    if failures:
        sys.exit(1)
    print(f"memcheck: no invalid access and no error or leak raised by {os.path.basename(program)}'s own code "
          f"({len(reports)} process report(s))")


main()
