#!/usr/bin/env python3
"""Runs the shipped 32-bit Windows program's end-to-end suites in the emulated machine: the host's
side of those runs.

Gets, from CTest, each suite as a name and its driver.py arguments; the host files a run needs are
the values of the driver's file options (FILE_OPTIONS). Makes the job (driver.py and its modules,
those files, the suites' list and their bounds), boots the machine once with it (vm_image.py for
the disks, vm_machine.py for the boot), where guest_runs.py runs the suites two at a time. Hands on
each suite's whole log, exit code, time and work folder (its program's and helper's logs, its
screenshot at failure) under the results folder, which the suite's own CTest entry shows (--show).

  x86_runs.py --results DIR --screenshots DIR [--run NAME DRIVER-ARGS...]...
      runs every suite. Exits with 0 when the machine ran its job, whatever the suites gave.
  x86_runs.py --results DIR --show NAME
      prints a suite's log and exits with its code.
"""

from __future__ import annotations

import json
import os
import shutil
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
from debian_root import SetupError  # noqa: E402
from vm_image import ensure_image  # noqa: E402
from vm_machine import Machine  # noqa: E402

# The driver's options whose values are files of the host, carried into the job.
FILE_OPTIONS = ("--exe", "--helper", "--layout", "--zip", "--front-end-test")
# Waits inside the emulated machine take this many times as long as on the host.
VM_TIME_SCALE = 4
# Bounds on one suite and on the whole boot, before the user's time scale: a hang fails its suite
# with its log instead of holding the machine. Suites take 2 to 7 minutes there; two lanes run at
# most three suites each.
SUITE_SECONDS = 15 * 60
VM_SECONDS = 50 * 60


def user_time_scale() -> float:
    return float(os.environ.get("KESTAVO_E2E_TIME_SCALE") or 1)


def parse(argv: list[str]) -> tuple[dict[str, str], list[tuple[str, list[str]]]]:
    """The options before the first --run, and each run's name and driver arguments."""
    groups: list[list[str]] = [[]]
    for arg in argv:
        if arg == "--run":
            groups.append([])
        else:
            groups[-1].append(arg)
    head, runs = groups[0], groups[1:]
    options = dict(zip(head[0::2], head[1::2]))
    if any(not run for run in runs) or len(head) % 2:
        raise SystemExit(__doc__)
    return options, [(run[0], run[1:]) for run in runs]


def note(results: Path, line: str) -> None:
    """Prints a line of the summary that ./test shows after the runs."""
    print(line, flush=True)
    with (results / "summary.txt").open("a") as summary:
        summary.write(line + "\n")


def show(results: Path, name: str) -> int:
    log, status = results / f"{name}.log", results / f"{name}.status"
    if log.exists():
        sys.stdout.write(log.read_text(errors="replace"))
    if not status.exists():
        print(f"FAIL: the suite {name} left no exit code; the run of every suite "
              "(win32_x86_runs) says why")
        return 1
    code = int(status.read_text())
    work = results / name
    if code != 0 and work.is_dir():
        print(f"the suite's logs: {work}")
        shot = work / "at-failure.png"
        if shot.exists():
            print(f"its screen at failure: {shot}")
    return code


def guest_job(runs, job: Path) -> None:
    """The job folder: driver.py and its modules, every file a run names (copied and named by
    their place in the job), the suites' list and the script that runs them (guest_runs.py)."""
    (job / "e2e").mkdir(parents=True)
    for module in HERE.glob("*.py"):
        shutil.copyfile(module, job / "e2e" / module.name)
    files: dict[str, str] = {}
    suites = []
    for name, args in runs:
        guest_args = list(args)
        for index, option in enumerate(args[:-1]):
            if option not in FILE_OPTIONS:
                continue
            host_file = args[index + 1]
            if host_file not in files:
                files[host_file] = f"files/{len(files)}-{Path(host_file).name}"
                (job / "files").mkdir(exist_ok=True)
                shutil.copyfile(host_file, job / files[host_file])
            guest_args[index + 1] = "/job/" + files[host_file]
        suites.append([name, guest_args])
    scale = user_time_scale()
    (job / "suites.json").write_text(json.dumps(
        {"suite_seconds": SUITE_SECONDS * scale, "suites": suites}, ensure_ascii=False))
    (job / "run").write_text(
        "export LANG=C.UTF-8 PYTHONDONTWRITEBYTECODE=1\n"
        f"export KESTAVO_E2E_TIME_SCALE={VM_TIME_SCALE * scale}\n"
        "mkdir -p out\n"
        "cut -d' ' -f1 /proc/uptime > out/booted-seconds\n"
        "python3 -u /job/e2e/guest_runs.py /job/suites.json /job/out\n")


def run_in_machine(runs, results: Path, screenshots: Path) -> None:
    began = time.monotonic()
    image, seconds = ensure_image()
    note(results, f"  image {image.folder}: ready in {seconds:.0f} s")
    job = results / "job"
    guest_job(runs, job)
    result = Machine(image).run(job, results / "machine", VM_SECONDS * user_time_scale(),
                                sys.stdout)
    shutil.rmtree(job, ignore_errors=True)
    booted = result.out / "booted-seconds"
    if booted.exists():
        note(results, f"  machine booted in {float(booted.read_text()):.0f} s (its own clock)")
    ran = result.out / "runs"
    for name, _ in runs:
        for suffix in (".log", ".status"):
            if (ran / f"{name}{suffix}").exists():
                shutil.copyfile(ran / f"{name}{suffix}", results / f"{name}{suffix}")
        if (ran / name).is_dir():
            shutil.copytree(ran / name, results / name)
        status, seconds = ran / f"{name}.status", ran / f"{name}.seconds"
        if status.exists() and seconds.exists():
            note(results, f"  {name}: exit code {int(status.read_text())} in "
                          f"{int(seconds.read_text())} s")
    shots = result.out / "screenshots"
    for shot in shots.glob("*.png") if shots.is_dir() else ():
        shutil.copyfile(shot, screenshots / shot.name)
    note(results, f"  the machine's run: {result.seconds:.0f} s; with the image "
                  f"{time.monotonic() - began:.0f} s")
    if result.status is None:
        raise SetupError(f"the emulated machine did not finish its job: {result.why()}")


def main() -> int:
    options, runs = parse(sys.argv[1:])
    results = Path(options["--results"])
    if "--show" in options:
        return show(results, options["--show"])
    screenshots = Path(options["--screenshots"])
    shutil.rmtree(results, ignore_errors=True)
    results.mkdir(parents=True)
    screenshots.mkdir(parents=True, exist_ok=True)
    began = time.monotonic()
    note(results, "32-bit Windows runs: in the emulated machine")
    try:
        run_in_machine(runs, results, screenshots)
    except SetupError as error:
        note(results, f"FAIL: the 32-bit Windows runs could not be set up: {error}")
        return 1
    note(results, f"32-bit Windows runs done in {time.monotonic() - began:.0f} s")
    return 0


if __name__ == "__main__":
    raise SystemExit(main())
