#!/usr/bin/env python3
"""Start-up and peak memory of the shipped 32-bit kestavo.exe and of the two 32-bit reference
windows, measured in the emulated machine: the only place here where 32-bit Windows code runs.

The host's side takes kestavo.exe out of the zip (once it is known to be the file just built),
makes a job of it, the two reference windows, the host's window timer and this file, and boots the
machine once (tests/e2e/vm: image.py for the disks, machine.py for the boot), its clock counting
the instructions the guest runs: a busy host slows the run, not the times measured in it. The guest's side
(this file again, with --guest) starts Xvfb, a persistent wineserver and Wine's desktop in the
image's booted prefix, then times the three programs interleaved, a warm-up run of each first, as
bench/figures does on the host. An emulated time is counted instructions, not a school PC's
milliseconds; the ratios are what count. Every wait is bounded through tests/e2e/timing.py.

  x86_figures.py --zip ZIP --built EXE --bare EXE --text EXE --timer TIMER --runs N
                 --settle-ms MS --out DIR
      writes DIR/x86-kestavo.txt, x86-bare.txt and x86-text.txt ("startup_ms peak_kib
      startup_cpu_ms" a run),
      DIR/x86-rounds.txt (the three side by side, a line for each round in which all three ran)
      and the machine's console to DIR/x86-machine.log; exits with 1 and says why when the
      machine could not run its job or no run of a program gave figures. A failed run is left
      out and said on the console, not fatal.
"""

from __future__ import annotations

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
# On the host the end-to-end runs' modules are in the checkout; in the guest the job's run script
# puts its copies on PYTHONPATH.
for folder in (HERE.parent / "tests" / "e2e", HERE.parent / "tests" / "e2e" / "vm"):
    if folder.is_dir():
        sys.path.insert(1, str(folder))
import timing  # noqa: E402

# The programs measured, by the name of their results file; the job's copies are named alike.
PROGRAMS = ("kestavo", "bare", "text")
# Bounds before the time scale. In the guest: Xvfb's start, Wine's desktop showing its window,
# one timed run (the timer's own 60 s bound for the window, the settling time, the program's
# end and room), wineserver's start and end. On the host: the guest's boot and its set-up.
SCREEN_SECONDS = 30
DESKTOP_SECONDS = 60
RUN_SECONDS = 60 + 10 + 30
WINESERVER_SECONDS = 30
BOOT_SECONDS = 10 * 60


# --- The host's side ---

def make_job(options, job: Path) -> None:
    """The job folder: the programs and the timer under files/, this file, the end-to-end runs'
    modules it imports, its settings, and the script the guest runs."""
    from image import BOOT_ENVIRONMENT, GUEST_PREFIX
    from windows_program import shipped_program
    from x86_runs import VM_TIME_SCALE

    files = job / "files"
    files.mkdir(parents=True)
    with tempfile.TemporaryDirectory() as scratch:
        shipped = shipped_program(options.zip, options.built, Path(scratch))
        shutil.copyfile(shipped, files / "kestavo.exe")
    shutil.copyfile(options.bare, files / "bare.exe")
    shutil.copyfile(options.text, files / "text.exe")
    shutil.copy2(options.timer, files / "window_timer")
    e2e = job / "e2e"
    e2e.mkdir()
    for module in (HERE.parent / "tests" / "e2e").glob("*.py"):
        shutil.copyfile(module, e2e / module.name)
    shutil.copyfile(Path(__file__), job / "x86_figures.py")
    # The environment the image's prefix was booted with: quiet, no .NET or HTML engine, as the
    # host's x64 figures run.
    (job / "figures.json").write_text(json.dumps({
        "runs": options.runs, "settle_ms": options.settle_ms, "prefix": GUEST_PREFIX,
        "environment": BOOT_ENVIRONMENT}))
    (job / "run").write_text(
        "export LANG=C.UTF-8 PYTHONDONTWRITEBYTECODE=1 PYTHONPATH=/job/e2e\n"
        f"export KESTAVO_E2E_TIME_SCALE={VM_TIME_SCALE * timing.user_scale()}\n"
        "mkdir -p out\n"
        "python3 -u /job/x86_figures.py --guest /job/figures.json /job/out\n")


def guest_seconds(runs: int) -> float:
    """The guest's own bounds, all of them, in the guest's time scale: its boot, its set-up and
    every timed run stopped at its bound."""
    from x86_runs import VM_TIME_SCALE
    timed = len(PROGRAMS) * (runs + 1) * RUN_SECONDS
    setup = SCREEN_SECONDS + DESKTOP_SECONDS + 2 * WINESERVER_SECONDS
    return BOOT_SECONDS + VM_TIME_SCALE * (setup + timed)


