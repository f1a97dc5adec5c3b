#!/usr/bin/env python3
"""Drives a built Kestavo program in a real window on a virtual X screen with real input events,
and checks what a user sees.

One set of checks runs against either program through a back end per way of running it: the
Linux program, and the Windows program under Wine. Each is read back as a screen reader reads it,
never by typing into it, through one long-lived helper per run that speaks one protocol: the AT-SPI
helper (atspi_helper.py) for the Linux program, the Win32 helper (driver.exe) for the Windows one.
Input is sent only where input is what a check checks. Every back end offers the same methods with
the same return types (Program); what only one of them can see is declared as a capability, not
asked of its name. The window's layout, the controls' roles and the program's messages come from
the program's own definitions, printed as JSON by kestavo_window_layout.

  driver.py --program linux|windows --suite end-to-end|locale|soak|memcheck|strace [options]

Every wait is on an event, bounded; the bounds are multiplied by one factor, --time-scale (or
KESTAVO_E2E_TIME_SCALE), for slow machines and emulated ones.

The Windows program runs under the Wine of the machine the driver runs on (wine.py): the host's
64-bit Wine for an x64 build; for the 32-bit one, the emulated machine's Wine, where x86_runs.py
runs this driver.
"""
import abc
import argparse
import contextlib
import json
import os
import re
import select
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import zipfile
from pathlib import Path

from wine import Wine, WineError, pe_machine
from read_back import HelperError, ReadBackHelper

HERE = Path(__file__).resolve().parent
SCREEN_WIDTH, SCREEN_HEIGHT = 1024, 768
OPENBOX_CONFIG = "/etc/xdg/openbox/rc.xml"


class Stop(Exception):
    """A failure after which the rest of the suite would only repeat it."""


class Report:
    def __init__(self):
        self.failures = 0

    def ok(self, what):
        print(f"ok: {what}", flush=True)

    def fail(self, what):
        print(f"FAIL: {what}", flush=True)
        self.failures += 1

    def check(self, passed, what, otherwise=None):
        if passed:
            self.ok(what)
        else:
            self.fail(otherwise or what)
        return passed


# The factor of every bound on a wait in this run (--time-scale), set once at the start.
TIME_SCALE = 1.0


def scaled(seconds):
    return seconds * TIME_SCALE


def poll(condition, seconds, interval=0.02):
    """Calls condition until it gives a true value, for at most `seconds`; returns the last value."""
    end = time.monotonic() + seconds
    while True:
        value = condition()
        if value or time.monotonic() >= end:
            return value
        time.sleep(interval)


def output(argv, timeout=30, **kwargs):
    """The command's output, or None when it failed or gave no answer within `timeout` (scaled):
    a tool that waits on a busy program is asked again by the poll around it, not given up on."""
    try:
        result = subprocess.run(argv, capture_output=True, encoding="utf-8", errors="replace",
                                check=False, timeout=scaled(timeout), **kwargs)
    except subprocess.TimeoutExpired:
        return None
    return result.stdout if result.returncode == 0 else None


def xdotool(*args):
    subprocess.run(["xdotool", *map(str, args)], check=False, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=scaled(60))


def painted(window):
    """A test of whether an X window shows its content: more than one colour, the same in two
    looks in a row (a window just raised shows what was on screen there until it repaints)."""
    looks = []

    def test():
        look = output(["import", "-window", str(window), "-format", "%# %[fx:standard_deviation]",
                       "info:"], timeout=30)
        looks.append(look)
        return look is not None and look.split()[-1] != "0" and looks[-2:-1] == [look]

    return test


def set_clipboard(path):
    """Puts the file's text on the clipboard for a paste, and waits, bounded, until the clipboard
    gives that text: xclip returns as soon as the copy it leaves serving the clipboard is started,
    and on a busy machine a paste before that copy has taken the clipboard gets the text put there
    before (one 1 MiB paste got the previous box's text so)."""
    subprocess.run(["xclip", "-selection", "clipboard", "-i", str(path)], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=scaled(60))
    text = Path(path).read_text(encoding="utf-8")
    if not poll(lambda: output(["xclip", "-selection", "clipboard", "-o"]) == text, scaled(60), 0.1):
        raise Stop(f"the clipboard does not give the text of {path} put on it")


class Processes:
    """Processes started in groups of their own, all ended on close whatever happened."""

    def __init__(self):
        self.started = []

    def start(self, argv, **kwargs):
        process = subprocess.Popen(argv, start_new_session=True, **kwargs)
        self.started.append(process)
        return process

    def close(self):
        for process in reversed(self.started):
            with contextlib.suppress(ProcessLookupError):
                os.killpg(process.pid, signal.SIGKILL)
            with contextlib.suppress(subprocess.TimeoutExpired):
                process.wait(timeout=5)


def first_line(read_end, seconds):
    """The first line a started process writes to the pipe `read_end`, or "" when none comes
    within `seconds` (scaled) or the pipe closes first."""
    text = b""
    end = time.monotonic() + scaled(seconds)
    with os.fdopen(read_end, "rb", buffering=0) as pipe:
        while b"\n" not in text:
            left = end - time.monotonic()
            if left <= 0 or not select.select([pipe], [], [], left)[0]:
                return ""
            chunk = pipe.read(256)
            if not chunk:
                break
            text += chunk
    return text.split(b"\n")[0].decode(errors="replace").strip()


def start_screen(processes, work):
    """Xvfb on a free display, with openbox managing its windows; sets DISPLAY."""
    read_end, write_end = os.pipe()
    # -noreset: an X server resets when its last client leaves, and refuses whoever connects
    # meanwhile; the tools asked before the window manager is up would now and then make it refuse
    # the manager. -r: without key repeat, since on a busy machine a key's release can come later
    # than the repeat delay, and the server then types the key again (a second "|" marker).
    with open(work / "xvfb.log", "wb") as log:
        processes.start(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                         f"{SCREEN_WIDTH}x{SCREEN_HEIGHT}x24", "-nolisten", "tcp", "-noreset", "-r"],
                        pass_fds=(write_end,), stdout=log, stderr=log)
    os.close(write_end)
    number = first_line(read_end, 30)
    if not number:
        raise Stop("Xvfb did not start: " + (work / "xvfb.log").read_text(errors="replace"))
    os.environ["DISPLAY"] = f":{number}"
    os.environ.pop("WAYLAND_DISPLAY", None)
    # openbox elides a title that does not fit beside its buttons, and a message box is too narrow
    # for its title beside four: with only the close button it reads in full.
    config = work / "openbox-rc.xml"
    config.write_text(re.sub(r"<titleLayout>.*?</titleLayout>", "<titleLayout>NLC</titleLayout>",
                             Path(OPENBOX_CONFIG).read_text()))
    # openbox names itself the window manager early in its start, and a window mapped before the
    # rest of its start is done is shown only then: the program is started once the command given
    # to --startup has run, when openbox is done starting.
    ready = work / "openbox.ready"
    ready.unlink(missing_ok=True)
    with open(work / "openbox.log", "wb") as log:
        openbox = processes.start(["openbox", "--config-file", str(config),
                                   "--startup", f"touch {shlex.quote(str(ready))}"], stdout=log, stderr=log)
    seconds = scaled(60)
    started = poll(lambda: openbox.poll() is not None or ready.exists(), seconds, 0.05)
    if not started or openbox.poll() is not None:
        raise Stop(f"openbox did not finish starting within {seconds:.0f} s")


