#!/usr/bin/env python3
"""Runs the shipped 32-bit Windows program's end-to-end suites in the emulated machine: the host's
side of those runs.

Gets, from CTest, each suite as a name and its driver.py arguments; the host files a run needs are
the values of the driver's file options (FILE_OPTIONS). Makes the job (driver.py and every module
of tests/e2e, those files, the suites' list and their bounds, and guest_runs.py), boots the machine
once with it (image.py for the disks, machine.py for the boot), where guest_runs.py runs the
suites in two lanes. Hands on each suite's whole log, exit code, time and work folder (its
program's and helper's logs, its screenshot at failure) under the results folder, which the
suite's own CTest entry shows (--show). Every bound comes from the time factor (../timing.py);
RUN_SECONDS is the bound of the whole run, and CTest's is drawn from it (--print-bound).

  x86_runs.py --results DIR --screenshots DIR [--ctest-timeout SECONDS] [--run NAME ARGS...]...
      runs every suite. Exits with 0 when the machine ran its job, whatever the suites gave.
      With --ctest-timeout (CTest's bound, time scale included), fails at once unless this run's
      own bounds end before it.
  x86_runs.py --results DIR --show NAME
      prints a suite's log and exits with its code.
  x86_runs.py --print-bound
      prints the seconds CTest allows a whole run, before the time scale.
"""

from __future__ import annotations

import json
import shutil
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
E2E = HERE.parent
# driver.py, its modules and the time factor are the end-to-end runs', one folder up.
sys.path.insert(1, str(E2E))
import timing  # noqa: E402
from debian_root import SetupError  # noqa: E402
from image import ENSURE_SECONDS, LANE_PREFIXES, ensure_image  # noqa: E402
from machine import STEPS_SECONDS, Machine  # noqa: E402

# The driver's options whose values are files of the host, carried into the job.
FILE_OPTIONS = ("--exe", "--helper", "--layout", "--zip", "--front-end-test")
# Waits inside the emulated machine take this many times as long as on the host.
VM_TIME_SCALE = 4
# Bounds on one suite and on the whole boot, before the user's time scale: a hang fails its suite
# with its log instead of holding the machine. Suites take 1 to 4 minutes there on an idle 2-core
# machine, and up to three times as long while other work shares its cores (seen: the soak 197 s
# alone, 564 s beside another emulated machine); two lanes run at most three suites each.
SUITE_SECONDS = 20 * 60
VM_SECONDS = 60 * 60
# The whole run: the image (waiting for another run's making of it, and making it), the machine's
# steps and its boot, and a minute to copy the results back. CTest's bound is a minute more, so
# that this run's own bounds always report first.
RUN_SECONDS = ENSURE_SECONDS + STEPS_SECONDS + VM_SECONDS + 60
CTEST_SECONDS = RUN_SECONDS + 60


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
    """The job folder: driver.py and every module beside it, every file a run names (copied and
    named by their place in the job), the suites' list and the script that runs them
    (guest_runs.py, in e2e/vm as here, so that it finds driver.py one folder up)."""
    (job / "e2e" / "vm").mkdir(parents=True)
    for module in E2E.glob("*.py"):
        shutil.copyfile(module, job / "e2e" / module.name)
    shutil.copyfile(HERE / "guest_runs.py", job / "e2e" / "vm" / "guest_runs.py")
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
    # The suite's bound is the host's, time scale included: the guest's factor is for its waits.
    (job / "suites.json").write_text(json.dumps(
        {"suite_seconds": timing.bound(SUITE_SECONDS), "machine_seconds": timing.bound(VM_SECONDS),
         "prefixes": LANE_PREFIXES, "suites": suites},
        ensure_ascii=False))
    (job / "run").write_text(
        "export LANG=C.UTF-8 PYTHONDONTWRITEBYTECODE=1\n"
        f"export KESTAVO_E2E_TIME_SCALE={VM_TIME_SCALE * timing.user_scale()}\n"
        "mkdir -p out\n"
        "cut -d' ' -f1 /proc/uptime > out/booted-seconds\n"
        "python3 -u /job/e2e/vm/guest_runs.py /job/suites.json /job/out\n")


def run_in_machine(runs, results: Path, screenshots: Path) -> None:
    began = time.monotonic()
    image, seconds = ensure_image()
    note(results, f"  image {image.folder}: ready in {seconds:.0f} s")
    job = results / "job"
    guest_job(runs, job)
    result = Machine(image).run(job, results / "machine", VM_SECONDS, sys.stdout)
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


def outlived_by_ctest(ctest_timeout: float) -> str | None:
    """Why CTest would stop this run before its own bounds do, if it would: the build was
    configured with a smaller KESTAVO_E2E_TIME_SCALE than this run has."""
    own = timing.bound(RUN_SECONDS)
    if own < ctest_timeout:
        return None
    return (f"CTest stops this run after {ctest_timeout:.0f} s, before its own bounds ({own:.0f} s "
            f"with KESTAVO_E2E_TIME_SCALE={timing.user_scale():g}): configure the build again "
            "with this time scale")


def main() -> int:
    if sys.argv[1:] == ["--print-bound"]:
        print(CTEST_SECONDS)
        return 0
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
    if "--ctest-timeout" in options:
        why = outlived_by_ctest(float(options["--ctest-timeout"]))
        if why:
            note(results, f"FAIL: {why}")
            return 1
    try:
        run_in_machine(runs, results, screenshots)
    except SetupError as error:
        note(results, f"FAIL: the 32-bit Windows runs could not be set up: {error}")
        return 1
    note(results, f"32-bit Windows runs done in {time.monotonic() - began:.0f} s")
    return 0


if __name__ == "__main__":
    raise SystemExit(main())
