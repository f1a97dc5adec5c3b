"""The Windows program as a back end: kestavo.exe under Wine (wine.py), read back through the
Win32 API and MSAA by the long-lived Win32 helper (win32/driver.cpp), which runs in the same Wine.
For the shipped 32-bit program, the file driven is the one in the zip, once it is known to be the
one just built."""
import os
import time
import zipfile
from pathlib import Path

import lane_session
import timing
import x_session
import x_windows
from backend import Backend
from failures import SuiteStopped
from layout import Layout
from read_back import ReadBackHelper
from wine import Wine, WineError, pe_machine


def shipped_program(zip_path, built, work):
    """kestavo.exe as the zip carries it, once it is known to be the file just built."""
    with zipfile.ZipFile(zip_path) as archive:
        shipped = archive.read("kestavo.exe")
    if shipped != Path(built).read_bytes():
        raise SuiteStopped(f"kestavo.exe in {zip_path} is not {built}")
    program = work / "shipped" / "kestavo.exe"
    program.parent.mkdir()
    program.write_bytes(shipped)
    print(f"driving kestavo.exe from {zip_path} (the same bytes as {built})", flush=True)
    return str(program)


def ensure_locale(lang):
    """Wine renders Chinese only under a Chinese locale, which may have to be made first."""
    wanted = lang.lower().replace("-", "")
    known = (timing.stdout_of(["locale", "-a"]) or "").lower().replace("-", "").split()
    if lang.split(".")[0] not in ("C", "POSIX") and wanted not in known:
        base, _, charset = lang.partition(".")
        timing.run(["localedef", "-i", base, "-f", charset or "UTF-8", lang], 300, check=True)


def start_wine(options, work, stack, started):
    """The Wine the program runs under, booted in its prefix; stopped when the run ends."""
    ensure_locale(options.lang)
    try:
        wine = Wine(pe_machine(options.exe), options.wine_prefix, timing.scale())
    except WineError as error:
        raise SuiteStopped(str(error)) from None
    if options.zip:
        options.exe = shipped_program(options.zip, options.exe, work)
    if not options.lane:
        stack.callback(wine.stop)
    try:
        wine.start(work, {**os.environ, "LANG": options.lang, "LC_ALL": options.lang})
    except WineError as error:
        raise SuiteStopped(str(error)) from None
    print(f"Wine ({wine.arch}) ready in {time.monotonic() - started:.0f} s", flush=True)
    return wine


def holds(window, point):
    """Whether the X window lies over the point on the screen."""
    if not window:
        return False
    left, top, width, height = x_session.inner_rect(window)
    return left <= point[0] < left + width and top <= point[1] < top + height


