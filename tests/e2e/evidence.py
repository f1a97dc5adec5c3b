"""What a failed run leaves for whoever reads it, whatever ended it: the screen, the accessible
tree as the helper reads it, and every log of the run (the program's, the helper's, Wine's
desktop, the X server's, openbox's, the buses'), whole or, where long, its end and its path."""
import traceback
from pathlib import Path

# A log longer than this is shown by its end, and named by its path when the folder is kept.
SHOWN_BYTES = 64 * 1024


def show_screen(backend, folder):
    try:
        backend.screenshot("at-failure", folder=folder)
    except Exception:  # noqa: BLE001  (evidence is gathered whatever else went wrong)
        print(f"--- no screenshot at failure:\n{traceback.format_exc()}", flush=True)


def show_accessible_tree(backend):
    """What a screen reader is told of the main window and of any open box, as the helper reads it
    now."""
    for title in (backend.layout.caption, backend.layout.box_title):
        try:
            answer = backend.helper.ask("accessible", title)
        except Exception as error:  # noqa: BLE001
            print(f"--- the accessible tree of {title!r} could not be read: {error}", flush=True)
            return
        if answer.get("ok"):
            rows = "\n".join(f"  {row['role']}: {row['name']!r}" for row in answer["objects"])
            print(f"--- what a screen reader is told of {title!r}:\n{rows}", flush=True)
        else:
            print(f"--- no window {title!r} for a screen reader: {answer.get('reason')}", flush=True)


def show_logs(work: Path, kept: bool):
    for log in sorted(path for path in work.rglob("*") if path.is_file() and
                      path.suffix in (".log", ".err", ".out")):
        data = log.read_bytes()
        if not data.strip():
            continue
        text = data[-SHOWN_BYTES:].decode(errors="replace")
        if len(data) > SHOWN_BYTES:
            where = f", whole in {log}" if kept else ""
            print(f"--- {log.relative_to(work)} (its last {SHOWN_BYTES // 1024} KiB of "
                  f"{len(data) // 1024}{where}):\n{text}", flush=True)
        else:
            print(f"--- {log.relative_to(work)}:\n{text}", flush=True)


def show_moment(backend, work: Path, kept: bool):
    """The screen and the accessible tree as they are now, at a failure. In the run's kept folder,
    where there is one: two runs of one program and locale may fail at once."""
    show_screen(backend, work if kept else None)
    show_accessible_tree(backend)


def show_evidence(backend, work: Path, kept: bool, lane: str | None = None, witnessed=False):
    """Everything above; `backend` is None when the run ended before the program was set up, and
    the screen and the tree are left out when they were shown at the first failure (`witnessed`).
    A run in a lane (lane_session.py) shows the logs of the lane's X screen and desktop too."""
    if backend is not None and not witnessed:
        show_moment(backend, work, kept)
    show_logs(work, kept)
    if lane:
        show_logs(Path(lane), True)
