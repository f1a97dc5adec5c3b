"""What only one of the two programs has: the Linux program's start without a display, and the
Windows front end's in-process test."""
import glob
import os
import re
import shlex
import socket
import tempfile
from pathlib import Path

import timing


def linux_start_failures(window, report):
    """No program running. No display, or no way for Qt to reach one: one plain line and exit code
    255, never Qt's own abort nor its advice to reinstall. Catches a crash or a silent exit where a
    teacher would need to be told why; on a Wayland session without an X server, a program that
    leaves a missing Wayland plugin to Qt (whose words name no package) or hangs on a compositor
    that does not answer."""
    with tempfile.TemporaryDirectory(prefix="kestavo-start-") as folder:
        # A socket that takes the connection and says nothing, as a compositor Qt could wait on.
        quiet = Path(folder) / "wayland-quiet"
        listener = socket.socket(socket.AF_UNIX)
        listener.bind(str(quiet))
        listener.listen()
        no_x = {"DISPLAY": ":65000"}
        # (change to the environment, the plugins hidden, the one line stderr must say; None: Qt's
        # own failure, whose words the program passes on, the plugins it has among them)
        cases = [({"DISPLAY": None, "WAYLAND_DISPLAY": None}, False, r"no display .*DISPLAY"),
                 ({**no_x, "WAYLAND_DISPLAY": None}, False, r'cannot open the display ":65000"'),
                 ({**no_x, "WAYLAND_DISPLAY": "wayland-kestavo-none"}, False,
                  r'cannot open the Wayland display "wayland-kestavo-none"'),
                 ({**no_x, "WAYLAND_DISPLAY": str(quiet)}, True,
                  r"Wayland plugin is not installed; install the package (qt6-wayland|qtwayland5)"),
                 ({"QT_QPA_PLATFORM": "no-such-platform"}, False, None)]
        try:
            for change, hide_plugins, said in cases:
                env = {**os.environ, **{k: v for k, v in change.items() if v is not None}}
                for key in [k for k, v in change.items() if v is None]:
                    env.pop(key, None)
                command = [window.exe]
                if hide_plugins:
                    command = without_qt_platform_plugins(command)
                result = timing.run(command, 30, env=env, capture_output=True, text=True)
                lines = result.stderr.splitlines()
                if said is None:
                    told = any(line.startswith("kestavo: cannot start") for line in lines)
                else:
                    told = (len(lines) == 1 and re.match(r"kestavo: .*" + said, lines[0]) and
                            "Reinstall" not in lines[0])
                case = f"start with {change}{', no platform plugins' if hide_plugins else ''}"
                report.check(result.returncode == 255 and told,
                             f"{case}: a plain message and exit code 255",
                             f"{case}: exit code {result.returncode}, {result.stderr!r}")
        finally:
            listener.close()


def without_qt_platform_plugins(command):
    """`command` run where Qt's platform plugins' folders are empty, as on a system without the
    Wayland plugin: in a mount namespace of its own (as its own root, whoever runs it), an empty
    file system over each of them."""
    folders = sorted(glob.glob("/usr/lib/*/qt[56]/plugins/platforms"))
    hide = "".join(f"mount -t tmpfs kestavo-empty {shlex.quote(f)} && " for f in folders)
    return ["unshare", "--map-root-user", "--mount", "sh", "-c", hide + 'exec "$@"', "sh", *command]


def windows_front_end_test(window, report):
    """The front end's in-process test, run in the same Wine. Catches the faults it names in its
    own output (what only the program itself can see, as its Tab order's hidden controls)."""
    result = window.run_front_end_test()
    print("".join(f"front end {line}\n" for line in result.stdout.splitlines()), end="", flush=True)
    report.check(result.returncode == 0, "the front end's in-process checks")