def start_accessibility_bus(processes, work):
    """A private session bus with the AT-SPI bus on it, so that a Qt program started afterwards
    reports its accessible tree without a desktop; sets DBUS_SESSION_BUS_ADDRESS. Returns the
    addresses of both buses."""
    read_end, write_end = os.pipe()
    with open(work / "dbus.log", "wb") as log:
        processes.start(["dbus-daemon", "--session", "--nofork", f"--print-address={write_end}"],
                        pass_fds=(write_end,), stdout=log, stderr=log)
    os.close(write_end)
    address = first_line(read_end, 30)
    if not address:
        raise Stop("the session bus did not start: " + (work / "dbus.log").read_text(errors="replace"))
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
    # Asking for its address starts the accessibility bus by activation.
    reply = output(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                    "org.a11y.Bus.GetAddress"])
    accessibility_bus = re.search(r'string "([^"]+)"', reply or "")
    if accessibility_bus is None:
        raise Stop(f"no accessibility bus on the private session bus: {reply!r}")
    # The registry is started on the accessibility bus when first asked for; asked here, within a
    # bound, it is up before the program, whose accessibility bridge asks it while it starts.
    seconds = scaled(60)
    ping = output(["dbus-send", f"--bus={accessibility_bus.group(1)}", "--print-reply",
                   f"--reply-timeout={int(seconds * 1000)}", "--dest=org.a11y.atspi.Registry",
                   "/org/a11y/atspi/registry", "org.freedesktop.DBus.Peer.Ping"], timeout=90)
    if ping is None:
        raise Stop(f"the accessibility registry did not answer within {seconds:.0f} s")
    # No screen reader announces itself on this bus, so Qt is told to report all the same.
    os.environ["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
    return os.environ["DBUS_SESSION_BUS_ADDRESS"], accessibility_bus.group(1)


class Layout:
    """The main window as the description places it, what each control is for, and the
    program's messages."""

    def __init__(self, text):
        description = json.loads(text)
        self.caption = description["caption"]
        self.width, self.height = description["width"], description["height"]
        self.controls = {row["name"]: row for row in description["controls"]}
        self.tab_order = description["tab_order"]
        self.tab_order_blocked_hidden = description["tab_order_blocked_hidden"]
        self.initial_focus = description["initial_focus"]
        roles = description["roles"]
        self.result, self.blocked, self.first, self.last = (
            roles["result"], roles["blocked"], roles["first"], roles["last"])
        self.draw, self.clear = roles["draw"], roles["clear"]
        self.edit_boxes = [name for name in self.tab_order if self.kind(name) == "edit"]
        messages = description["messages"]
        self.box_title = messages["title"]
        self.empty_range, self.draw_again = messages["both_bounds_empty"], messages["draw_again"]

    def centre(self, name):
        row = self.controls[name]
        return row["left"] + row["width"] // 2, row["top"] + row["height"] // 2

    def at(self, left, top):
        for name, row in self.controls.items():
            if (row["left"], row["top"]) == (left, top):
                return name
        return f"nothing at {left},{top}"

    def kind(self, name):
        return self.controls[name]["kind"]

    def text(self, name):
        return self.controls[name]["text"]

    def taken(self, box, text):
        """What of `text` the edit box takes: its text_limit counts UTF-16 code units."""
        units = self.controls[box]["text_limit"] * 2
        return text.encode("utf-16-le")[:units].decode("utf-16-le", errors="ignore")

    def label(self, box):
        return self.controls[box]["label"]

    def heard_as(self, name):
        """The name a screen reader announces for the control."""
        return self.controls[name]["accessible_name"]

    def outer_rect(self):
        return ((SCREEN_WIDTH - self.width) // 2, (SCREEN_HEIGHT - self.height) // 2,
                self.width, self.height)


class Program(abc.ABC):
    """A way to run the program and see it: the interface every check is written against.
    Input is real (xdotool), screenshots are of the X screen. Each back end launches the program
    in its own way, and reads it back through a long-lived helper that speaks one protocol (one
    command a line, one JSON object a line): the Win32 helper's window queries for the Windows
    program, the AT-SPI helper for the Linux one, so that both are read as a screen reader reads
    them and never by typing into them. The reading is written once, here, against that protocol.

    Capabilities, for what a back end cannot see from outside:
      sees_controls      controls() gives the child windows' classes too
      sees_window_state  takes_input() tells whether the main window takes input
    """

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

    def __init__(self, options, layout, work, processes):
        self.options, self.layout, self.work, self.processes = options, layout, work, processes
        self.process = None
        self.window = ""
        # The factor of every bound: the run's own, times a tool's slow-down.
        self.time_scale = options.time_scale
        # The read-back helper (read_back.ReadBackHelper, whichever helper it runs).
        self.helper = None
        self.box_handle = None
        self.box_buttons = []

    def bound(self, seconds):
        """A wait's bound in seconds, scaled for this run."""
        return seconds * self.time_scale

    # --- each back end's own ------------------------------------------------------------------

    @abc.abstractmethod
    def start(self, wrapper=()):
        """Starts the program (under `wrapper`, a command line, if any) and waits for its window."""

    @abc.abstractmethod
    def outer_rect(self):
        """(x, y, width, height) of the main window on screen, frame included."""

    @abc.abstractmethod
    def frame_traits(self):
        """Set of "caption", "sysmenu", "minimizebox", "maximizebox", "resizable"."""

    @abc.abstractmethod
    def click(self, name, repeat=1):
        """Clicks the control with the mouse."""

    @abc.abstractmethod
    def box_window(self):
        """The X window of the program's open message box, or "" when none is open."""

    @abc.abstractmethod
    def answer_box(self):
        """Answers the open box with its button; stops the suite when it does not close."""

    def put_on_clipboard(self, path):
        """Puts the UTF-8 text of the file on the clipboard, where the program will find it."""
        set_clipboard(path)

    def client_origin(self):
        """Where the main window's client area begins on the screen, (x, y)."""
        info = output(["xwininfo", "-id", self.window]) or ""
        found = dict(re.findall(r"Absolute upper-left (X|Y):\s+(-?\d+)", info))
        return int(found.get("X", 0)), int(found.get("Y", 0))

    def paste(self, name, path):
        """Pastes the file's text over all the edit box holds with Ctrl+V. Waits, bounded, until
        the box holds as much of it as it takes (the layout's text_limit), so that nothing that
        follows can overtake a long paste; returns what the box then holds."""
        self.put_on_clipboard(path)
        self.focus(name)
        self.key(*self.select_all_keys, "ctrl+v")
        taken = self.layout.taken(name, Path(path).read_text())
        held = [None]

        def arrived():
            held[0] = self.read_text(name)
            return held[0] == taken
        poll(arrived, self.bound(60), 0.2)
        return held[0]

    def takes_input(self):
        """With sees_window_state: whether the main window takes input."""
        raise NotImplementedError

    def settle(self):
        """Lets the main window take the focus back after a box closed."""

    def own_checks(self, report):
        """The end-to-end checks only this back end has."""

    # --- read back through the helper ----------------------------------------------------------

    def wait_ms(self):
        """The bound of a wait inside the helper."""
        return int(self.bound(15) * 1000)

    def ask(self, *fields, wait_ms=0):
        """The helper's answer (a dict), whether it said yes ("ok") or no ("reason")."""
        self.helper.scale = self.time_scale
        try:
            return self.helper.ask(*fields, wait_ms=wait_ms)
        except HelperError as error:
            raise Stop(f"the read-back helper: {error}") from None

    def require(self, *fields, wait_ms=0):
        """The helper's answer, which must be yes."""
        answer = self.ask(*fields, wait_ms=wait_ms)
        if not answer["ok"]:
            raise Stop(f"the read-back helper, asked {fields[0]}: {answer.get('reason', 'no')}")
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
        poll(answered, self.bound(30), 0.2)
        return answer

    def read_text(self, name):
        """The control's text (str), read where the layout places it; stops the suite when it
        cannot be read."""
        row = self.layout.controls[name]
        answer = self.ask_while_busy(("text", self.layout.caption, row["left"], row["top"]),
                                     lambda answer: answer["ok"])
        if not answer["ok"]:
            raise Stop(f"cannot read {name}: {answer['reason']}")
        return answer["text"]

    def wait_focus(self, expected):
        """Waits, bounded, for the focus on the control `expected`: (whether it came, the name of
        the control that has it). The control is told by where it stands, which the layout gives
        each control once; where the helper tells the focused control's accessible name too, that
        must be the one the layout gives it."""
        row = self.layout.controls[expected]
        answer = self.ask("wait-focus", self.layout.caption, row["left"], row["top"], self.wait_ms(),
                          wait_ms=self.wait_ms())
        left, top = answer.get("focus_left", -1), answer.get("focus_top", -1)
        got = self.layout.at(left, top) if left >= 0 else "nothing"
        heard = answer.get("focus_name")
        if heard is not None and got in self.layout.controls and heard != self.layout.heard_as(got):
            got = f"{got} (heard as {heard!r})"
        return answer["ok"] and got == expected, got

    def focus(self, name):
        """Puts the focus on the control, so that keys pressed next go to it: clicks it and waits,
        bounded, until it has the focus (a key pressed at once after a click was now and then lost
        on a busy machine); stops the suite when the focus does not come. A control that already
        has the focus in the active window is not clicked: the focus could not show that such a
        click had been taken, and a key pressed after it was now and then lost under Wine."""
        row = self.layout.controls[name]
        if self.ask("wait-focus", self.layout.caption, row["left"], row["top"], 0)["ok"] and (
                output(["xdotool", "getactivewindow"]) or "").strip() == self.window:
            return
        self.click(name)
        matched, got = self.wait_focus(name)
        if not matched:
            raise Stop(f"a click on {name} left the focus on {got}")

    def wait_box(self):
        """Waits, bounded, for a message box: (title, message), or None when none opened. Its
        message is its first text of a label (its icon has none, its button is no label)."""
        def read_in_full(answer):
            if not answer["ok"]:
                return answer["reason"] == "no box"
            return not answer["active"] or answer["title"] is not None and all(
                child["text"] is not None for child in answer["children"])
        answer = self.ask("wait-box", self.wait_ms(), wait_ms=self.wait_ms())
        if not read_in_full(answer):
            answer = self.ask_while_busy(("wait-box", 0), read_in_full)
            if not read_in_full(answer):
                raise Stop(f"a box's texts could not be read: {answer.get('reason', answer)}")
        if not answer["ok"]:
            return None
        if not answer["active"]:
            raise Stop("a box opened but did not become the active window: keys go elsewhere")
        self.box_handle = answer.get("handle")
        message = next((child["text"] for child in answer["children"] if child["text"] and (
            child.get("class", "").lower() == "static" or child.get("role") == "label")), "")
        self.box_buttons = [child["text"] for child in answer["children"]
                            if child.get("class", "").lower() == "button"
                            or child.get("role") in self.accessible_roles["button"]]
        return answer["title"], message

    def box_open(self):
        return self.ask("wait-box", 0)["ok"]

    def accessible(self, title):
        """[(role, name)] of what a screen reader is told of the window titled so and what it
        shows."""
        answer = self.ask_while_busy(("accessible", title), lambda answer: answer["ok"])
        if not answer["ok"]:
            raise Stop(f"the read-back helper, asked accessible: {answer['reason']}")
        return [(row["role"], row["name"]) for row in answer["objects"]]

    def controls(self):
        """One dict per control of the main window: left, top, width, height (as the layout
        places them), visible and text; with sees_controls also class."""
        def every_text_read(answer):
            return answer["ok"] and all(row["text"] is not None for row in answer["controls"])
        answer = self.ask_while_busy(("controls", self.layout.caption), every_text_read)
        if not answer["ok"]:
            raise Stop(f"the read-back helper, asked controls: {answer['reason']}")
        silent = [row for row in answer["controls"] if row["text"] is None]
        if silent:
            raise Stop(f"{len(silent)} control(s) gave no text within the bound")
        return answer["controls"]

    def close(self):
        if self.helper is not None:
            self.helper.close()

    # --- shared -------------------------------------------------------------------------------

    def key(self, *keys):
        xdotool("key", "--delay", 20, *keys)

    def type(self, text):
        xdotool("type", "--delay", 20, text)

    def find_window(self, title):
        found = output(["xdotool", "search", "--onlyvisible", "--name", f"^{re.escape(title)}$"])
        return found.split()[0] if found else ""

    def activate(self, window=None):
        subprocess.run(["xdotool", "windowactivate", "--sync", window or self.window], check=False,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=self.bound(10))

    def alive(self):
        return self.process is not None and self.process.poll() is None

    def exit_code(self):
        """Waits, bounded, for the program to end; None while it still runs."""
        try:
            return self.process.wait(timeout=self.bound(10))
        except subprocess.TimeoutExpired:
            return None

    def rss_kib(self):
        status = Path(f"/proc/{self.process.pid}/status").read_text()
        return int(re.search(r"^VmRSS:\s+(\d+)", status, re.M).group(1))

    def icon_sizes(self):
        icons = output(["xprop", "-id", self.window, "_NET_WM_ICON"]) or ""
        return sorted({int(size) for size in re.findall(r"Icon \((\d+) x \d+\)", icons)})

    def screenshot(self, name, window=None, folder=None):
        """The screen, or the window with its frame, as a PNG under the screenshots folder (or
        `folder`)."""
        target = (Path(folder) / f"{name}.png" if folder else
                  Path(self.options.screenshots) / f"{self.shot_prefix}-{name}.png")
        # A click on the main window under a box raises it over the box, and a box just found
        # may not be painted yet: a picture of either would not show the box.
        box = self.find_window(self.layout.box_title)
        if box:
            xdotool("windowraise", box)
        shown = window or box or self.window
        if shown:
            poll(painted(shown), self.bound(10), 0.2)
        subprocess.run(["import", "-window", "root", str(target)], check=False, timeout=self.bound(60))
        if window is not None:
            x, y, width, height = self.frame_rect(window)
            subprocess.run(["convert", str(target), "-crop", f"{width}x{height}+{x}+{y}", "+repage",
                            str(target)], check=False, timeout=self.bound(60))
        print(f"screenshot: {target}", flush=True)

    def frame_rect(self, window):
        """A window's outer rectangle on screen, with the window manager's frame."""
        info = output(["xwininfo", "-id", window]) or ""
        extents = output(["xprop", "-id", window, "_NET_FRAME_EXTENTS"]) or ""
        values = {key: int(value) for key, value in
                  re.findall(r"(Absolute upper-left X|Absolute upper-left Y|Width|Height):\s+(-?\d+)", info)}
        left, right, top, bottom = map(int, re.findall(r"-?\d+", extents.split("=")[-1])[:4] or [0] * 4)
        return (values.get("Absolute upper-left X", 0) - left, values.get("Absolute upper-left Y", 0) - top,
                values.get("Width", 0) + left + right, values.get("Height", 0) + top + bottom)

    def type_into(self, name, text):
        """Replaces the text of an edit box by typing, or empties it, and waits, bounded, until the
        box holds the text: what follows starts from it. Stops the suite when it does not."""
        self.focus(name)
        self.key(*self.select_all_keys, "BackSpace")
        if text:
            self.type(text)
        held = [None]

        def typed():
            held[0] = self.read_text(name)
            return held[0] == text
        if not poll(typed, self.bound(10), 0.05):
            raise Stop(f"{name} holds {held[0]!r} after typing {text!r} into it")


class DebianPython:
    """Runs the AT-SPI helper (a Python script) as a process of its own, for the same client as
    the Win32 helper's: Debian's own Python has the AT-SPI bindings."""

    @staticmethod
    def popen(argv, env, **kwargs):
        return subprocess.Popen(["/usr/bin/python3", *map(str, argv)], env=env,
                                start_new_session=True, **kwargs)


class LinuxProgram(Program):
    """The Qt program, read back through its accessibility tree by the long-lived AT-SPI helper
    (atspi_helper.py): its controls are not X windows of their own. Accessibility is on in every
    suite, since that is how the program is read; the soak, memcheck and strace runs say so."""

    name = "linux"
    shot_prefix = "linux"
    read_through = ("AT-SPI with accessibility on: the program's accessibility bridge runs, as it "
                    "does for a user with a screen reader")
    select_all_keys = ("ctrl+a",)
    required_icons = [16, 32, 48]
    # AT-SPI's role names for what the checks expect. A push button is named "button" from
    # at-spi2-core 2.50 on (Debian 13), the same role by another name.
    accessible_roles = {"window": {"frame"}, "box": {"alert"}, "edit": {"text"},
                        "button": {"push button", "button"}, "text": {"label"}}

    def __init__(self, options, layout, work, processes, buses):
        super().__init__(options, layout, work, processes)
        # The session bus and the accessibility bus: the sockets the program may connect to
        # besides its display's.
        self.buses = buses
        self.window_pid = 0
        self.helper = ReadBackHelper(DebianPython(), HERE / "atspi_helper.py", dict(os.environ),
                                     work, self.time_scale)

    def start(self, wrapper=()):
        env = {**os.environ, "LANG": "C.UTF-8", "LANGUAGE": "zh_CN"}
        env.pop("QT_QPA_PLATFORM", None)
        with open(self.work / "program.out", "wb") as out, open(self.work / "program.err", "wb") as err:
            self.process = self.processes.start([*wrapper, self.options.exe], env=env, stdout=out,
                                                stderr=err)
        # The same bound as the Windows program's: on a machine busy with other suites and the
        # emulated machine, the start once took longer than 30 s.
        self.window = poll(lambda: self.find_window(self.layout.caption) or
                           self.process.poll() is not None, self.bound(60), 0.1)
        if not isinstance(self.window, str) or not self.window:
            if self.process.poll() is None:
                self.print_stacks()
                self.print_windows()
                raise Stop("the main window did not appear; the program still runs")
            raise Stop(f"the main window did not appear; the program ended with exit code "
                       f"{self.process.returncode}")
        found = re.search(r"= (\d+)", output(["xprop", "-id", self.window, "_NET_WM_PID"]) or "")
        self.window_pid = int(found.group(1)) if found else self.process.pid
        # Its accessibility tree is up a little after its window.
        if not poll(lambda: self.ask("accessible", self.layout.caption)["ok"], self.bound(30), 0.1):
            raise Stop("the program's window is not on the accessibility bus")

    def print_stacks(self):
        """Prints where each of the program's threads is: what a program that runs without showing
        its window waits for (seen on a busy machine while openbox was still starting)."""
        stacks = output(["gdb", "-nx", "-batch", "-iex", "set debuginfod enabled off", "-p",
                         str(self.process.pid), "-ex", "thread apply all bt"], timeout=120)
        print(f"--- the program's threads:\n{stacks or 'gdb could not read them'}", flush=True)

    def print_windows(self):
        """Prints the windows named as the program's main window as the X server has them (made?
        mapped? managed by the window manager?), and what the window manager manages."""
        named = (output(["xdotool", "search", "--name", f"^{re.escape(self.layout.caption)}$"]) or "").split()
        lines = [f"--- X windows named {self.layout.caption!r}: {' '.join(named) or 'none'}"]
        for window in named:
            state = re.search(r"Map State: (\w+)", output(["xwininfo", "-id", window]) or "")
            lines.append(f"{window}: {state.group(1) if state else 'no map state'}; "
                         f"{(output(['xprop', '-id', window, 'WM_STATE']) or '').strip()}")
        lines.append((output(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK", "_NET_CLIENT_LIST"]) or
                      "the root window's properties could not be read").strip())
        print("\n".join(lines), flush=True)

    def outer_rect(self):
        return self.frame_rect(self.window)

    def frame_traits(self):
        hints = output(["xprop", "-id", self.window, "WM_NORMAL_HINTS"]) or ""
        actions = output(["xprop", "-id", self.window, "_NET_WM_ALLOWED_ACTIONS"]) or ""
        sizes = re.findall(r"(?:minimum|maximum) size: (\d+) by (\d+)", hints)
        traits = {"caption"} if "_NET_WM_ACTION_MOVE" in actions else set()
        if "_NET_WM_ACTION_CLOSE" in actions:
            traits.add("sysmenu")
        if "_NET_WM_ACTION_MINIMIZE" in actions:
            traits.add("minimizebox")
        if "MAXIMIZE" in actions:
            traits.add("maximizebox")
        if "RESIZE" in actions or len(sizes) != 2 or sizes[0] != sizes[1]:
            traits.add("resizable")
        return traits

    def click(self, name, repeat=1):
        x, y = self.layout.centre(name)
        xdotool("mousemove", "--window", self.window, x, y, "click", "--repeat", repeat, "--delay", 5, 1)

    def visible_windows(self):
        """The program's windows on screen (the process that shows the main window, not a wrapper)."""
        return (output(["xdotool", "search", "--onlyvisible", "--pid", str(self.window_pid)]) or "").split()

    def box_window(self):
        return next((window for window in self.visible_windows() if window != self.window), "")

    @staticmethod
    def frame_of(window):
        """The window that holds `window` on screen: the window manager's frame, made anew each
        time it maps the window."""
        found = re.search(r"Parent window id: (\S+)", output(["xwininfo", "-id", window, "-tree"]) or "")
        return found.group(1) if found else ""

    def answer_box(self):
        box = poll(self.box_window, self.bound(10), 0.05)
        if not box:
            raise Stop("no box to answer")
        self.activate(box)
        frame = self.frame_of(box)
        self.key("Return")
        # The program shows every message in one window: a box that reopens at once with the next
        # message is the same window, in a new frame.
        if not poll(lambda: box not in self.visible_windows() or self.frame_of(box) != frame,
                    self.bound(10), 0.05):
            raise Stop("the box did not close on Enter")
        # The main window is active again, unless the next box has opened.
        if not poll(lambda: (output(["xdotool", "getactivewindow"]) or "").strip() == self.window
                    or self.box_open(), self.bound(10), 0.05):
            raise Stop("the main window was not activated again after the box")

    def own_checks(self, report):
        linux_start_failures(self, report)


def shipped_program(zip_path, built, work):
    """kestavo.exe as the zip carries it, once it is known to be the file just built."""
    with zipfile.ZipFile(zip_path) as archive:
        shipped = archive.read("kestavo.exe")
    if shipped != Path(built).read_bytes():
        raise Stop(f"kestavo.exe in {zip_path} is not {built}")
    program = work / "shipped" / "kestavo.exe"
    program.parent.mkdir()
    program.write_bytes(shipped)
    print(f"driving kestavo.exe from {zip_path} (the same bytes as {built})", flush=True)
    return str(program)


def ensure_locale(lang):
    """Wine renders Chinese only under a Chinese locale, which may have to be made first."""
    wanted = lang.lower().replace("-", "")
    known = (output(["locale", "-a"]) or "").lower().replace("-", "").split()
    if lang.split(".")[0] not in ("C", "POSIX") and wanted not in known:
        base, _, charset = lang.partition(".")
        subprocess.run(["localedef", "-i", base, "-f", charset or "UTF-8", lang], check=True)


class WindowsProgram(Program):
    """kestavo.exe under Wine, read back through the Win32 API by the long-lived helper."""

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
    # texts, where Windows says dialog, push button and static text.
    stand_in_roles = {"box": "client", "button": "client", "text": "client"}

    def __init__(self, options, layout, work, processes, wine):
        super().__init__(options, layout, work, processes)
        self.wine = wine
        self.env = {**os.environ, "LANG": options.lang, "LC_ALL": options.lang}
        self.shot_prefix = f"windows-{wine.arch}-{options.lang.split('.')[0]}"
        self.helper = ReadBackHelper(wine, options.helper, self.env, work, self.time_scale)
        self.centres = {}
        self.desktop = None

    def start(self, wrapper=()):
        if wrapper:
            raise Stop("the Windows program runs under no wrapper")
        self.start_desktop()
        with open(self.work / "program.log", "ab") as log:
            self.process = self.wine.popen([self.options.exe], self.env, stdout=log, stderr=log)
        self.processes.started.append(self.process)
        # Nothing is believed before the window is seen: a program that cannot run may well end
        # with exit code 0 and show nothing.
        poll(lambda: self.find_window(self.layout.caption) or not self.alive(), self.bound(60), 0.1)
        self.window = self.find_window(self.layout.caption)
        if not self.window:
            ended = "still runs" if self.alive() else f"ended with exit code {self.process.returncode}"
            raise Stop(f'the window "{self.layout.caption}" did not appear; the program {ended}')
        self.centres = {self.layout.at(row["left"], row["top"]): (row["centre_x"], row["centre_y"])
                        for row in self.require("controls", self.layout.caption)["controls"]}
        if not set(self.layout.controls) <= set(self.centres):
            raise Stop(f"controls found: {sorted(self.centres)}")

    def start_desktop(self):
        """Starts Wine's desktop process, once a run, and waits, bounded, until the desktop has its
        display. The first window of a Wine session starts that process itself but waits for it
        only 10 s; on a busy machine (the emulated one under load) it is not ready by then, and
        every program of the session gets no display driver at all: its window cannot be made,
        nor the box that would say so, and it ends with its start-up failure code 255 ("The
        explorer process failed to start", Wine says). On Windows the desktop is always there.
        Nothing may ask Wine for the desktop before this process has made it: it would start a
        second one and give up after 10 s (so the helper asks only once its X windows are seen)."""
        if self.desktop is not None:
            return
        with open(self.work / "desktop.log", "ab") as log:
            self.desktop = self.wine.popen(["explorer.exe", "/desktop"], self.env, stdout=log, stderr=log)
        self.processes.started.append(self.desktop)
        seconds = self.bound(60)
        if not poll(lambda: output(["xdotool", "search", "--classname", "^explorer\\.exe$"]),
                    seconds, 0.2):
            raise Stop(f"Wine's desktop process showed no X window within {seconds:.0f} s "
                       f"({'still runs' if self.desktop.poll() is None else 'ended'})")
        answer = self.ask("desktop", int(seconds * 1000), wait_ms=int(seconds * 1000))
        if not answer["ok"]:
            raise Stop(f"Wine's desktop within {seconds:.0f} s: {answer['reason']}")

    def outer_rect(self):
        window = self.require("window", self.layout.caption)
        return window["left"], window["top"], window["width"], window["height"]

    def frame_traits(self):
        return set(self.require("window", self.layout.caption)["styles"])

    def takes_input(self):
        return self.require("window", self.layout.caption)["enabled"]

    def click(self, name, repeat=1):
        x, y = self.centres[name]
        xdotool("mousemove", "--sync", x, y, "click", "--repeat", repeat, "--delay", 5, 1)

    def box_window(self):
        return self.find_window(self.layout.box_title) if self.box_open() else ""

    def answer_box(self):
        # A click on the main window under the box may have raised it over the box; a click that
        # comes before the box is active again may be lost.
        box = self.find_window(self.layout.box_title)
        if box:
            self.activate(box)
        self.require("wait-active", self.box_handle, self.wait_ms(), wait_ms=self.wait_ms())
        # Where its button is, is asked only now: a box can be found visible before it is laid out
        # and centred (seen under emulation: its button "at" the screen's corner, far from the box).
        shown = self.require("wait-box", 0)
        if "button_x" not in shown:
            raise Stop("no button on the box")
        button = (shown["button_x"], shown["button_y"])
        xdotool("mousemove", "--sync", *button, "click", 1)
        closed = self.ask("wait-closed", self.box_handle, self.wait_ms(), wait_ms=self.wait_ms())
        if not closed["ok"]:
            raise Stop(f"the box did not close on a click at {button}: {closed['reason']}")

    def client_origin(self):
        """From where the system says the controls' centres are: the frame on screen is the
        window manager's, the client area inside it Wine's."""
        name, (x, y) = next(iter(self.centres.items()))
        left, top = self.layout.centre(name)
        return x - left, y - top

    def put_on_clipboard(self, path):
        """The helper puts the text on the clipboard, so Wine has it before the keys ask for it."""
        self.require("clipboard", "Z:" + str(Path(path).resolve()).replace("/", "\\"))

    def settle(self):
        self.activate()

    def own_checks(self, report):
        if self.options.front_end_test:
            windows_front_end_test(self, report)


# --- the checks, each against either program ------------------------------------------------------

def check_window(p, report):
    """The window as the window manager shows it. Catches a window of another size or place, one
    that can be resized or maximised, one without its icons, and one that starts disabled."""
    layout = p.layout
    rect = poll(lambda: (r := p.outer_rect()) == layout.outer_rect() and r, p.bound(10)) or p.outer_rect()
    report.check(rect == layout.outer_rect(), f"outer rectangle {layout.width}x{layout.height} centred",
                 f"outer rectangle {rect}, expected {layout.outer_rect()} (x y width height)")
    traits = p.frame_traits()
    report.check({"caption", "sysmenu", "minimizebox"} <= traits and not {"maximizebox", "resizable"} & traits,
                 "caption, system menu and minimise box, no maximise box, fixed frame",
                 f"frame: {sorted(traits)}")
    icons = p.icon_sizes()
    report.check(all(size in icons for size in p.required_icons), f"icons {icons}",
                 f"icons seen by the window manager: {icons}, expected {p.required_icons}")
    if p.sees_window_state:
        report.check(p.takes_input(), "the window starts enabled", "the window starts disabled")


class Picture:
    """The main window's client area as a person sees it: one screenshot's RGB pixels, read
    through ImageMagick (a P6 portable pixmap), at the layout's coordinates."""

    def __init__(self, p, name):
        shot = p.work / f"{name}.png"
        subprocess.run(["import", "-window", "root", str(shot)], check=False, timeout=p.bound(60))
        x0, y0 = p.client_origin()
        data = subprocess.run(["convert", str(shot), "-crop", f"{p.layout.width}x{p.layout.height}"
                               f"+{x0}+{y0}", "+repage", "-depth", "8", "ppm:-"],
                              capture_output=True, check=False, timeout=p.bound(60)).stdout
        found = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
        if found is None:
            raise Stop(f"cannot read the screenshot {shot}")
        self.width = int(found.group(1))
        self.pixels = data[found.end():]
        self.layout = p.layout

    def rgb(self, x, y):
        at = (y * self.width + x) * 3
        return tuple(self.pixels[at:at + 3]) if len(self.pixels) >= at + 3 else (255, 255, 255)

    def inside(self, name, inset=0):
        """[(x, y, (r, g, b))] of the control's rectangle, `inset` pixels in from its edges."""
        row = self.layout.controls[name]
        return [(x, y, self.rgb(row["left"] + x, row["top"] + y))
                for y in range(inset, row["height"] - inset) for x in range(inset, row["width"] - inset)]


def ink(rgb):
    """A pixel of text on the window's light grey, antialiased edges included."""
    return sum(rgb) < 3 * 170


def coloured(rgb):
    """A pixel of a selection's highlight: no grey, black or white of text and frames has it."""
    return max(rgb) - min(rgb) > 60


def seen(p, name, faults):
    """Screenshots the window until `faults(picture)` finds none, bounded: a busy machine may paint
    late. Returns the faults of the last picture."""
    found = []

    def painted_right():
        found[:] = faults(Picture(p, name))
        return not found
    poll(painted_right, p.bound(10), 0.5)
    return found


def label_faults(p, picture):
    faults = []
    for name, row in p.layout.controls.items():
        if p.layout.kind(name) != "label":
            continue
        text = repr(p.layout.text(name))
        pixels = [(x, y, rgb) for x, y, rgb in picture.inside(name) if ink(rgb)]
        darkest = min((sum(rgb) // 3 for _, _, rgb in pixels), default=255)
        if darkest >= 64 or any(coloured(rgb) for _, _, rgb in pixels):
            faults.append(f"label {text}: its text is not dark grey or black (darkest {darkest} of 255)")
            continue
        left = min(x for x, _, _ in pixels)
        above, below = min(y for _, y, _ in pixels), row["height"] - 1 - max(y for _, y, _ in pixels)
        if left > 3 or abs(above - below) > 2 or above == 0 or below == 0:
            faults.append(f"label {text}: its text starts {left} pixels from its left edge, "
                          f"{above} from its top and {below} from its bottom")
    return faults


def check_labels(p, report):
    """Each label shows its text where a person reads it next to its box: in the system's dark text
    colour, from the label's left edge, centred in its height, without a border. Catches grey or
    coloured label text, a label without its text, text aligned right, centred or to the top, and
    a framed label."""
    faults = seen(p, "labels", lambda picture: label_faults(p, picture))
    report.check(not faults, "each label shows dark text from its left edge, centred in its height",
                 "; ".join(faults))


def check_selection_shown_with_focus(p, report):
    """On boxes holding text: a box's selection shows while it has the focus and is hidden once
    the focus moves on, as in every dialog. Tab selects the text of the box it enters. Catches a
    box that still shows its selection without the focus (a teacher cannot tell which box the keys
    go to), and Tab into a box that does not select its text."""
    layout = p.layout
    p.focus(layout.first)
    p.key(*p.select_all_keys, "Tab")
    matched, got = p.wait_focus(layout.last)
    if not matched:
        raise Stop(f"Tab from {layout.first}: focus on {got!r}, expected {layout.last}")

    def faults(picture):
        shown = {name: sum(coloured(rgb) for _, _, rgb in picture.inside(name, inset=4))
                 for name in (layout.first, layout.last)}
        right = shown[layout.last] > 0 and shown[layout.first] == 0
        return [] if right else [f"highlighted pixels: {shown}, expected some in {layout.last} only"]
    found = seen(p, "selection", faults)
    report.check(not found, "Tab selects the text of the box it enters; the box it left hides its "
                 "selection", "; ".join(found))


CLASSES = {"edit": "Edit", "button": "Button", "label": "Static"}


def check_controls(p, report):
    """Each control is a window of its own, of its kind's system class, at its place, showing its
    text. Catches a control moved, resized, left out, of another kind or with another text."""
    if not p.sees_controls:
        print("note: this program's controls are no windows of their own; they are checked in process",
              flush=True)
        return
    rows = p.controls()
    failures = report.failures
    if len(rows) != len(p.layout.controls):
        report.fail(f"expected {len(p.layout.controls)} controls, found {len(rows)}")
    for name, want in p.layout.controls.items():
        row = next((r for r in rows if (r["left"], r["top"], r["width"], r["height"]) ==
                    (want["left"], want["top"], want["width"], want["height"])), None)
        if row is None or not row["visible"] or row["class"] != CLASSES[want["kind"]]:
            report.fail(f"no visible {want['kind']} {name} at {want['left']},{want['top']}: {row}")
            continue
        if row["text"] != want["text"]:
            report.fail(f"{name} says {row['text']!r}, not {want['text']!r}")
    if report.failures == failures:
        report.ok(f"{len(rows)} controls at their places with their texts")


def check_announced(p, report, title, expected, unheard=()):
    """A screen reader hears each (role, name) of `expected` exactly once from the window titled
    `title`, every edit box by some name, and nothing named as one of `unheard` (what is hidden).
    Catches a control named by another's text, a missing or doubled name, an unnamed box, a hidden
    control still heard, and a control of the wrong role where the back end tells roles apart."""
    stand_ins = p.stand_in_roles
    roles = {kind: known | ({stand_ins[kind]} if kind in stand_ins else set())
             for kind, known in p.accessible_roles.items()}
    tree = []

    def faults():
        wrong = [f"{role} {name!r}" for role, name in expected
                 if sum(r in roles[role] and n == name for r, n in tree) != 1]
        wrong += [f"{r} {n!r}" for r, n in tree if n in unheard or (r in roles["edit"] and not n)]
        return wrong

    def heard():
        tree[:] = p.accessible(title)
        return not faults()
    poll(heard, p.bound(10), 0.1)
    report.check(not faults(), f"a screen reader hears {', '.join(name for _, name in expected)}",
                 f"a screen reader hears none, several or a wrong one of {faults()} in {tree}")
    unchecked = sorted({kind for kind, name in expected if (stand_ins.get(kind), name) in tree})
    if unchecked:
        print(f"note: the roles of {', '.join(unchecked)} are not checked here: this back end "
              f"reports them as {', '.join(sorted({stand_ins[k] for k in unchecked}))}", flush=True)


def check_announced_window(p, report, boxes):
    """The window by its caption, each of `boxes` by its label's text and each button by its own;
    the label of a box left out is not heard. Catches what check_announced catches, for the main
    window."""
    layout = p.layout
    hidden = [layout.text(layout.label(box)) for box in layout.edit_boxes if box not in boxes]
    buttons = [name for name in layout.tab_order if layout.kind(name) == "button"]
    check_announced(p, report, layout.caption,
                    [("window", layout.caption)] + [("edit", layout.heard_as(box)) for box in boxes] +
                    [("button", layout.heard_as(button)) for button in buttons], hidden)


def check_announced_box(p, report, message):
    """The open box is heard by its title and message. Catches a box a screen reader cannot
    name or whose message it does not hear."""
    check_announced(p, report, p.layout.box_title, [("box", p.layout.box_title), ("text", message)])


def check_first_focus(p, report):
    """On a program just started. Catches a program that starts with the focus on any other
    control, or on none."""
    first = p.layout.initial_focus
    matched, got = p.wait_focus(first)
    report.check(matched, f"first focus on {first}", f"first focus: {got!r}, expected {first}")


def check_tab_order(p, report, order, keys_forward=("Tab",), keys_back=("shift+Tab",)):
    """Tab and Ctrl+Tab visit the order round from its first control, Shift+Tab and Ctrl+Shift+Tab
    go the other way (Windows' dialog convention). Catches a program whose keys skip a control,
    visit one out of order (two buttons or two boxes swapped included), stop, or do not wrap."""
    for keys, step in ((keys_forward, 1), (keys_back, -1)):
        for key in keys:
            p.focus(order[0])
            seen, failed = [], None
            for index in range(1, len(order) + 1):
                expected = order[(index * step) % len(order)]
                p.key(key)
                matched, got = p.wait_focus(expected)
                seen.append(got)
                if not matched:
                    failed = f"{key} #{index}: focus on {got!r}, expected {expected}"
                    break
            report.check(failed is None, f"{key} visits {len(order)} controls round in order",
                         failed)


def expect_box(p, report, message):
    """The box that opened shows `message` under the program's title for boxes, with one button.
    Catches another title or message, and a box with more buttons than OK (a Cancel that would
    leave the teacher asking what it cancels)."""
    seen = p.wait_box()
    if seen is None:
        raise Stop(f"no box {message!r}")
    title = p.layout.box_title
    report.check(seen == (title, message) and len(p.box_buttons) == 1,
                 f"box {message!r} titled {title!r}, one button {p.box_buttons}",
                 f"box {seen} with buttons {p.box_buttons}, expected {(title, message)} and one")


def tab_from_result_box(p, key, expected):
    """Clicks the result box and presses `key` once; stops the suite unless the focus is then on
    `expected`, the control the caller's check goes on with: it would press keys on the wrong
    control. Catches a program whose `key` from the result box goes anywhere else."""
    layout = p.layout
    p.focus(layout.result)
    p.key(key)
    matched, got = p.wait_focus(expected)
    if not matched:
        raise Stop(f"{key} from {layout.result}: focus on {got!r}, expected {expected}")


def draw_once(p):
    """Draws from 3..7 and waits for the number: the first draw hides the blocked number's box
    for good, whichever draw that is."""
    layout = p.layout
    p.type_into(layout.first, "3")
    p.type_into(layout.last, "7")
    p.click(layout.draw)
    value = poll(lambda: (text := p.read_text(layout.result)) and text, p.bound(10))
    if not drawn_from_3_to_7(value):
        raise Stop(f"a draw from 3..7 gave {value!r}")


def drawn_from_3_to_7(value):
    return bool(value) and value.isdigit() and 3 <= int(value) <= 7


def check_enter_does_nothing(p, report):
    """On a program that has not drawn yet (its blocked number's box still shown). Catches a
    program whose Enter clicks the focused draw button (a box opens, as the range is empty) or
    moves the focus."""
    layout = p.layout
    order = layout.tab_order
    tab_from_result_box(p, "Tab", layout.draw)
    p.key("Return", "Tab")
    expected = order[(order.index(layout.draw) + 1) % len(order)]
    matched, got = p.wait_focus(expected)
    report.check(matched and not p.box_open(), "Enter on a focused button clicks nothing",
                 f"after Enter and Tab: focus {got!r}, expected {expected}; a box open: {p.box_open()}")


def check_empty_range(p, report):
    """Both range boxes and the blocked number empty (as the program starts): the warning, then the
    draw of 0 meets the empty blocked number. No input reaches the main window while a box is
    open. Catches a program that draws from an empty range without a warning, shows a wrong
    title or message, lets a click or a key through to the window under a box, keeps the rejected
    number, or leaves the focus anywhere but on the draw button after the box."""
    layout = p.layout
    p.type_into(layout.first, "")
    p.type_into(layout.last, "")
    p.click(layout.draw)
    expect_box(p, report, layout.empty_range)
    check_announced_box(p, report, layout.empty_range)
    if p.sees_window_state:
        report.check(not p.takes_input(), "the main window is disabled under the box")
    p.click(layout.first)
    p.type("9")
    p.screenshot("message-empty-range", p.box_window())
    p.answer_box()
    expect_box(p, report, layout.draw_again)
    check_announced_box(p, report, layout.draw_again)
    p.screenshot("message-draw-again", p.box_window())
    p.answer_box()
    p.settle()
    matched, got = p.wait_focus(layout.draw)
    report.check(matched, "the focus returns to the draw button after the box", f"focus on {got!r}")
    report.check(p.read_text(layout.result) == "", "the rejected number is emptied")
    first = p.read_text(layout.first)
    report.check(first == "", "a click and typing under the box reach nothing",
                 f"the first range box took {first!r} under the box")


def check_after_first_draw(p, report):
    """After a draw the blocked number's box and its label are gone: from the screen, from what a
    screen reader hears, and from the Tab order. Catches a program that hides neither, only one of
    them, or another control too."""
    layout = p.layout
    draw_once(p)
    shown = {(row["left"], row["top"]) for row in p.controls() if row["visible"]}
    hidden = sorted(name for name, row in layout.controls.items()
                    if (row["left"], row["top"]) not in shown)
    report.check(hidden == sorted((layout.blocked, layout.label(layout.blocked))),
                 "the blocked number's box and label are gone after the first draw",
                 f"hidden after the first draw: {hidden}")
    check_announced_window(p, report, [box for box in layout.edit_boxes if box != layout.blocked])
    check_tab_order(p, report, layout.tab_order_blocked_hidden, ("Tab",), ("shift+Tab",))


def check_draws(p, report):
    """Five draws from 3..7, each cleared. Catches a draw outside the range, no number drawn, and
    a clear button that leaves the number."""
    layout = p.layout
    p.type_into(layout.first, "3")
    p.type_into(layout.last, "7")
    drawn = []
    for round_ in range(5):
        p.click(layout.draw)
        value = poll(lambda: (text := p.read_text(layout.result)) and text, p.bound(5))
        drawn.append(value)
        if round_ == 0:
            p.screenshot("drawn", p.window)
        p.click(layout.clear)
        if not poll(lambda: p.read_text(layout.result) == "", p.bound(5)):
            report.fail(f"clear after draw {round_ + 1}")
    report.check(all(map(drawn_from_3_to_7, drawn)),
                 f"five draws in 3..7 ({' '.join(map(str, drawn))}), each cleared",
                 f"draws of 3..7 gave {drawn}")


def check_full_width_digits(p, report):
    """Full-width digits, as a Chinese input method gives them, bound the range as the digits do.
    They arrive by the clipboard: Wine's X keyboard gives every key mapped to such a character one
    virtual key, so typed ones come out as another character. Catches a program that refuses or
    changes full-width digits, and one that reads them as no number."""
    layout = p.layout
    for name, text in ((layout.first, "３"), (layout.last, "７")):
        path = p.work / "full-width.txt"
        path.write_text(text, encoding="utf-8")
        p.paste(name, path)
    held = p.read_text(layout.first), p.read_text(layout.last)
    p.click(layout.draw)
    value = poll(lambda: (text := p.read_text(layout.result)) and text, p.bound(5))
    report.check(held == ("３", "７") and drawn_from_3_to_7(value),
                 f"full-width ３ and ７ pasted into the range boxes draw {value}",
                 f"full-width digits: the range boxes hold {held}, the draw gave {value!r}")
    p.click(layout.clear)
    if not poll(lambda: p.read_text(layout.result) == "", p.bound(5)):
        report.fail("clear after the draw from full-width digits")


def check_space(p, report):
    """The space bar clicks the focused button: the draw button draws, the clear button clears.
    Catches a program whose space bar does nothing on a button, or clicks another one."""
    layout = p.layout
    draw_once(p)
    p.click(layout.clear)
    if not poll(lambda: p.read_text(layout.result) == "", p.bound(5)):
        raise Stop("the clear button did not empty the result box")
    tab_from_result_box(p, "Tab", layout.draw)
    p.key("space")
    value = poll(lambda: (text := p.read_text(layout.result)) and text, p.bound(5))
    report.check(drawn_from_3_to_7(value),
                 "the space bar clicks the focused draw button", f"space drew {value!r}")
    tab_from_result_box(p, "shift+Tab", layout.clear)
    p.key("space")
    report.check(poll(lambda: p.read_text(layout.result) == "", p.bound(5)),
                 "the space bar clicks the focused clear button")


def check_exit(p, report, keys):
    """Catches a program that stays open on `keys` or ends with an error code."""
    p.activate()
    p.key(keys)
    code = p.exit_code()
    report.check(code == 0, f"{keys} closes the window with exit code 0",
                 f"{keys}: exit code {code}" if code is not None else f"{keys}: the program still runs")


def check_blocked_number(p, report):
    """On a program that has not drawn yet. Catches a program that shows the blocked number, asks
    without its message, or warns twice when the range is empty and 0 is drawn."""
    layout = p.layout
    p.type_into(layout.blocked, "5")
    p.type_into(layout.first, "5")
    p.type_into(layout.last, "5")
    p.click(layout.draw)
    expect_box(p, report, layout.draw_again)
    p.screenshot("message-box", p.box_window())
    p.answer_box()
    report.check(p.read_text(layout.result) == "", "the blocked number is not shown")
    # Both range boxes empty with 5 blocked: one warning, then 0 is drawn.
    p.type_into(layout.first, "")
    p.type_into(layout.last, "")
    p.click(layout.draw)
    expect_box(p, report, layout.empty_range)
    p.answer_box()
    report.check(p.read_text(layout.result) == "0" and not p.box_open(),
                 "then an empty range draws 0, no second box")


def start_and_check_window(p, report):
    """Starts the program; its window, its controls and what a screen reader hears of them."""
    p.start()
    check_window(p, report)
    check_controls(p, report)
    check_announced_window(p, report, p.layout.edit_boxes)


def end_to_end(p, report):
    layout = p.layout
    start_and_check_window(p, report)
    check_labels(p, report)
    check_first_focus(p, report)
    p.screenshot("main-window", p.window)
    p.activate()
    check_tab_order(p, report, layout.tab_order, ("Tab", "ctrl+Tab"), ("shift+Tab", "ctrl+shift+Tab"))
    check_enter_does_nothing(p, report)
    check_empty_range(p, report)
    check_after_first_draw(p, report)
    check_draws(p, report)
    check_selection_shown_with_focus(p, report)
    check_full_width_digits(p, report)
    check_space(p, report)
    check_exit(p, report, "Escape")
    p.start()
    p.activate()
    check_blocked_number(p, report)
    check_exit(p, report, "alt+F4")
    p.own_checks(report)


def locale_checks(p, report):
    """The end-to-end checks whose outcome a locale can change: the texts shown and read back
    (caption, labels, both messages), what a screen reader hears, full-width digits, and the glyphs
    in the pictures. Keys, focus and the draws do not depend on it."""
    start_and_check_window(p, report)
    p.screenshot("main-window", p.window)
    p.activate()
    check_empty_range(p, report)
    check_full_width_digits(p, report)
    check_exit(p, report, "Escape")


# --- the soak ------------------------------------------------------------------------------------

def bad_texts(layout, size):
    def fill(unit, head=""):
        return head + unit * ((size - len(head.encode())) // len(unit.encode()))
    return {
        layout.result: fill("抽选学号abc１２３ ．－"),
        layout.blocked: fill("x", "3.5"),  # 3.5 is never a drawn number, whatever follows it
        layout.first: fill("9"),
        layout.last: fill("１"),
    }


def paste_bad_input(p, report, size):
    """Long and wrong texts pasted into every box, then a draw. Catches a box that takes more or
    less than its limit, and a program that hangs, crashes or opens a box on such input."""
    layout = p.layout
    for name, text in bad_texts(layout, size).items():
        path = p.work / f"{name}.txt"
        path.write_text(text, encoding="utf-8")
        held = p.paste(name, path)
        if not held:
            raise Stop(f"nothing arrived in {name} from a paste of {size} bytes")
        # Both programs take the same start of it, as much as the box's limit lets in.
        if held != layout.taken(name, text):
            raise Stop(f"{name} holds {len(held)} characters after the paste, not the "
                       f"{len(layout.taken(name, text))} it takes of the {len(text)} pasted")
        print(f"bad input: {name} holds {len(held)} characters of the {size} bytes pasted", flush=True)
    started = time.monotonic()
    p.click(layout.draw)
    value = poll(lambda: re.fullmatch(r"\d+", text := p.read_text(layout.result)) and text, p.bound(15), 0.25)
    if not value:
        raise Stop("after the draw from long texts the result box holds no number")
    if p.box_open():
        raise Stop("a box opened for a blocked number of 3.5")
    print(f"bad input: a draw gave {value}; answered in {time.monotonic() - started:.1f} s", flush=True)


def soak(p, report, draws, bad_input, wrapper=()):
    """Cycles of 20 normal draws of 1..4, 3 of the blocked number 5 and 2 with both range boxes
    empty, every box answered; no crash, no hang, and the draws with and without a box together
    grow resident memory by less than 1 MiB. Each result is read after its draw, so the count is of
    draws made: a normal draw follows a click on the clear button, so that its number is seen to
    arrive even where it repeats the last one. The growth is reported apart for draws without a
    box (with their clears), draws with a box and the retyping of the range between them, so that
    a regression points at its cause; the retyping, where the toolkit keeps what it needs for
    undo, counts only there. The program is read as the end-to-end checks read it; on Linux that
    is through its accessibility bridge, which then runs, and whose memory counts, as it does for
    a user with a screen reader.
    Catches a program that crashes or hangs over many draws, draws outside the range, shows the
    blocked number, stops answering a box, or leaks memory per draw."""
    layout = p.layout
    print(f"soak: {p.name}: read back through {p.read_through}", flush=True)
    p.start(wrapper)
    p.activate()
    if bad_input:
        paste_bad_input(p, report, bad_input)
    else:
        p.type_into(layout.blocked, "5")
    counts = {"normal": 0, "blocked": 0, "empty": 0, "retyped": 0}
    done, baseline, started = 0, None, time.monotonic()
    # KiB of resident memory gained during each kind of step once the first cycle is done; every
    # step of a cycle is one of them, so the three add up to the whole growth.
    growth = {"draws without a box": 0, "draws with a box": 0, "retyping": 0}

    def measured(kind, step):
        before = p.rss_kib() if baseline is not None else None
        step()
        if before is not None:
            growth[kind] += p.rss_kib() - before

    def retype(first, last):
        def step():
            p.type_into(layout.first, first)
            p.type_into(layout.last, last)
            counts["retyped"] += 1
        measured("retyping", step)

    def result_is(pattern, what):
        held = [None]

        def shown():
            held[0] = p.read_text(layout.result)
            return re.fullmatch(pattern, held[0])
        if not poll(shown, p.bound(15), 0.02):
            raise Stop(f"{what}: the result box shows {held[0]!r}")

    def normal_draws(count):
        def step():
            nonlocal done
            for _ in range(count):
                p.click(layout.clear)
                result_is("", f"the clear before draw {done + 1}")
                p.click(layout.draw)
                result_is("[1-4]", f"draw {done + 1} of 1..4")
                done += 1
                counts["normal"] += 1
        measured("draws without a box", step)

    def with_boxes(count, expected, message):
        def step():
            nonlocal done
            for _ in range(count):
                p.click(layout.draw)
                seen = p.wait_box()
                if seen != (layout.box_title, message):
                    raise Stop(f"draw {done + 1}: box {seen}, expected {(layout.box_title, message)}")
                p.answer_box()
                result_is(re.escape(expected), f"draw {done + 1}, after {message!r}")
                done += 1
        measured("draws with a box", step)

    while done < draws:
        retype("1", "4")
        normal_draws(min(20, draws - done))
        # After the bad input the blocked number is 3.5, which no draw can give.
        if not bad_input and done < draws:
            count = min(3, draws - done)
            retype("5", "5")
            with_boxes(count, "", layout.draw_again)
            counts["blocked"] += count
        if done < draws:
            count = min(2, draws - done)
            retype("", "")
            with_boxes(count, "0", layout.empty_range)
            counts["empty"] += count
        if not p.alive():
            raise Stop(f"the program ended (crashed?) after {done} draws")
        # Under a wrapper the process seen is the wrapper's, so memory is measured on plain runs only.
        if baseline is None and not wrapper:
            baseline = p.rss_kib()
            first_cycle = dict(counts)
        if done % 1000 < 25:
            print(f"{done} draws in {time.monotonic() - started:.0f} s", flush=True)
    print(f"soak: {p.name}: {done} draws ({counts['normal']} normal, {counts['blocked']} of the blocked "
          f"number, {counts['empty']} with empty ranges) in {time.monotonic() - started:.0f} s", flush=True)
    if not wrapper:
        final = p.rss_kib()
        print(f"soak: {p.name}: resident memory {baseline} KiB after the first cycle, {final} KiB at the "
              f"end: growth {final - baseline} KiB", flush=True)
        after = {kind: counts[kind] - first_cycle[kind] for kind in counts}
        steps = {"draws without a box": f"{after['normal']} draws and their clears",
                 "draws with a box": f"{after['blocked'] + after['empty']} boxes",
                 "retyping": f"{after['retyped']} retypings of the range"}
        for kind, kib in growth.items():
            print(f"soak: {p.name}: growth of {kind}: {kib} KiB over {steps[kind]}", flush=True)
        drawing = growth["draws without a box"] + growth["draws with a box"]
        report.check(drawing < 1024, "draws with and without a box grow resident memory by less than 1 MiB",
                     f"draws with and without a box grew resident memory by {drawing} KiB over {done} draws")
    check_exit(p, report, "Escape")


def checked_runs(p, report, tool):
    """The soak under valgrind's memcheck or strace: draws of every kind, and 16 KiB pasted into
    every edit box (under either tool the 1 MiB paste takes minutes; it has a run of its own).
    Accessibility is on, since the program is read back through it: under memcheck its bridge's
    code runs in the program and is checked with it (what it reports inside the toolkit is counted,
    not failed), and under strace the program connects to the session bus, to ask for the
    accessibility bus, and to the accessibility bus, as it does on a desktop with a screen reader:
    those two exact addresses are allowed beside the display's, and nothing else.
    Catches, under memcheck, a program that reads or writes memory it does not own, or leaks what
    its own code allocated; under strace, one that writes a file, changes the file system, or opens
    a socket anywhere else. Each run must leave a complete report of its own."""
    out = Path(p.options.work)
    runtime = out / "runtime"
    runtime.mkdir(mode=0o700, parents=True, exist_ok=True)
    os.environ["XDG_RUNTIME_DIR"] = str(runtime)  # as in a desktop session
    print(f"{tool}: the program is read back through {p.read_through}; allowed sockets besides "
          f"the display's: {', '.join(p.buses)}", flush=True)
    for index, (draws, bad_input) in enumerate(((50, 0), (25, 16384))):
        if tool == "memcheck":
            p.time_scale = p.options.time_scale * 8
            wrapper = ["valgrind", "--tool=memcheck", "--leak-check=full", "--num-callers=40",
                       "--xml=yes", f"--xml-file={out}/memcheck-{index}.%p.xml"]
        else:
            p.time_scale = p.options.time_scale * 4
            wrapper = ["strace", "-f", "-qq", "-o", f"{out}/strace-{index}.log",
                       "-e", "trace=%file,%network,%process"]
        soak(p, report, draws, bad_input, wrapper)
        if tool == "strace":
            analyse = subprocess.run([sys.executable, HERE / "check_strace.py", f"{out}/strace-{index}.log",
                                      *p.buses], check=False)
            report.check(analyse.returncode == 0, f"strace run {index}: nothing written, no foreign socket")
        else:
            analyse = subprocess.run([sys.executable, HERE / "check_valgrind.py", p.options.exe,
                                      *map(str, sorted(out.glob(f"memcheck-{index}.*.xml")))], check=False)
            report.check(analyse.returncode == 0,
                         f"memcheck run {index}: no invalid access, no leak of the program's own")


# --- what only one program has -------------------------------------------------------------------

def linux_start_failures(p, report):
    """No display, or no way for Qt to reach one: a plain message and exit code 255, never Qt's
    own abort. Catches a crash or a silent exit where a teacher would need to be told why."""
    for env_change in ({"DISPLAY": None}, {"DISPLAY": ":65000"}, {"QT_QPA_PLATFORM": "no-such-platform"}):
        env = {**os.environ, **{k: v for k, v in env_change.items() if v is not None}}
        for k, v in env_change.items():
            if v is None:
                env.pop(k, None)
        result = subprocess.run([p.options.exe], env=env, capture_output=True, text=True,
                                timeout=p.bound(30), check=False)
        report.check(result.returncode == 255 and re.search(r"^kestavo: .*(display|cannot start)",
                                                            result.stderr, re.M),
                     f"start with {env_change}: a plain message and exit code 255",
                     f"start with {env_change}: exit code {result.returncode}, {result.stderr!r}")


def windows_front_end_test(p, report):
    """The front end's in-process test, run in the same Wine. Catches the faults it names in its
    own output (what only the program itself can see, as its Tab order's hidden controls)."""
    result = p.wine.run([p.options.front_end_test], p.env, timeout=p.bound(120))
    print("".join(f"front end {line}\n" for line in result.stdout.splitlines()), end="", flush=True)
    report.check(result.returncode == 0, "the front end's in-process checks")


def open_program(options, work, processes, stack, started):
    """The back end for --program, with whatever it needs running."""
    if options.program == "linux":
        # In every suite: the program is read through its accessibility tree.
        buses = start_accessibility_bus(processes, work)
        layout = Layout(subprocess.run([options.layout], capture_output=True, encoding="utf-8",
                                       check=True, timeout=scaled(60)).stdout)
        program = LinuxProgram(options, layout, work, processes, buses)
        stack.callback(program.close)
        return program
    ensure_locale(options.lang)
    try:
        wine = Wine(pe_machine(options.exe), options.wine_prefix, options.time_scale)
    except WineError as error:
        raise Stop(str(error)) from None
    if options.zip:
        options.exe = shipped_program(options.zip, options.exe, work)
    stack.callback(wine.stop)
    try:
        wine.start(work, {**os.environ, "LANG": options.lang, "LC_ALL": options.lang})
    except WineError as error:
        raise Stop(str(error)) from None
    print(f"Wine ({wine.arch}) ready in {time.monotonic() - started:.0f} s", flush=True)
    layout = Layout(wine.run([options.layout], os.environ, scaled(60)).stdout)
    program = WindowsProgram(options, layout, work, processes, wine)
    # Before Wine stops: the helper runs in its Wine.
    stack.callback(program.close)
    return program


def time_scale(text):
    value = float(text)
    if value < 1:
        raise argparse.ArgumentTypeError("the time scale is a factor of at least 1")
    return value


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", choices=("linux", "windows"), required=True)
    parser.add_argument("--suite", choices=("end-to-end", "locale", "soak", "memcheck", "strace"),
                        required=True)
    parser.add_argument("--exe", required=True, help="the program to drive")
    parser.add_argument("--layout", required=True, help="kestavo_window_layout of the same build")
    parser.add_argument("--screenshots", required=True)
    parser.add_argument("--work", help="a folder kept for the run's logs (default: a temporary one)")
    parser.add_argument("--helper", help="driver.exe (Windows)")
    parser.add_argument("--front-end-test", help="the in-process front end test (Windows)")
    parser.add_argument("--lang", default="zh_CN.UTF-8", help="locale of the Windows run")
    parser.add_argument("--wine-prefix", help="a Wine prefix kept for later runs (default: a fresh one)")
    parser.add_argument("--zip", help="drive kestavo.exe from this zip, after comparing it with --exe")
    parser.add_argument("--draws", type=int, default=int(os.environ.get("KESTAVO_SOAK_DRAWS", 300)))
    parser.add_argument("--bad-input", type=int, default=0, metavar="BYTES",
                        help="paste a text of that many bytes into every edit box first")
    parser.add_argument("--time-scale", type=time_scale,
                        default=time_scale(os.environ.get("KESTAVO_E2E_TIME_SCALE", "1")),
                        help="multiplies every wait's bound (default: KESTAVO_E2E_TIME_SCALE or 1)")
    options = parser.parse_args()
    global TIME_SCALE
    TIME_SCALE = options.time_scale
    options.exe = str(Path(options.exe).resolve())
    Path(options.screenshots).mkdir(parents=True, exist_ok=True)

    report = Report()
    started = time.monotonic()
    kept = options.work is not None
    with contextlib.ExitStack() as stack:
        if kept:
            work = Path(options.work).resolve()
            shutil.rmtree(work, ignore_errors=True)
            work.mkdir(parents=True)
        else:
            work = Path(stack.enter_context(tempfile.TemporaryDirectory(prefix="kestavo-e2e-")))
        options.work = str(work)
        processes = Processes()
        stack.callback(processes.close)
        program = None
        try:
            start_screen(processes, work)
            program = open_program(options, work, processes, stack, started)
            if options.suite == "end-to-end":
                end_to_end(program, report)
            elif options.suite == "locale":
                locale_checks(program, report)
            elif options.suite == "soak":
                soak(program, report, options.draws, options.bad_input)
            else:
                checked_runs(program, report, options.suite)
        except Stop as stop:
            report.fail(str(stop))
        except subprocess.TimeoutExpired as expired:
            report.fail(f"no answer in time from {expired.cmd}")
        if report.failures and program is not None:
            # In the run's kept folder, where there is one: two runs of one program and locale
            # may fail at once.
            program.screenshot("at-failure", folder=work if kept else None)
        if report.failures:
            for log in ("program.err", "program.log", "helper.err", "openbox.log", "xvfb.log"):
                text = (work / log).read_text(errors="replace") if (work / log).exists() else ""
                if text.strip():
                    print(f"--- {log}:\n{text[-3000:]}", flush=True)
    elapsed = time.monotonic() - started
    if report.failures:
        print(f"{report.failures} check(s) failed ({options.program} {options.suite}, {elapsed:.0f} s)")
        return 1
    print(f"PASS: {options.program} {options.suite} in {elapsed:.0f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
