#!/usr/bin/env python3
"""Runs the suites of a job inside the emulated machine: the guest's side of the 32-bit runs.

Gets the job's list (x86_runs.py made it): each suite's name and driver.py arguments, and the bound
of one suite. Runs each as a driver.py run, as many at a time as the machine has CPUs (a suite
under emulation keeps about one CPU busy). Each lane is a Wine prefix of its own, for a wineserver
(and with it the clipboard and the desktop) of its own: the first lane runs in the prefix booted
into the image, every other in a copy of it, made before any lane starts. A suite that outlives
its bound is stopped and fails with its log. Hands on, under OUT/runs: NAME.log (the suite's
output), NAME.status (its exit code), NAME.seconds and NAME/ (the driver's work folder); and the
screenshots under OUT/screenshots. The console says when each suite starts and ends.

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

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
import wine  # noqa: E402
from vm_image import GUEST_PREFIX  # noqa: E402

# How long a stopped suite's driver is given to end its program and its X screen.
STOP_GRACE_SECONDS = 60
console = threading.Lock()


def say(line: str) -> None:
    with console:
        print(line, flush=True)


def stop(driver: subprocess.Popen, prefix: str) -> None:
    """Ends a suite that outlived its bound: the driver as on Ctrl+C, so that it closes what it
    started, then whatever is left of it and of its Wine."""
    os.killpg(driver.pid, signal.SIGINT)
    try:
        driver.wait(timeout=STOP_GRACE_SECONDS)
    except subprocess.TimeoutExpired:
        os.killpg(driver.pid, signal.SIGKILL)
        driver.wait()
    server = wine.WINES["x86"][1]
    subprocess.run([server, "-k"], env={**os.environ, **wine.environment("x86", prefix)},
                   check=False, timeout=STOP_GRACE_SECONDS)


def run_suite(name: str, args: list[str], prefix: str, out: Path, seconds: float) -> int:
    argv = [sys.executable, "-u", str(HERE / "driver.py"), *args, "--wine-prefix", prefix,
            "--screenshots", str(out / "screenshots"), "--work", str(out / "runs" / name)]
    with (out / "runs" / f"{name}.log").open("w") as log:
        driver = subprocess.Popen(argv, stdout=log, stderr=subprocess.STDOUT,
                                  start_new_session=True)
        try:
            return driver.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            stop(driver, prefix)
            log.write(f"FAIL: the suite did not end within {seconds:.0f} s: stopped\n")
            return 1


def run_lane(lane: int, prefix: str, suites: queue.Queue, out: Path, seconds: float) -> None:
    while True:
        try:
            name, args = suites.get_nowait()
        except queue.Empty:
            return
        say(f"== {name} (lane {lane + 1})")
        began = time.monotonic()
        code = run_suite(name, args, prefix, out, seconds)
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
    lanes = min(os.cpu_count() or 1, suites.qsize())
    prefixes = [GUEST_PREFIX] + [f"{GUEST_PREFIX}-{lane}" for lane in range(1, lanes)]
    for copy in prefixes[1:]:
        subprocess.run(["cp", "-a", GUEST_PREFIX, copy], check=True)
    threads = [threading.Thread(target=run_lane,
                                args=(lane, prefixes[lane], suites, out, job["suite_seconds"]))
               for lane in range(lanes)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    return 0


if __name__ == "__main__":
    raise SystemExit(main())
