"""The soak under valgrind's memcheck or strace, on the Linux program, with each run's report read
by check_valgrind.py or check_strace.py."""
import os
import sys
from pathlib import Path

import timing
from soak import soak

HERE = Path(__file__).resolve().parent
# How many times longer every wait may take while the tool runs the program.
SLOWER = {"memcheck": 8, "strace": 4}


def tool_runs(window, report, tool):
    """The soak under valgrind's memcheck or strace: draws of every kind, and 16 KiB pasted into
    every edit box (under either tool the 1 MiB paste takes minutes; it has a run of its own).
    Accessibility is on, since the program is read back through it: under memcheck its bridge's
    code runs in the program and is checked with it (what it reports inside the toolkit is counted,
    not failed), and under strace the program connects to the session bus, to ask for the
    accessibility bus, and to the accessibility bus, as it does on a desktop with a screen reader:
    those two exact addresses are allowed beside the display's, and nothing else.
    Catches, under memcheck, a program that reads or writes memory it does not own, or leaks what
    its own code allocated; under strace, one that writes a file, changes the file system, or opens
    a socket anywhere else. Each run must leave a complete report of its own."""
    out = Path(window.work)
    runtime = out / "runtime"
    runtime.mkdir(mode=0o700, parents=True, exist_ok=True)
    os.environ["XDG_RUNTIME_DIR"] = str(runtime)  # as in a desktop session
    print(f"{tool}: the program is read back through {window.read_through}; allowed sockets "
          f"besides the display's: {', '.join(window.buses)}", flush=True)
    for index, (draws, bad_input) in enumerate(((50, 0), (25, 16384))):
        if tool == "memcheck":
            wrapper = ["valgrind", "--tool=memcheck", "--leak-check=full", "--num-callers=40",
                       "--xml=yes", f"--xml-file={out}/memcheck-{index}.%p.xml"]
        else:
            wrapper = ["strace", "-f", "-qq", "-o", f"{out}/strace-{index}.log",
                       "-e", "trace=%file,%network,%process"]
        with timing.slowed_by(SLOWER[tool]):
            soak(window, report, draws, bad_input, wrapper)
            # valgrind runs the program in its own process: the program's report is the one named
            # by that process's id, not one a forked child left.
            pid = window.pid()
        # The tool's log is read at the machine's own pace: its bound is not the tool's.
        if tool == "strace":
            analyse = timing.run([sys.executable, HERE / "check_strace.py",
                                  f"{out}/strace-{index}.log", *window.buses], 120)
            report.check(analyse.returncode == 0,
                         f"strace run {index}: nothing written, no foreign socket")
        else:
            analyse = timing.run([sys.executable, HERE / "check_valgrind.py", window.exe, pid,
                                  *sorted(out.glob(f"memcheck-{index}.*.xml"))], 120)
            report.check(analyse.returncode == 0,
                         f"memcheck run {index}: no invalid access, no leak of the program's own")
