#!/usr/bin/env python3
"""Starts the program from its desktop file as a desktop's launcher starts it, and stays until it
ends, ending with its exit code:

  desktop_launch.py DESKTOP_FILE PROGRAM

The desktop file is installed for gtk-launch (its Exec names `kestavo`, here PROGRAM), which
announces the start to the window manager and hands the program its startup notification, as a
launcher does. gtk-launch ends at once; the program it starts is this process's child from then
on (a subreaper), so that the harness holds the launched program as its own."""
import ctypes
import os
import shutil
import sys
import tempfile
from pathlib import Path

import timing

PR_SET_CHILD_SUBREAPER = 36


def main():
    desktop_file, program = Path(sys.argv[1]), Path(sys.argv[2])
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
    with tempfile.TemporaryDirectory(prefix="kestavo-launch-") as folder:
        applications, programs = Path(folder, "applications"), Path(folder, "bin")
        applications.mkdir()
        programs.mkdir()
        shutil.copy(desktop_file, applications / desktop_file.name)
        (programs / "kestavo").symlink_to(program)
        # An X launcher's notification, as GNOME's shell gives an X program on a Wayland session.
        env = {**os.environ, "PATH": f"{programs}:{os.environ.get('PATH', '')}",
               "XDG_DATA_DIRS": f"{folder}:/usr/share", "GDK_BACKEND": "x11"}
        launched = timing.run(["gtk-launch", desktop_file.stem], 60, env=env)
        if launched.returncode != 0:
            return launched.returncode
        code = 0
        while True:  # the program, adopted once gtk-launch has ended
            try:
                _, status = os.wait()
            except ChildProcessError:
                return code
            code = os.waitstatus_to_exitcode(status)


if __name__ == "__main__":
    sys.exit(main())
