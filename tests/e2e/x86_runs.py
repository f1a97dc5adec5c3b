#!/usr/bin/env python3
"""Runs the 32-bit Windows program's end-to-end suites, each a driver.py run, by the route this
machine allows: Debian 12's wine32 in a scratch root where the kernel runs 32-bit code, else the
emulated machine (vm_image.py, vm_machine.py), booted once for all of them with driver.py inside,
where they run two at a time (guest_runs.py). KESTAVO_WINE_ROUTE=wine32 or vm forces one.

  x86_runs.py --results DIR --screenshots DIR [--run NAME DRIVER-ARGS...]...
      runs every suite; each one's output goes to DIR/NAME.log and its exit code to
      DIR/NAME.status. Exits with 0 when the route could be set up, whatever the suites gave.
  x86_runs.py --results DIR --show NAME
      prints a suite's output and exits with its code (one CTest entry per suite).
"""

from __future__ import annotations

import json
import os
import shutil
import subprocess
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
from vm_image import ensure_image  # noqa: E402
from vm_machine import Machine  # noqa: E402
from wine_root import SetupError, choose_route, probe_line  # noqa: E402

# Waits inside the emulated machine are bounded by this many times the usual.
VM_TIME_SCALE = 4
# A bound on one boot running every suite.
VM_SECONDS = 90 * 60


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
        print(f"FAIL: the suite {name} did not run; the run of every suite (win32_x86_runs) "
              "says why")
        return 1
    return int(status.read_text())


def run_natively(runs, results: Path, screenshots: Path) -> None:
    """Each suite as its own driver.py run on this machine, under the wine32 root."""
    env = {**os.environ, "KESTAVO_WINE_ROUTE": "wine32"}
    for name, args in runs:
        began = time.monotonic()
        argv = [sys.executable, str(HERE / "driver.py"), *args, "--screenshots", str(screenshots),
                "--work", str(results / name)]
        with (results / f"{name}.log").open("w") as log:
            code = subprocess.run(argv, env=env, stdout=log, stderr=subprocess.STDOUT,
                                  check=False).returncode
        (results / f"{name}.status").write_text(f"{code}\n")
        note(results, f"  {name}: exit code {code} in {time.monotonic() - began:.0f} s")


def guest_job(runs, job: Path) -> None:
    """The job folder: driver.py and its modules, every host file a run names (copied and named
    by their place in the job), the suites' list and the script that runs them (guest_runs.py)."""
    (job / "e2e").mkdir(parents=True)
    for module in HERE.glob("*.py"):
        shutil.copyfile(module, job / "e2e" / module.name)
    files: dict[str, str] = {}
    suites = []
    for name, args in runs:
        guest_args = []
        for arg in args:
            if Path(arg).is_file():
                if arg not in files:
                    files[arg] = f"files/{len(files)}-{Path(arg).name}"
                    (job / files[arg]).parent.mkdir(exist_ok=True)
                    shutil.copyfile(arg, job / files[arg])
                arg = "/job/" + files[arg]
            guest_args.append(arg)
        suites.append([name, guest_args])
    (job / "suites.json").write_text(json.dumps(suites, ensure_ascii=False))
    (job / "run").write_text(
        "export LANG=C.UTF-8 PYTHONDONTWRITEBYTECODE=1 KESTAVO_WINE_ROUTE=system-wine32\n"
        f"export KESTAVO_E2E_TIME_SCALE={VM_TIME_SCALE}\n"
        "mkdir -p out\n"
        "cut -d' ' -f1 /proc/uptime > out/booted-seconds\n"
        "python3 -u /job/e2e/guest_runs.py /job/suites.json /job/out\n")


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
    for name, _ in runs:
        for suffix in (".log", ".status"):
            found = result.out / "runs" / f"{name}{suffix}"
            if found.exists():
                shutil.copyfile(found, results / f"{name}{suffix}")
        status, seconds = (result.out / "runs" / f"{name}{suffix}"
                           for suffix in (".status", ".seconds"))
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
    try:
        forced = os.environ.get("KESTAVO_WINE_ROUTE") or None
        route = choose_route(forced)
        note(results, f"32-bit Windows route: {route} "
                      f"({'forced by KESTAVO_WINE_ROUTE' if forced else probe_line()})")
        if route == "wine32":
            run_natively(runs, results, screenshots)
        else:
            run_in_machine(runs, results, screenshots)
    except SetupError as error:
        note(results, f"FAIL: the 32-bit Windows runs could not be set up: {error}")
        return 1
    note(results, f"32-bit Windows runs done in {time.monotonic() - began:.0f} s")
    return 0


if __name__ == "__main__":
    raise SystemExit(main())
