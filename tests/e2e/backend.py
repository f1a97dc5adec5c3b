"""What both back ends share: the program started in a real window, read back through its
long-lived helper (read_back_protocol.md), each control found by its kind and the name a screen
reader hears, never by where it stands. Input is real, sent through the desktop the program runs
on (x_session.XDesktop, or another with the same questions), and goes where the helper says the
control is. linux_program.py and windows_program.py add how each program starts and what only its
system can tell."""
import abc
import re
import subprocess
from pathlib import Path

import timing
from failures import SuiteStopped
from read_back import HelperError


class Backend(abc.ABC):
    """A way to run the program and see it. Capabilities, for what a back end cannot see:
      sees_controls      controls() gives each control's system class: it is a window of its own
      sees_window_state  takes_input() tells whether the main window takes input
    """

    name = ""
    shot_prefix = ""
    sees_controls = False
    sees_window_state = False
    # How the program is read back, for what a run reports of itself.
    read_through = ""
    # Roles a screen reader is told, by the kinds the checks ask for.
    accessible_roles: dict[str, set[str]] = {}
    # The role a back end reports in place of a kind's own, where it cannot tell that kind apart:
    # accepted, and said in the output as not checked.
    stand_in_roles: dict[str, str] = {}
    required_icons: list[int] = []
    # The keys that select all the text of the focused edit box.
    select_all_keys: tuple[str, ...] = ()

    def __init__(self, options, layout, work, processes, helper, desktop):
        self.options, self.layout, self.work, self.processes = options, layout, work, processes
        # The desktop it runs on: input, pictures and the windows as its window manager shows them.
        self.desktop = desktop
        # The read-back helper (read_back.ReadBackHelper), whichever helper it runs.
        self.helper = helper
        self.process = None
        self.window = ""
        # Each control's row as the helper last listed it at the start, by the layout's name.
        self.rows = {}
        self.box_handle = None
        self.box_buttons = []
        self.box_icons = 0

    # --- each back end's own ------------------------------------------------------------------

    @abc.abstractmethod
    def start(self, wrapper=()):
        """Starts the program (under `wrapper`, a command line, if any) and waits, bounded, for its
        window and its controls."""

    @abc.abstractmethod
    def outer_rect(self):
        """(x, y, width, height) of the main window on screen, frame included."""

    @abc.abstractmethod
    def frame_traits(self):
        """Set of "caption", "sysmenu", "minimizebox", "maximizebox", "resizable", "topmost" (kept
        above other programs' windows), "taskbar" (a window a taskbar lists)."""

    @abc.abstractmethod
    def box_window(self):
        """The X window of the program's open message box, or "" when none is open."""

    @abc.abstractmethod
    def close_box(self):
        """Answers the open box with its button; stops the suite when it does not close."""

    @abc.abstractmethod
    def client_origin(self):
        """Where the main window's client area begins on the screen, (x, y)."""

    def put_on_clipboard(self, path):
        """Puts the UTF-8 text of the file on the clipboard, where the program will find it."""
        self.desktop.set_clipboard(path)

    def takes_input(self):
        """With sees_window_state: whether the main window takes input."""
        raise NotImplementedError

    def system_face(self):
        """The system's 3D-face colour (r, g, b), or None where the back end cannot ask for it."""
        return None

    def activate(self):
        """Makes the main window the active one, as a click on its title bar does, and waits,
        bounded, until it is."""
        self.desktop.activate(self.window)

    def request_close(self):
        """Asks the main window to close as its close box does, through the desktop."""
        self.desktop.request_close(self.window)

    def settle(self):
        """Lets the main window take the focus back after a box closed."""

    # --- asked of the helper ----------------------------------------------------------------------

    def wait_ms(self, seconds=15):
        """A wait inside the helper, in milliseconds."""
        return int(timing.bound(seconds) * 1000)

    def ask(self, *fields, wait_ms=0):
        """The helper's answer (a dict), whether it said yes ("ok") or no ("reason")."""
        try:
            return self.helper.ask(*fields, wait_ms=wait_ms)
        except HelperError as error:
            raise SuiteStopped(f"the read-back helper: {error}") from None

    def require(self, *fields, wait_ms=0):
        """The helper's answer, which must be yes."""
        answer = self.ask(*fields, wait_ms=wait_ms)
        if not answer["ok"]:
            raise SuiteStopped(f"the read-back helper, asked {fields[0]}: "
                               f"{answer.get('reason', 'no')}")
        return answer

    def ask_while_busy(self, fields, complete):
        """The helper's answer once `complete(answer)` holds, asked again within a bound while it
        does not: a program busy with a long paste, or starved by a busy machine, leaves a
        question unanswered now and then (a refusal, or a text that is null), and what it did not
        say must not be taken for what it shows. The last answer when the bound runs out."""
        answer = {}

        def answered():
            answer.clear()
            answer.update(self.ask(*fields))
            return complete(answer)
        timing.wait_until(answered, 30, 0.2)
        return answer

    def control(self, name):
        """The fields that find a control: the window's caption, the control's kind and the name
        a screen reader hears."""
        return self.layout.caption, self.layout.kind(name), self.layout.heard_as(name)

    def read_text(self, name):
        """The control's text; stops the suite when it cannot be read."""
        answer = self.ask_while_busy(("text", *self.control(name)), lambda answer: answer["ok"])
        if not answer["ok"]:
            raise SuiteStopped(f"cannot read {name}: {answer['reason']}")
        return answer["text"]

    def wait_focus(self, name, seconds=15):
        """Waits, bounded, for the keyboard focus on the control: (whether it came, the name of the
        control that has it)."""
        ms = self.wait_ms(seconds)
        answer = self.ask("wait-focus", *self.control(name), ms, wait_ms=ms)
        got = self.layout.named(answer.get("focus_kind", ""), answer.get("focus_name", ""))
        return answer["ok"] and got == name, got

    def has_focus(self, name):
        return self.ask("wait-focus", *self.control(name), 0)["ok"]

    def controls(self):
        """One dict per control of the main window as the helper lists it: kind, name, left, top,
        width, height, visible, text, centre_x, centre_y; with sees_controls also class."""
        # A name is read through the accessibility interface, which a program busy starting may
        # leave unanswered too (null): asked again, as a text is.
        def every_text_read(answer):
            return answer["ok"] and all(row["text"] is not None and row.get("name", "") is not None
                                        for row in answer["controls"])
        answer = self.ask_while_busy(("controls", self.layout.caption), every_text_read)
        if not answer["ok"]:
            raise SuiteStopped(f"the read-back helper, asked controls: {answer['reason']}")
        silent = [row for row in answer["controls"] if row["text"] is None]
        if silent:
            raise SuiteStopped(f"{len(silent)} control(s) gave no text within the bound")
        return answer["controls"]

    def learn_controls(self):
        """Finds every control of the layout by its kind and name, once a start: where each is
        clicked, and where the client area lies. Stops the suite when one is missing."""
        rows = self.controls()
        self.rows = {self.layout.named(row.get("kind", ""), row.get("name", "")): row
                     for row in rows}
        missing = sorted(set(self.layout.controls) - set(self.rows))
        if missing:
            heard = [(row.get("kind"), row.get("name")) for row in rows]
            raise SuiteStopped(f"no control found for {missing}; the window has {heard}")

    def click(self, name, repeat=1):
        """Clicks the control with the mouse, at its centre as the helper found it in the client
        area (a program on Wayland does not know where the compositor put its window)."""
        row = self.rows[name]
        left, top = self.client_origin()
        self.desktop.click_at(left + row["left"] + row["width"] // 2,
                              top + row["top"] + row["height"] // 2, repeat)

    def click_clear_of(self, name, rect):
        """Clicks the control at a point of it that `rect` (x, y, width, height on the screen)
        does not cover: its centre, or else near one of its edges. Returns the point, or None
        (and clicks nothing) when `rect` covers all of them."""
        row = self.rows[name]
        left, top = self.client_origin()
        x, y, width, height = left + row["left"], top + row["top"], row["width"], row["height"]
        points = [(x + width // 2, y + height // 2), (x + 3, y + height // 2),
                  (x + width - 4, y + height // 2), (x + width // 2, y + 3),
                  (x + width // 2, y + height - 4)]
        covered_x, covered_y, covered_width, covered_height = rect
        point = next(((px, py) for px, py in points
                      if not (covered_x <= px < covered_x + covered_width and
                              covered_y <= py < covered_y + covered_height)), None)
        if point is not None:
            self.desktop.click_at(*point)
        return point

    def wait_box(self):
        """Waits, bounded, for a message box: (title, message), or None when none opened; stops the
        suite when it opens but does not become the active window. Its message is its first text
        of a label (its icon has none, its button is no label)."""
        def read_in_full(answer):
            if not answer["ok"]:
                return answer["reason"] == "no box"
            return answer.get("active") is False or answer["title"] is not None and all(
                child["text"] is not None for child in answer["children"])
        answer = self.ask("wait-box", self.wait_ms(), wait_ms=self.wait_ms())
        if not read_in_full(answer):
            answer = self.ask_while_busy(("wait-box", 0), read_in_full)
            if not read_in_full(answer):
                raise SuiteStopped(f"a box's texts could not be read: {answer.get('reason', answer)}")
        if not answer["ok"]:
            return None
        if not self.box_became_active(answer):
            raise SuiteStopped("a box opened but did not become the active window: keys go elsewhere")
        self.box_handle = answer.get("handle")
        message = next((child["text"] for child in answer["children"]
                        if child["text"] and child.get("kind") == "label"), "")
        self.box_buttons = [child["text"] for child in answer["children"]
                            if child.get("kind") == "button"]
        self.box_icons = sum(child.get("kind") == "icon" for child in answer["children"])
        return answer["title"], message

    def box_became_active(self, answer):
        """Whether the box just found took the keys: as the helper saw it where it can tell, else
        as the X server says, waited for within a bound."""
        if answer.get("active") is not None:
            return answer["active"]
        return bool(timing.wait_until(
            lambda: (box := self.box_window()) and self.desktop.active_window() == box, 10, 0.05))

    def box_open(self):
        return self.ask("wait-box", 0)["ok"]

    def accessible(self, title):
        """[(role, name)] of what a screen reader is told of the window titled so and what it
        shows."""
        answer = self.ask_while_busy(("accessible", title), lambda answer: answer["ok"])
        if not answer["ok"]:
            raise SuiteStopped(f"the read-back helper, asked accessible: {answer['reason']}")
        return [(row["role"], row["name"]) for row in answer["objects"]]

    def close(self):
        self.helper.close()

    # --- the process and the X window ---------------------------------------------------------

    def main_window_active(self):
        return self.desktop.active_window() == self.window

    def main_window_ready(self):
        """Whether the main window takes input, no box holding it: on Linux it is the active
        window again, as the X server says."""
        return self.main_window_active()

    def alive(self):
        return self.process is not None and self.process.poll() is None

    def exit_code(self):
        """Waits, bounded, for the program to end; None while it still runs."""
        try:
            return self.process.wait(timeout=timing.bound(10))
        except subprocess.TimeoutExpired:
            return None

    def rss_kib(self):
        status = Path(f"/proc/{self.process.pid}/status").read_text()
        return int(re.search(r"^VmRSS:\s+(\d+)", status, re.M).group(1))

    def icon_sizes(self):
        return self.desktop.icon_sizes(self.window)

    def screenshot(self, name, window=None, folder=None):
        """The screen, or the window with its frame, as a PNG under the screenshots folder (or
        `folder`)."""
        target = (Path(folder) / f"{name}.png" if folder else
                  Path(self.options.screenshots) / f"{self.shot_prefix}-{name}.png")
        # A click on the main window under a box raises it over the box, and a box just found
        # may not be painted yet: a picture of either would not show the box.
        desktop = self.desktop
        box = desktop.find_window(self.layout.box_title)
        if box:
            desktop.raise_window(box)
        shown = window or box or self.window
        if shown:
            timing.wait_until(desktop.painted(shown), 10, 0.2)
        desktop.screenshot(target, desktop.frame_rect(window) if window else None)
        print(f"screenshot: {target}", flush=True)
