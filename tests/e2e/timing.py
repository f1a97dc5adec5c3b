"""The one time factor of the end-to-end runs, and the bounded waits and commands built on it.

Every bound in the harness is a number of seconds on an idle machine, multiplied here by one factor:
the user's KESTAVO_E2E_TIME_SCALE (default 1; the emulated machine sets it for its guest), times
what a slow tool adds while it runs (memcheck, strace: `slowed_by`). No wait, read or command of
the harness goes without such a bound: they all go through `bound`, `wait_until` and `run`.

This file is the one reader of KESTAVO_E2E_TIME_SCALE: the build asks it for CTest's bounds
(`python3 timing.py` prints the factor in thousandths, rounded up), and the driver hands the factor
to the programs it starts that wait on their own (the Windows front end's in-process test).
"""
from __future__ import annotations

import contextlib
import math
import os
import sys
import subprocess
import time

_user_scale = 1.0
_tool_factor = 1.0
# The seconds the whole run may take, when it has a deadline, and the bounds asked for that could
# not fit inside it: such a wait would be cut short by the deadline, and its own words lost.
_deadline: float | None = None
_misfits: list[str] = []


def parse_scale(text: str) -> float:
    """A factor of at least 1, such as 2 or 2.5; ValueError for anything else."""
    try:
        value = float(text)
    except ValueError:
        value = math.nan
    if not math.isfinite(value) or value < 1:
        raise ValueError(f"the time scale is a factor of at least 1, such as 2 or 2.5, not {text!r}")
    return value


def set_user_scale(value: float) -> None:
    global _user_scale
    _user_scale = value


def user_scale() -> float:
    """The user's factor alone, without a tool's."""
    return _user_scale


def scale() -> float:
    """The factor every bound is multiplied by now."""
    return _user_scale * _tool_factor


@contextlib.contextmanager
def slowed_by(factor: float):
    """While a slow tool (memcheck, strace) runs the program, every bound grows by `factor`."""
    global _tool_factor
    before = _tool_factor
    _tool_factor = before * factor
    try:
        yield
    finally:
        _tool_factor = before


def set_deadline(seconds: float) -> None:
    global _deadline
    _deadline = seconds


def misfits() -> list[str]:
    """The bounds asked for so far that were as long as the run's deadline or longer."""
    return list(_misfits)


def bound(seconds: float) -> float:
    """A bound of `seconds` on an idle machine, for this run."""
    value = seconds * scale()
    if _deadline is not None and value >= _deadline:
        _misfits.append(f"{seconds:g} s x {scale():g} = {value:.0f} s")
    return value


def wait_until(condition, seconds: float, interval: float = 0.05):
    """Calls `condition` until it gives a true value, for at most bound(seconds); returns the last
    value it gave."""
    end = time.monotonic() + bound(seconds)
    while True:
        value = condition()
        if value or time.monotonic() >= end:
            return value
        time.sleep(interval)


def run(argv, seconds: float, **kwargs) -> subprocess.CompletedProcess:
    """Runs a command to its end within bound(seconds); raises subprocess.TimeoutExpired after."""
    kwargs.setdefault("check", False)
    return subprocess.run([str(arg) for arg in argv], timeout=bound(seconds), **kwargs)


def stdout_of(argv, seconds: float = 30) -> str | None:
    """The command's standard output, or None when it failed or gave no answer within
    bound(seconds): a tool that waits on a busy program is asked again by the wait around it."""
    try:
        result = run(argv, seconds, capture_output=True, encoding="utf-8", errors="replace")
    except subprocess.TimeoutExpired:
        return None
    return result.stdout if result.returncode == 0 else None


try:
    set_user_scale(parse_scale(os.environ.get("KESTAVO_E2E_TIME_SCALE") or "1"))
except ValueError as error:
    sys.exit(f"KESTAVO_E2E_TIME_SCALE: {error}")

if __name__ == "__main__":
    # In thousandths, rounded up: a bound of CTest's is never below the harness's own.
    print(math.ceil(round(user_scale() * 1000, 6)))