class WindowsProgram(Backend):
    name = "windows"
    read_through = "the Win32 helper's window queries"
    sees_controls = True
    sees_window_state = True
    select_all_keys = ("End", "shift+Home")
    required_icons = [16, 32]
    # MSAA's roles as the helper names them: a window's own object is its client area.
    accessible_roles = {"window": {"client"}, "box": {"dialog"}, "edit": {"edit"},
                        "button": {"button"}, "text": {"label"}}
    # Wine 8 reports a message box, a button and a label as plain client areas named by their
    # texts, where Windows says dialog, push button and static text. Their kinds are judged here by
    # window class and style instead (the helper's kinds, check_controls; a box by its class).
    stand_in_roles = {"box": "client", "button": "client", "text": "client"}

    def __init__(self, options, work, processes, wine):
        self.wine = wine
        self.env = {**os.environ, "LANG": options.lang, "LC_ALL": options.lang}
        layout = Layout(self.layout_text(options, wine))
        helper = ReadBackHelper(wine, options.helper, self.env, work)
        # Wine's windows are X windows, on the X screen the run started.
        super().__init__(options, layout, work, processes, helper, x_session.XDesktop())
        self.shot_prefix = f"windows-{wine.arch}-{options.lang.split('.')[0]}"
        self.desktop_ready = False

    @staticmethod
    def layout_text(options, wine):
        """The layout tool's description of the window; read once for a lane's runs of the same
        tool, and kept only when the tool succeeded."""
        saved = (Path(options.lane) / f"{Path(options.layout).name}.json") if options.lane else None
        if saved and saved.exists():
            return saved.read_text(encoding="utf-8")
        result = wine.run([options.layout], os.environ, timing.bound(60))
        if saved and result.returncode == 0:
            saved.write_text(result.stdout, encoding="utf-8")
        return result.stdout

    def run_front_end_test(self):
        """The front end's in-process test in the same Wine, given the run's time factor."""
        return self.wine.run([self.options.front_end_test, str(timing.scale())], self.env,
                             timing.bound(120))

    def start(self, wrapper=()):
        if wrapper:
            raise SuiteStopped("the Windows program runs under no wrapper")
        self.start_desktop()
        with open(self.work / "program.log", "ab") as log:
            self.process = self.processes.adopt(
                self.wine.popen([self.options.exe], self.env, stdout=log, stderr=log))
        # Nothing is believed before the window is seen: a program that cannot run may well end
        # with exit code 0 and show nothing.
        timing.wait_until(lambda: x_session.find_window(self.layout.caption) or not self.alive(),
                          60, 0.1)
        self.window = x_session.find_window(self.layout.caption)
        if not self.window:
            ended = "still runs" if self.alive() else f"ended with exit code {self.process.returncode}"
            raise SuiteStopped(f'the window "{self.layout.caption}" did not appear; the program {ended}')
        self.learn_controls()

    def start_desktop(self):
        """Starts Wine's desktop process, once a run, and waits, bounded, until the desktop has its
        display. The first window of a Wine session starts that process itself but waits for it
        only 10 s; on a busy machine (the emulated one under load) it is not ready by then, and
        every program of the session gets no display driver at all: its window cannot be made,
        nor the box that would say so, and it ends with its start-up failure code 255 ("The
        explorer process failed to start", Wine says). On Windows the desktop is always there.
        Nothing may ask Wine for the desktop before this process has made it: it would start a
        second one and give up after 10 s (so the helper asks only once its X windows are seen)."""
        if self.desktop_ready:
            return
        # A lane's desktop outlives the run that started it, and serves the runs after it.
        lane = self.options.lane
        if not (lane and x_windows.windows_of_class("explorer.exe")):
            with open(Path(lane or self.work) / lane_session.DESKTOP_LOG, "ab") as log:
                desktop = self.wine.popen(["explorer.exe", "/desktop"], self.env, stdout=log,
                                          stderr=log)
            if not lane:
                self.processes.adopt(desktop)
            seconds = timing.bound(60)
            if not timing.wait_until(lambda: x_windows.windows_of_class("explorer.exe"), 60, 0.5):
                state = "still runs" if desktop.poll() is None else "ended"
                raise SuiteStopped(f"Wine's desktop process showed no X window within "
                                   f"{seconds:.0f} s ({state})")
        answer = self.ask("desktop", self.wait_ms(60), wait_ms=self.wait_ms(60))
        if not answer["ok"]:
            raise SuiteStopped(f"Wine's desktop within {timing.bound(60):.0f} s: {answer['reason']}")
        self.desktop_ready = True

    def outer_rect(self):
        window = self.require("window", self.layout.caption)
        return window["left"], window["top"], window["width"], window["height"]

    def frame_traits(self):
        return set(self.require("window", self.layout.caption)["styles"])

    def takes_input(self):
        return self.require("window", self.layout.caption)["enabled"]

    def system_face(self):
        face = self.require("window", self.layout.caption)["face"]
        return face & 0xFF, (face >> 8) & 0xFF, (face >> 16) & 0xFF

    def main_window_ready(self):
        """Enabled again: a box holds the main window disabled; under Wine it is activated again
        only by a click or settle()."""
        return self.takes_input()

    def box_window(self):
        return x_session.find_window(self.layout.box_title) if self.box_open() else ""

    def close_box(self):
        # A click on the main window under the box may have raised it over the box; a click that
        # comes before the box is active again may be lost.
        box = x_session.find_window(self.layout.box_title)
        if box:
            x_session.activate(box)
        self.require("wait-active", self.box_handle, self.wait_ms(), wait_ms=self.wait_ms())
        # Where its button is, is asked only now, and again until the box's X window holds it: a
        # box can be found visible before it is laid out and centred (seen under emulation: its
        # button "at" the screen's corner, far from the box), and Wine moves the box's X window to
        # where the box is after it said so: a click before that went to the window under it.
        places = []

        def button_on_box():
            shown = self.require("wait-box", 0)
            if "button_x" not in shown:
                raise SuiteStopped("no button on the box")
            places.append((shown["button_x"], shown["button_y"]))
            return holds(x_session.find_window(self.layout.box_title), places[-1])

        if not timing.wait_until(button_on_box, 10, 0.05):
            raise SuiteStopped(f"the box's window on screen never held its button at {places[-1]} "
                               f"(said before: {sorted(set(places[:-1]))})")
        button = places[-1]
        x_session.click_at(*button)
        closed = self.ask("wait-closed", self.box_handle, self.wait_ms(), wait_ms=self.wait_ms())
        if not closed["ok"]:
            raise SuiteStopped(f"the box did not close on a click at {button}: {closed['reason']}")

    def client_origin(self):
        """From where the system says a control's centre is: the frame on screen is the window
        manager's, the client area inside it Wine's."""
        row = next(iter(self.rows.values()))
        return (row["centre_x"] - row["left"] - row["width"] // 2,
                row["centre_y"] - row["top"] - row["height"] // 2)

    def put_on_clipboard(self, path):
        """The helper puts the text on the clipboard, so Wine has it before the keys ask for it."""
        self.require("clipboard", "Z:" + str(Path(path).resolve()).replace("/", "\\"))

    def activate(self):
        """Active as the X server says, and then as Wine says, with the focus back in the window:
        Wine takes the activation in later, and moves the focus then; a click before that was seen
        undone by it."""
        x_session.activate(self.window)
        if not timing.wait_until(lambda: self.require("window", self.layout.caption)["active"],
                                 10, 0.05):
            raise SuiteStopped("the main window did not become Wine's active window")

    def settle(self):
        self.activate()
