"""What only a Wayland session has: which of Qt's platforms the program takes there, and a start
from the desktop's launcher (GNOME's). Each takes the test API (main_window.MainWindow) and the suite's
report, and says in its first line the state it starts from."""
import os
import sys
from pathlib import Path

import timing
from checks_keys import check_exit

HERE = Path(__file__).resolve().parent
DESKTOP_FILE = HERE.parent.parent / "packaging" / "linux" / "kestavo.desktop"


# (a change to the session's environment, the platform the program must take then)
WITH_XWAYLAND = [({}, "xcb"), ({"DISPLAY": ":65000"}, "wayland"), ({"DISPLAY": None}, "wayland"),
                 ({"QT_QPA_PLATFORM": "wayland"}, "wayland"),
                 ({"QT_QPA_PLATFORM": "xcb;wayland", "DISPLAY": ":65000"}, "wayland")]
WITHOUT_X = [({}, "wayland"), ({"QT_QPA_PLATFORM": "xcb;wayland"}, "wayland")]


def check_platform_chosen(window, report, processes, cases):
    """No program running, Qt's Wayland plugin installed. The program runs on X wherever an X
    server answers (XWayland, on a Wayland session that has it), on Wayland when none does, and on
    the platform a user names. Catches a program that takes Wayland while XWayland is there (a
    title bar of Qt's own, a place left to chance), one that fails where only Wayland is, and one
    that overrides the user's choice (a list Qt tries in turn included); and one that takes the
    right platform but shows no window on it."""
    for change, expected in cases:
        env = {**os.environ, "LANG": "C.UTF-8"}
        env.update({key: value for key, value in change.items() if value is not None})
        for key in [key for key, value in change.items() if value is None]:
            env.pop(key)
        taken = window.platform_taken(env)
        report.check(taken == expected, f"started with {change or 'the session as it is'}: on {expected}",
                     f"started with {change or 'the session as it is'}: on {taken}, expected {expected}")


def check_launched(window, report, processes):
    """No program running; another program's window is active. Started from its desktop file as
    the desktop's launcher starts it, the program's window becomes the active one, with the focus
    in its first control, and closes on Esc. Catches a start the compositor does not activate
    (the teacher's keys would go on to the other window) and a first focus elsewhere."""
    other = window.another_program_active(processes)
    window.start(wrapper=(sys.executable, HERE / "desktop_launch.py", DESKTOP_FILE))
    print(f"note: launched with {window.startup_notification() or 'no startup notification'}",
          flush=True)
    active = timing.wait_until(window.is_active, 10, 0.05)
    first = window.layout.initial_focus
    matched, got = window.wait_focus(first)
    report.check(active and matched, f"started from its desktop file: active, first focus on {first}",
                 f"started from its desktop file: {'active' if active else 'not active'}, "
                 f"focus on {got!r}, expected {first}")
    other.kill()
    other.wait(timeout=timing.bound(10))
    check_exit(window, report, "Escape")


def gnome_wayland_checks(window, report, processes):
    check_platform_chosen(window, report, processes, WITH_XWAYLAND)
    check_launched(window, report, processes)


def sway_checks(window, report, processes):
    check_platform_chosen(window, report, processes, WITHOUT_X)
