"""What only one of the two programs has: the Linux program's start without a display, and the
Windows front end's in-process test."""
import os
import re

import timing


def linux_start_failures(window, report):
    """No program running. No display, or no way for Qt to reach one: a plain message and exit code
    255, never Qt's own abort. Catches a crash or a silent exit where a teacher would need to be
    told why."""
    # On a Wayland session the program would open its window there: no Wayland display either.
    for change in ({"DISPLAY": None, "WAYLAND_DISPLAY": None},
                   {"DISPLAY": ":65000", "WAYLAND_DISPLAY": None},
                   {"QT_QPA_PLATFORM": "no-such-platform"}):
        env = {**os.environ, **{k: v for k, v in change.items() if v is not None}}
        for key in [k for k, v in change.items() if v is None]:
            env.pop(key, None)
        result = timing.run([window.backend.options.exe], 30, env=env, capture_output=True, text=True)
        report.check(result.returncode == 255 and
                     re.search(r"^kestavo: .*(display|cannot start)", result.stderr, re.M),
                     f"start with {change}: a plain message and exit code 255",
                     f"start with {change}: exit code {result.returncode}, {result.stderr!r}")


def windows_front_end_test(window, report):
    """The front end's in-process test, run in the same Wine. Catches the faults it names in its
    own output (what only the program itself can see, as its Tab order's hidden controls)."""
    backend = window.backend
    result = backend.wine.run([backend.options.front_end_test], backend.env, timing.bound(120))
    print("".join(f"front end {line}\n" for line in result.stdout.splitlines()), end="", flush=True)
    report.check(result.returncode == 0, "the front end's in-process checks")