def host(options) -> int:
    from debian_root import SetupError
    from failures import SuiteStopped
    from image import ensure_image
    from machine import Machine

    out = Path(options.out)
    out.mkdir(parents=True, exist_ok=True)
    for name in (*PROGRAMS, "rounds"):
        (out / f"x86-{name}.txt").unlink(missing_ok=True)
    job = out / "x86-job"
    shutil.rmtree(job, ignore_errors=True)
    try:
        make_job(options, job)
        image, _ = ensure_image()
        with (out / "x86-machine.log").open("w") as console:
            result = Machine(image, counted=True).run(job, out / "x86-machine", guest_seconds(options.runs),
                                        console)
    except (SetupError, SuiteStopped, OSError) as error:
        print(f"x86 figures: the emulated machine could not run: {error}", file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(job, ignore_errors=True)
    if result.status != 0:
        print(f"x86 figures: the emulated machine's job failed ({result.why()}); its console: "
              f"{out / 'x86-machine.log'}", file=sys.stderr)
        return 1
    for name in PROGRAMS:
        figures = result.out / f"{name}.txt"
        if not figures.exists() or not figures.read_text().strip():
            print(f"x86 figures: no run of {name} gave figures in the emulated machine; its "
                  f"console: {out / 'x86-machine.log'}", file=sys.stderr)
            return 1
        shutil.copyfile(figures, out / f"x86-{name}.txt")
    shutil.copyfile(result.out / "rounds.txt", out / "x86-rounds.txt")
    return 0


# --- The guest's side ---

def start_screen(env: dict[str, str]) -> subprocess.Popen:
    """Xvfb without a window manager, as on the host: the programs' windows are the root's own
    children. Sets DISPLAY in env."""
    from x_session import first_line
    read_end, write_end = os.pipe()
    screen = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                               "1024x768x24", "-nolisten", "tcp"], pass_fds=(write_end,),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = first_line(read_end, SCREEN_SECONDS)
    if not number:
        raise RuntimeError(f"Xvfb gave no display within {timing.bound(SCREEN_SECONDS):.0f} s")
    env["DISPLAY"] = f":{number}"
    return screen


def start_desktop(env: dict[str, str]) -> subprocess.Popen:
    """Wine's desktop process, started before any program and waited for: a program that starts
    it itself waits only 10 s for it, too short under emulation (see windows_program.py)."""
    desktop = subprocess.Popen([env["WINELOADER"], "explorer.exe", "/desktop"], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def shown() -> bool:
        found = timing.run(["xdotool", "search", "--classname", "^explorer\\.exe$"], 10, env=env,
                           capture_output=True)
        return found.returncode == 0 and bool(found.stdout.strip())

    if not timing.wait_until(shown, DESKTOP_SECONDS, 0.5):
        raise RuntimeError(f"Wine's desktop showed no window within "
                           f"{timing.bound(DESKTOP_SECONDS):.0f} s")
    return desktop


def timed_run(timer: str, settle_ms: int, program: str, env: dict[str, str]) -> str | None:
    """One run's "startup_ms peak_kib startup_cpu_ms", or None (said on the console) when it failed."""
    argv = [timer, "Kestavo", str(settle_ms), env["WINELOADER"], program]
    try:
        done = timing.run(argv, RUN_SECONDS, env=env, capture_output=True, text=True)
    except subprocess.TimeoutExpired:
        print(f"a run of {program} outlived {timing.bound(RUN_SECONDS):.0f} s", flush=True)
        return None
    if done.returncode != 0:
        print(f"a run of {program} failed: {done.stderr.strip()}", flush=True)
        return None
    return done.stdout.strip()


def guest(settings_path: str, out_path: str) -> int:
    settings, out = json.loads(Path(settings_path).read_text()), Path(out_path)
    files = Path(settings_path).parent / "files"
    timer = str(files / "window_timer")
    env = {**os.environ, **settings["environment"], "WINEPREFIX": settings["prefix"]}
    server = env["WINESERVER"]
    started: list[subprocess.Popen] = []
    try:
        started.append(start_screen(env))
        timing.run([server, "-p"], WINESERVER_SECONDS, env=env, check=True)
        started.append(start_desktop(env))
        programs = {name: str(files / f"{name}.exe") for name in PROGRAMS}

        def timed(name: str) -> str | None:
            # Wine's desktop is there for every run, as Windows' is: one that ended is started
            # again before the next program, which would wait too briefly for it.
            if started[-1].poll() is not None:
                print(f"Wine's desktop ended (exit code {started[-1].returncode}): started again",
                      flush=True)
                started.append(start_desktop(env))
            return timed_run(timer, settings["settle_ms"], programs[name], env)

        for name in PROGRAMS:
            timed(name)
        results: dict[str, list[str]] = {name: [] for name in PROGRAMS}
        # The rounds in which all three gave figures, side by side: under emulation the speed
        # drifts with the host's load, and a ratio within one round is the least touched by it.
        rounds: list[str] = []
        for round_number in range(settings["runs"]):
            # Each round starts with another of the three, so that none always runs first (on a
            # cache the one before left warm, or on a machine just idle).
            shift = round_number % len(PROGRAMS)
            figures = {name: timed(name) for name in PROGRAMS[shift:] + PROGRAMS[:shift]}
            for name in PROGRAMS:
                if figures[name]:
                    results[name].append(figures[name])
                    print(f"run {round_number + 1}, {name}: {figures[name]}", flush=True)
            if all(figures.values()):
                rounds.append(" ".join(figures[name] for name in PROGRAMS))
        for name in PROGRAMS:
            (out / f"{name}.txt").write_text("".join(line + "\n" for line in results[name]))
        (out / "rounds.txt").write_text("".join(line + "\n" for line in rounds))
    finally:
        try:
            timing.run([server, "-k"], WINESERVER_SECONDS, env=env)
        except subprocess.TimeoutExpired:
            print("wineserver -k did not end in time", flush=True)
        for process in reversed(started):
            process.kill()
            process.wait(timeout=timing.bound(WINESERVER_SECONDS))
    return 0


def main() -> int:
    if sys.argv[1:2] == ["--guest"] and len(sys.argv) == 4:
        return guest(sys.argv[2], sys.argv[3])
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for name in ("--zip", "--built", "--bare", "--text", "--timer", "--out"):
        parser.add_argument(name, required=True)
    parser.add_argument("--runs", type=int, required=True)
    parser.add_argument("--settle-ms", type=int, required=True)
    return host(parser.parse_args())


if __name__ == "__main__":
    raise SystemExit(main())
