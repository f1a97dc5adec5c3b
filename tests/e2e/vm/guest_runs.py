#!/usr/bin/env python3
"""Runs the suites of a job inside the emulated machine: the guest's side of the 32-bit runs.

Gets the job's list (x86_runs.py made it): each suite's name and driver.py arguments, the bound of
one suite (the host's, time scale included) and the Wine prefixes booted into the image, one for
each lane, and the bound of the whole machine (the host's). Runs each as a driver.py run (one
folder up, with the modules it imports), as many at a time as the machine has CPUs (a suite under
emulation keeps about one CPU busy). Each lane is a Wine prefix of its own, for a wineserver (and
with it the clipboard and the desktop) of its own. A lane's suites share its X screen and Wine
session (../lane_session.py), ended with the lane. A suite that outlives its bound is stopped, with
the lane's Wine, and fails with its log; so is one still running when the machine's own bound comes
near, and the results are synced to the job's disk before the guest ends. Hands on,
under OUT/runs: NAME.log (the suite's output), NAME.status (its exit code), NAME.seconds and NAME/
(the driver's work folder); and the screenshots under OUT/screenshots. The console says when each
suite starts and ends. Its own waits have bounds from the time factor (../timing.py), which in the
guest is the user's times the emulation's (x86_runs.py sets it).

  guest_runs.py JOB.json OUT
"""

from __future__ import annotations

import json
import os
import queue
import signal
import subprocess
import sys
import threading
import time
from pathlib import Path

E2E = Path(__file__).resolve().parent.parent
# driver.py, wine.py and the time factor are one folder up.
sys.path.insert(1, str(E2E))
import timing  # noqa: E402
import wine  # noqa: E402

# Bounds before the time scale: a stopped suite's driver ending its program and its X screen, as
# on Ctrl+C; its end once killed; its Wine's.
STOP_GRACE_SECONDS = 15
KILLED_SECONDS = 10
WINESERVER_SECONDS = 15
# A lane's X screen with its window manager; writing the results to the job's disk.
LANE_START_SECONDS = 60
SYNC_SECONDS = 30
console = threading.Lock()


def say(line: str) -> None:
    with console:
        print(line, flush=True)


def stop(driver: subprocess.Popen, prefix: str, log) -> None:
    """Ends a suite that outlived its bound: the driver as on Ctrl+C, so that it closes what it
    started, then whatever is left of it and of its Wine. What does not end is said in its log."""
    os.killpg(driver.pid, signal.SIGINT)
    try:
        driver.wait(timeout=timing.bound(STOP_GRACE_SECONDS))
    except subprocess.TimeoutExpired:
        os.killpg(driver.pid, signal.SIGKILL)
        try:
            driver.wait(timeout=timing.bound(KILLED_SECONDS))
        except subprocess.TimeoutExpired:
            log.write(f"the driver did not end within {timing.bound(KILLED_SECONDS):.0f} s of "
                      "being killed\n")
    end_wine(prefix, log)


def end_wine(prefix: str, log) -> None:
    """Ends every Wine process of the prefix; says in `log`, or the console, when it does not."""
    server = wine.WINES["x86"][1]
    wine.forget_fonts(prefix)
    try:
        timing.run([server, "-k"], WINESERVER_SECONDS,
                   env={**os.environ, **wine.environment("x86", prefix)})
    except subprocess.TimeoutExpired:
        line = f"wineserver -k did not end within {timing.bound(WINESERVER_SECONDS):.0f} s"
        if log:
            log.write(line + "\n")
        else:
            say(line)


def run_suite(name: str, args: list[str], prefix: str, lane: Path, out: Path, seconds: float,
              until: float) -> int:
    """Runs one suite for at most `seconds`, and stops it at `until` (time.monotonic()) at the
    latest, when the machine's own end comes nearer."""
    argv = [sys.executable, "-u", str(E2E / "driver.py"), *args, "--wine-prefix", prefix,
            "--lane", str(lane), "--screenshots", str(out / "screenshots"),
            "--work", str(out / "runs" / name)]
    allowed = max(0.0, min(seconds, until - time.monotonic()))
    with (out / "runs" / f"{name}.log").open("w") as log:
        # The machine's console is this script's standard input: no suite's program may read it.
        driver = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=log,
                                  stderr=subprocess.STDOUT, start_new_session=True)
        try:
            return driver.wait(timeout=allowed)
        except subprocess.TimeoutExpired:
            stop(driver, prefix, log)
            why = "its bound" if allowed == seconds else "the machine's own end"
            log.write(f"FAIL: the suite did not end within {allowed:.0f} s ({why}): stopped\n")
            return 1


