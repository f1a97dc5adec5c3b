#!/usr/bin/env python3
"""The X screen and Wine session that the suites of one lane share in the emulated machine.

Under emulation a suite's own start (its X screen, Wine's first process with its services, Wine's
desktop, the layout tool) took about 60 of the English suite's 85 s. A lane's suites run one after
another, so the first starts these and the rest find them running:

- this script, started once a lane, runs Xvfb with openbox until its standard input closes, and
  names the display in FOLDER/display;
- a driver run given --lane FOLDER uses that display, starts Wine's desktop only if none is there,
  reads the layout once for the lane (FOLDER/LAYOUT-TOOL.json), and leaves Wine running when it
  ends;
- the lane's end stops its Wine (`wineserver -k`) and then this script.

Every program a run starts for itself (the program, its helper, another window) still ends with
the run, so each suite starts its program afresh, as before.

  lane_session.py FOLDER
"""
import os
import sys
from pathlib import Path

import x_session

DISPLAY_FILE = "display"
# Wine's desktop writes its log here, as it outlives the run that started it.
DESKTOP_LOG = "desktop.log"


def display_of(folder: Path) -> str:
    return (Path(folder) / DISPLAY_FILE).read_text().strip()


def main() -> int:
    folder = Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    processes = x_session.Processes()
    try:
        x_session.start_screen(processes, folder, "windows")
        (folder / DISPLAY_FILE).write_text(os.environ["DISPLAY"] + "\n")
        print("ready", flush=True)
        # Runs until the lane ends and closes the pipe.
        sys.stdin.read()
    finally:
        processes.close()
    return 0


if __name__ == "__main__":
    raise SystemExit(main())
