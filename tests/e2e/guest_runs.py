#!/usr/bin/env python3
"""Runs the suites of a job inside the emulated machine, as many at a time as it has CPUs. A suite
under emulation keeps about one CPU busy, so the machine's two run two suites side by side.

Each lane is a Wine prefix of its own, for a wineserver (and with it the clipboard and the
desktop) of its own: the first lane runs in the prefix booted into the image, every other in a
copy of it. Each driver.py run starts its own X screen.

  guest_runs.py JOB.json OUT

JOB.json lists [name, driver arguments] in the order the suites are taken; each suite's output
goes to OUT/runs/NAME.log, its exit code to NAME.status and its time to NAME.seconds, and the
console says when each one starts and ends.
"""

from __future__ import annotations

import json
import os
import queue
import subprocess
import sys
import threading
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
from vm_image import GUEST_PREFIX  # noqa: E402

console = threading.Lock()


def say(line: str) -> None:
    with console:
        print(line, flush=True)


def lane_prefix(lane: int) -> str:
    if lane == 0:
        return GUEST_PREFIX
    copy = f"{GUEST_PREFIX}-{lane}"
    subprocess.run(["cp", "-a", GUEST_PREFIX, copy], check=True)
    return copy


def run_lane(lane: int, suites: queue.Queue, out: Path) -> None:
    prefix = None
    while True:
        try:
            name, args = suites.get_nowait()
        except queue.Empty:
            return
        began = time.monotonic()
        code = 1
        with (out / "runs" / f"{name}.log").open("w") as log:
            try:
                prefix = prefix or lane_prefix(lane)
                say(f"== {name} (lane {lane + 1})")
                argv = [sys.executable, "-u", str(HERE / "driver.py"), *args,
                        "--wine-prefix", prefix, "--screenshots", str(out / "screenshots"),
                        "--work", f"/tmp/work/{name}"]
                code = subprocess.run(argv, stdout=log, stderr=subprocess.STDOUT,
                                      check=False).returncode
            except (OSError, subprocess.CalledProcessError) as error:
                log.write(f"FAIL: lane {lane + 1} could not run {name}: {error}\n")
        seconds = time.monotonic() - began
        (out / "runs" / f"{name}.status").write_text(f"{code}\n")
        (out / "runs" / f"{name}.seconds").write_text(f"{seconds:.0f}\n")
        say(f"== {name}: exit code {code} in {seconds:.0f} s")


def main() -> int:
    job, out = Path(sys.argv[1]), Path(sys.argv[2])
    (out / "runs").mkdir(parents=True, exist_ok=True)
    (out / "screenshots").mkdir(exist_ok=True)
    suites: queue.Queue = queue.Queue()
    for name, args in json.loads(job.read_text()):
        suites.put((name, args))
    lanes = [threading.Thread(target=run_lane, args=(lane, suites, out))
             for lane in range(min(os.cpu_count() or 1, suites.qsize()))]
    for lane in lanes:
        lane.start()
    for lane in lanes:
        lane.join()
    return 0


if __name__ == "__main__":
    raise SystemExit(main())
