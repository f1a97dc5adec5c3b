#!/usr/bin/env python3
"""Reads an `strace -f` log of the Linux program and fails when the program opened a file for
writing, changed the file system, or connected a socket anywhere but to the X display or to one of
the D-Bus addresses given (the session bus, and the accessibility bus that a screen reader reads it
through), or when the log does not show the program connecting to its display at all.
Usage: check_strace.py LOG [BUS_ADDRESS...]"""
import re
import sys

WRITE_FLAGS = re.compile(r"\b(O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|O_APPEND)\b")
CHANGES = {"creat", "mkdir", "mkdirat", "rmdir", "unlink", "unlinkat", "rename", "renameat",
           "renameat2", "link", "linkat", "symlink", "symlinkat", "truncate", "chmod", "fchmodat",
           "chown", "fchownat", "lchown", "utimensat", "mknod", "mknodat"}
OPENS = {"open", "openat", "openat2"}
# Where writing is harmless: a fork child points its standard streams at /dev/null.
HARMLESS = {"/dev/null"}
CALL = re.compile(r"^(\d+)\s+([a-z0-9_]+)\((.*)\)\s+=\s+(-?\d+|\?)")


def allowed_socket_paths(buses):
    # The X server's socket for the display, and each bus's socket by its exact address.
    paths = [re.compile(r'^@?"?/tmp/\.X11-unix/X\d+"?$')]
    for bus in buses:
        for match in re.finditer(r"(?:path|abstract)=([^,;]+)", bus):
            paths.append(re.compile("^@?\"?" + re.escape(match.group(1)) + "\"?$"))
    return paths


def calls(lines):
    """Joins the halves that strace splits when threads interleave."""
    pending = {}
    for line in lines:
        line = line.rstrip("\n")
        pid = line.split(" ", 1)[0]
        if line.endswith("<unfinished ...>"):
            pending[pid] = line[: -len("<unfinished ...>")].rstrip()
            continue
        resumed = re.match(r"^(\d+)\s+<\.\.\. [a-z0-9_]+ resumed>(.*)$", line)
        if resumed and pid in pending:
            line = pending.pop(pid) + resumed.group(2)
        match = CALL.match(line)
        if match:
            yield match.group(2), match.group(3), match.group(4), line


def main():
    sockets = allowed_socket_paths(sys.argv[2:])
    problems, connected, opened_for_writing = [], set(), set()
    display = sockets[0]
    with open(sys.argv[1], encoding="utf-8", errors="replace") as log:
        for name, arguments, result, line in calls(log):
            if result == "?" or result.startswith("-"):
                continue
            if name in OPENS and WRITE_FLAGS.search(arguments):
                path = re.search(r'"([^"]*)"', arguments)
                path = path.group(1) if path else arguments
                if path in HARMLESS:
                    opened_for_writing.add(path)
                else:
                    problems.append("opened for writing: " + line)
            elif name in CHANGES:
                problems.append("changed the file system: " + line)
            elif name == "connect":
                family = re.search(r"sa_family=(\w+)", arguments)
                path = re.search(r"sun_path=(@?\"[^\"]*\")", arguments)
                if family and family.group(1) == "AF_UNIX" and path and any(
                        pattern.match(path.group(1)) for pattern in sockets):
                    connected.add(path.group(1))
                else:
                    problems.append("connected elsewhere: " + line)
            elif name == "socket" and not arguments.startswith("AF_UNIX"):
                problems.append("opened a network socket: " + line)
    # A log without the display's connection is not of the program's run (or strace saw nothing of
    # it): it proves nothing about what the program did.
    if not any(display.match(path) for path in connected):
        problems.append("the program's connection to the X display is not in the log")
    for problem in problems:
        print("FAIL:", problem)
    print("sockets connected: " + (", ".join(sorted(connected)) or "none"))
    if opened_for_writing:
        print("written only: " + ", ".join(sorted(opened_for_writing)))
    if problems:
        sys.exit(1)
    print("no file opened for writing, no socket but the display's and the buses'")


main()