def open_lane(folder: Path) -> subprocess.Popen:
    """The lane's X screen (lane_session.py), once it names its display."""
    folder.mkdir(parents=True, exist_ok=True)
    with (folder / "session.log").open("w") as log:
        session = subprocess.Popen([sys.executable, "-u", str(E2E / "lane_session.py"), str(folder)],
                                   stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=log,
                                   start_new_session=True)
    ready = [None]
    reader = threading.Thread(target=lambda: ready.__setitem__(0, session.stdout.readline()),
                              daemon=True)
    reader.start()
    reader.join(timeout=timing.bound(LANE_START_SECONDS))
    if ready[0] != b"ready\n":
        os.killpg(session.pid, signal.SIGKILL)
        raise RuntimeError(f"the lane's X screen did not start within "
                           f"{timing.bound(LANE_START_SECONDS):.0f} s: see {folder / 'session.log'}")
    return session


def close_lane(session: subprocess.Popen, prefix: str) -> None:
    """Ends the lane's Wine, then its X screen."""
    end_wine(prefix, None)
    session.stdin.close()
    try:
        session.wait(timeout=timing.bound(STOP_GRACE_SECONDS))
    except subprocess.TimeoutExpired:
        os.killpg(session.pid, signal.SIGKILL)


def run_lane(lane: int, prefix: str, suites: queue.Queue, out: Path, seconds: float,
             until: float) -> None:
    folder = out / "lanes" / str(lane + 1)
    try:
        session = open_lane(folder)
    except RuntimeError as error:
        say(f"FAIL: lane {lane + 1}: {error}")
        return
    try:
        run_suites(lane, prefix, folder, suites, out, seconds, until)
    finally:
        close_lane(session, prefix)


def run_suites(lane: int, prefix: str, folder: Path, suites: queue.Queue, out: Path,
               seconds: float, until: float) -> None:
    while True:
        try:
            name, args = suites.get_nowait()
        except queue.Empty:
            return
        say(f"== {name} (lane {lane + 1})")
        began = time.monotonic()
        code = run_suite(name, args, prefix, folder, out, seconds, until)
        took = time.monotonic() - began
        (out / "runs" / f"{name}.status").write_text(f"{code}\n")
        (out / "runs" / f"{name}.seconds").write_text(f"{took:.0f}\n")
        say(f"== {name}: exit code {code} in {took:.0f} s")


def main() -> int:
    job, out = json.loads(Path(sys.argv[1]).read_text()), Path(sys.argv[2])
    (out / "runs").mkdir(parents=True, exist_ok=True)
    (out / "screenshots").mkdir(exist_ok=True)
    suites: queue.Queue = queue.Queue()
    for name, args in job["suites"]:
        suites.put((name, args))
    count = suites.qsize()
    prefixes = job["prefixes"]
    lanes = min(os.cpu_count() or 1, count, len(prefixes))
    suite_seconds = job["suite_seconds"]
    # A suite stopped takes this long to end with its Wine; the guest's results are on its disk
    # this long after that.
    stopping = timing.bound(STOP_GRACE_SECONDS + KILLED_SECONDS + WINESERVER_SECONDS)
    # The suites still running when the machine's end comes near are stopped, so that their logs
    # and evidence are written and synced before the host kills the machine. Its bound counts from
    # the boot, this machine's uptime.
    until = (time.monotonic() + job["machine_seconds"] - uptime() - stopping
             - timing.bound(LANE_START_SECONDS + SYNC_SECONDS))
    threads = [threading.Thread(target=run_lane, daemon=True,
                                args=(lane, prefixes[lane], suites, out, suite_seconds, until))
               for lane in range(lanes)]
    for thread in threads:
        thread.start()
    # However the suites fall to the lanes, no lane runs longer than all of them stopped at their
    # bounds, nor past the machine's end.
    deadline = min(time.monotonic() + count * (suite_seconds + stopping),
                   until + stopping + timing.bound(LANE_START_SECONDS))
    for thread in threads:
        thread.join(timeout=max(0.0, deadline - time.monotonic()))
    ended = not any(thread.is_alive() for thread in threads)
    if not ended:
        say("FAIL: the lanes did not end in time: stopped before the machine's own end")
    os.sync()
    return 0 if ended else 1


def uptime() -> float:
    """Seconds since this machine booted."""
    return float(Path("/proc/uptime").read_text().split()[0])


if __name__ == "__main__":
    raise SystemExit(main())
