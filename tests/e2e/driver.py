#!/usr/bin/env python3
"""Drives a built Kestavo program in a real window on a virtual X screen with real input events,
and checks what a user sees.

  driver.py --program linux|windows --suite end-to-end|locale|soak|memcheck|strace [options]

One set of checks (checks_*.py, soak.py, tool_runs.py, as suites.py lists them) is written against
the main window as a teacher sees it (main_window.py), over a back end per way of running the
program (linux_program.py, windows_program.py on backend.py), each read back as a screen reader
reads it by its own helper (read_back_protocol.md). The X session is x_session.py; every bound is
drawn from one factor (timing.py): --time-scale or KESTAVO_E2E_TIME_SCALE. A failed run shows its
evidence (evidence.py), whatever ended it.

The Windows program runs under the Wine of the machine the driver runs on (wine.py): the host's
64-bit Wine for an x64 build; for the 32-bit one, the emulated machine's Wine (vm/).
"""
import argparse
import contextlib
import os
import shutil
import signal
import sys
import tempfile
import time
import traceback
from pathlib import Path

import lane_session
import sway_session
import timing
import wayland_session
import x_session
from evidence import show_evidence, show_moment
from failures import Report, SuiteStopped
from linux_program import LinuxProgram
from main_window import MainWindow
from suites import SUITES
from windows_program import WindowsProgram, start_wine


def start_session(options, processes, work):
    """The desktop the program runs on: (the desktop, the buses a Wayland session started with
    it, or None)."""
    if options.session == "gnome-wayland":
        return wayland_session.start(processes, work)
    if options.session == "sway":
        return sway_session.start(processes, work)
    if options.lane:
        os.environ["DISPLAY"] = lane_session.display_of(options.lane)
    else:
        x_session.start_screen(processes, work, options.program)
    return x_session.XDesktop(), None


def open_backend(options, work, processes, stack, started, desktop, buses=None):
    """The back end for --program, with whatever it needs running."""
    if options.program == "linux":
        # In every suite: the program is read through its accessibility tree.
        buses = buses or x_session.start_accessibility_bus(processes, work)
        backend = LinuxProgram(options, work, processes, buses, desktop)
    else:
        wine = start_wine(options, work, stack, started)
        backend = WindowsProgram(options, work, processes, wine)
    # Before Wine stops: the Win32 helper runs in its Wine.
    stack.callback(backend.close)
    return backend


def time_scale(text):
    try:
        return timing.parse_scale(text)
    except ValueError as error:
        raise argparse.ArgumentTypeError(str(error)) from None


def parse_options():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", choices=("linux", "windows"), required=True)
    parser.add_argument("--suite", choices=tuple(SUITES), required=True)
    parser.add_argument("--session", choices=("x", "gnome-wayland", "sway"), default="x",
                        help="Xvfb with openbox, GNOME's compositor with XWayland, or sway with no "
                        "X server (the last two Linux only)")
    parser.add_argument("--exe", required=True, help="the program to drive")
    parser.add_argument("--layout", required=True, help="kestavo_window_layout of the same build")
    parser.add_argument("--screenshots", required=True)
    parser.add_argument("--work", help="a folder kept for the run's logs (default: a temporary one)")
    parser.add_argument("--helper", help="driver.exe (Windows)")
    parser.add_argument("--front-end-test", help="the in-process front end test (Windows)")
    parser.add_argument("--lang", default="zh_CN.UTF-8", help="locale of the Windows run")
    parser.add_argument("--wine-prefix", help="a Wine prefix kept for later runs (default: a fresh one)")
    parser.add_argument("--lane", help="the X screen and Wine session of a lane (lane_session.py), "
                        "used and left running (Windows)")
    parser.add_argument("--zip", help="drive kestavo.exe from this zip, after comparing it with --exe")
    parser.add_argument("--draws", type=int, default=int(os.environ.get("KESTAVO_SOAK_DRAWS", 300)))
    parser.add_argument("--bad-input", type=int, default=0, metavar="BYTES",
                        help="paste a text of that many bytes into every edit box first")
    parser.add_argument("--time-scale", type=time_scale, default=timing.user_scale(),
                        help="multiplies every wait's bound (default: KESTAVO_E2E_TIME_SCALE or 1)")
    parser.add_argument("--deadline", type=int, metavar="SECONDS",
                        help="the run stops itself after that long, time scale included, and shows "
                        "its evidence (CTest gives one a little below its own TIMEOUT)")
    options = parser.parse_args()
    timing.set_user_scale(options.time_scale)
    # For the programs the run starts that bound waits of their own (the front end's test).
    os.environ["KESTAVO_E2E_TIME_SCALE"] = str(options.time_scale)
    options.exe = str(Path(options.exe).resolve())
    Path(options.screenshots).mkdir(parents=True, exist_ok=True)
    return options


def stop_on_terminate(signum, frame):
    """A run ended from outside (its bound in the emulated machine ran out) shows its evidence too."""
    raise KeyboardInterrupt(f"signal {signum}")


def stop_at_deadline(signum, frame):
    """The run's own deadline, before anything outside ends it without a word (CTest ends a test
    past its TIMEOUT with SIGKILL): whatever it was waiting for, it stops and shows its evidence."""
    raise SuiteStopped("the run's deadline passed; it stops here")


def main():
    options = parse_options()
    if options.session in ("gnome-wayland", "sway") and os.geteuid() == 0:
        return wayland_session.as_session_user(
            sys.argv, [options.screenshots] + ([options.work] if options.work else []),
            options.deadline)
    signal.signal(signal.SIGTERM, stop_on_terminate)
    if options.deadline:
        signal.signal(signal.SIGALRM, stop_at_deadline)
        signal.alarm(options.deadline)
        timing.set_deadline(options.deadline)
    report = Report()
    started = time.monotonic()
    kept = options.work is not None
    with contextlib.ExitStack() as stack:
        if kept:
            work = Path(options.work).resolve()
            shutil.rmtree(work, ignore_errors=True)
            work.mkdir(parents=True, exist_ok=True)  # one given to a session's user stays
        else:
            work = Path(stack.enter_context(tempfile.TemporaryDirectory(prefix="kestavo-e2e-")))
        options.work = str(work)
        processes = x_session.Processes()
        stack.callback(processes.close)
        backend = None
        try:
            desktop, buses = start_session(options, processes, work)
            backend = open_backend(options, work, processes, stack, started, desktop, buses)
            report.witness = lambda: show_moment(backend, work, kept)
            SUITES[options.suite](MainWindow(backend), report, options, processes)
        except SuiteStopped as stop:
            report.failed(str(stop))
        except BaseException as error:  # noqa: BLE001  (whatever ended it, the run shows why)
            report.failed(f"the run ended on {type(error).__name__}: {error}\n{traceback.format_exc()}")
        signal.alarm(0)  # the evidence is shown whole, past the deadline too
        if options.deadline:
            report.check(not timing.misfits(), f"every wait's bound fits in the run's "
                         f"{options.deadline} s deadline", f"bounds as long as the deadline or "
                         f"longer: {', '.join(timing.misfits())}")
        if report.failures:
            show_evidence(backend, work, kept, options.lane, witnessed=report.witness is not None)
    elapsed = time.monotonic() - started
    if report.failures:
        print(f"{report.failures} check(s) failed ({options.program} {options.suite}, {elapsed:.0f} s)")
        return 1
    print(f"PASS: {options.program} {options.suite} in {elapsed:.0f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
