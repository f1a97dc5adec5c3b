"""The X session a suite runs in: Xvfb with openbox, the private session and accessibility buses,
the processes started for the run, and what sees and works windows from outside: the driver's own
X connection for input, the windows' places and their pixels (x_input.py, x_windows.py,
x_image.py), and the X tools for the rest (xprop, xclip, xdotool for text no key types). Every call
is bounded through timing."""
import contextlib
import os
import re
import select
import shlex
import signal
import subprocess
import time
from pathlib import Path

import timing
import x_image
import x_input
import x_windows
from failures import SuiteStopped
from layout import SCREEN_HEIGHT, SCREEN_WIDTH

OPENBOX_CONFIG = "/etc/xdg/openbox/rc.xml"


class Processes:
    """Processes started in groups of their own, all ended on close whatever happened."""

    def __init__(self):
        self.started = []

    def start(self, argv, **kwargs):
        process = subprocess.Popen(argv, start_new_session=True, **kwargs)
        self.started.append(process)
        return process

    def adopt(self, process):
        """A process started elsewhere (under Wine) in a group of its own, ended with the rest."""
        self.started.append(process)
        return process

    def close(self):
        for process in reversed(self.started):
            with contextlib.suppress(ProcessLookupError):
                os.killpg(process.pid, signal.SIGKILL)
            with contextlib.suppress(subprocess.TimeoutExpired):
                process.wait(timeout=timing.bound(5))


def first_line(read_end, seconds):
    """The first line a started process writes to the pipe `read_end`, or "" when none comes
    within bound(seconds) or the pipe closes first."""
    text = b""
    end = time.monotonic() + timing.bound(seconds)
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


def start_screen(processes, work, program):
    """Xvfb on a free display, with openbox managing its windows, for the Linux or the Windows
    program; sets DISPLAY."""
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
        raise SuiteStopped("Xvfb did not start: " + (work / "xvfb.log").read_text(errors="replace"))
    os.environ["DISPLAY"] = f":{number}"
    os.environ.pop("WAYLAND_DISPLAY", None)
    # openbox elides a title that does not fit beside its buttons, and a message box is too narrow
    # for its title beside four: with only the close button it reads in full.
    config = work / "openbox-rc.xml"
    settings = re.sub(r"<titleLayout>.*?</titleLayout>", "<titleLayout>NLC</titleLayout>",
                      Path(OPENBOX_CONFIG).read_text())
    if program == "windows":
        # On Windows, Alt+F4 reaches the program, whose system window procedure turns it into a
        # close request: the window manager leaves the key to it, so that it is that which is judged.
        settings = re.sub(r'<keybind key="A-F4">.*?</keybind>', "", settings, flags=re.DOTALL)
    config.write_text(settings)
    # openbox names itself the window manager early in its start, and a window mapped before the
    # rest of its start is done is shown only then: the program is started once the command given
    # to --startup has run, when openbox is done starting.
    ready = work / "openbox.ready"
    ready.unlink(missing_ok=True)
    with open(work / "openbox.log", "wb") as log:
        openbox = processes.start(["openbox", "--config-file", str(config),
                                   "--startup", f"touch {shlex.quote(str(ready))}"],
                                  stdout=log, stderr=log)
    started = timing.wait_until(lambda: openbox.poll() is not None or ready.exists(), 60)
    if not started or openbox.poll() is not None:
        raise SuiteStopped(f"openbox did not finish starting within {timing.bound(60):.0f} s")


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
        raise SuiteStopped("the session bus did not start: " +
                           (work / "dbus.log").read_text(errors="replace"))
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
    # Asking for its address starts the accessibility bus by activation.
    reply = timing.stdout_of(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                           "/org/a11y/bus", "org.a11y.Bus.GetAddress"])
    accessibility_bus = re.search(r'string "([^"]+)"', reply or "")
    if accessibility_bus is None:
        raise SuiteStopped(f"no accessibility bus on the private session bus: {reply!r}")
    # The registry is started on the accessibility bus when first asked for; asked here, within a
    # bound, it is up before the program, whose accessibility bridge asks it while it starts.
    ping = timing.stdout_of(["dbus-send", f"--bus={accessibility_bus.group(1)}", "--print-reply",
                          f"--reply-timeout={int(timing.bound(60) * 1000)}",
                          "--dest=org.a11y.atspi.Registry", "/org/a11y/atspi/registry",
                          "org.freedesktop.DBus.Peer.Ping"], 90)
    if ping is None:
        raise SuiteStopped(f"the accessibility registry did not answer within "
                           f"{timing.bound(60):.0f} s")
    # No screen reader announces itself on this bus, so Qt is told to report all the same.
    os.environ["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
    return os.environ["DBUS_SESSION_BUS_ADDRESS"], accessibility_bus.group(1)


def xdotool(*args):
    timing.run(["xdotool", *args], 60, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def press_keys(*keys):
    x_input.press(*keys)


def type_text(text):
    x_input.type_text(text, lambda text: xdotool("type", "--delay", x_input.KEY_DELAY_MS, text))


def click_at(x, y, repeat=1):
    x_input.click(x, y, repeat)


# Asked of the X server over the driver's own connection.
active_window = x_windows.active_window
activate = x_windows.activate
find_window = x_windows.find_window
frame_extents = x_windows.frame_extents
inner_rect = x_windows.inner_rect


def another_program_active(processes):
    """Starts another program's window (xmessage) and makes it the active one, as a teacher who
    turns to another program does; returns its process, for the caller to end."""
    other = processes.start(["xmessage", "-geometry", "+0+0", "another program"])
    shown = timing.wait_until(lambda: find_window("xmessage"), 30, 0.1)
    if not shown:
        raise SuiteStopped("another program's window did not appear")
    activate(shown)
    if not timing.wait_until(lambda: active_window() == shown, 10, 0.05):
        raise SuiteStopped("another program's window did not become active")
    return other


def property_of(window, name):
    return timing.stdout_of(["xprop", "-id", window, name]) or ""


def frame_rect(window):
    """A window's outer rectangle on screen, with the window manager's frame."""
    x, y, width, height = inner_rect(window)
    left, right, top, bottom = frame_extents(window)
    return x - left, y - top, width + left + right, height + top + bottom


def icon_sizes(window):
    icons = property_of(window, "_NET_WM_ICON")
    return sorted({int(size) for size in re.findall(r"Icon \((\d+) x \d+\)", icons)})


def painted(window):
    """A test of whether an X window shows its content: more than one colour, the same in two
    looks in a row (a window just raised shows what was on screen there until it repaints)."""
    looks = []

    def test():
        width, height = x_windows.inner_rect(window)[2:]
        look = x_image.grab(window, 0, 0, width, height)
        looks.append(look and look.rgb)
        return look is not None and not look.one_colour() and looks[-2:-1] == [look.rgb]

    return test


def picture(crop=None):
    """The screen's pixels (x_image.Pixels), cut to `crop` (x, y, width, height) where it lies on
    the screen; None when the X server gives none."""
    x, y, width, height = crop or (0, 0, SCREEN_WIDTH, SCREEN_HEIGHT)
    left, top = max(x, 0), max(y, 0)
    return x_image.grab(x_windows.root(), left, top, min(x + width, SCREEN_WIDTH) - left,
                        min(y + height, SCREEN_HEIGHT) - top)


def set_clipboard(path):
    """Puts the file's text on the clipboard for a paste, and waits, bounded, until the clipboard
    gives that text: xclip returns as soon as the copy it leaves serving the clipboard is started,
    and on a busy machine a paste before that copy has taken the clipboard gets the text put there
    before (one 1 MiB paste got the previous box's text so)."""
    timing.run(["xclip", "-selection", "clipboard", "-i", str(path)], 60, check=True,
               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    text = Path(path).read_text(encoding="utf-8")
    if not timing.wait_until(lambda: timing.stdout_of(["xclip", "-selection", "clipboard", "-o"])
                             == text, 60, 0.1):
        raise SuiteStopped(f"the clipboard does not give the text of {path} put on it")


class XDesktop:
    """What a Linux suite sees and works of its desktop, on an X screen (Xvfb with openbox, or an
    X server a Wayland compositor runs): input, pictures, and the windows as the window manager
    shows them. Another desktop (sway_session.SwayDesktop) answers the same questions its own
    way; what it cannot tell, it says in `unseen`."""

    name = "X"
    # {what: why} for what this desktop cannot show a check: "frame" (the frame's buttons and
    # the fixed size), "icons", "place" (the window's place, chosen by the program).
    unseen: dict[str, str] = {}

    press_keys = staticmethod(press_keys)
    type_text = staticmethod(type_text)
    click_at = staticmethod(click_at)
    picture = staticmethod(picture)
    find_window = staticmethod(find_window)
    active_window = staticmethod(active_window)
    activate = staticmethod(activate)
    request_close = staticmethod(x_windows.request_close)
    frame_rect = staticmethod(frame_rect)
    inner_rect = staticmethod(inner_rect)
    icon_sizes = staticmethod(icon_sizes)
    painted = staticmethod(painted)
    set_clipboard = staticmethod(set_clipboard)
    another_program_active = staticmethod(another_program_active)
    windows_of_process = staticmethod(x_windows.windows_of_process)
    # The window that holds a window on screen: the window manager's frame, made anew each time it
    # maps the window.
    frame_of = staticmethod(x_windows.parent_of)

    def screenshot(self, target, crop=None):
        """The screen as a PNG at `target`, cut to `crop` (x, y, width, height) if given."""
        shown = self.picture(crop)
        if shown is not None:
            shown.write_png(target)

    @staticmethod
    def raise_window(window):
        xdotool("windowraise", window)

    @staticmethod
    def window_pid(window):
        """The process that says it shows the window (_NET_WM_PID), or 0."""
        found = re.search(r"= (\d+)", property_of(window, "_NET_WM_PID"))
        return int(found.group(1)) if found else 0

    @staticmethod
    def frame_traits(window):
        """What the window manager gives the window. A caption is a title bar the manager draws:
        the frame's top is taller than its bottom by a title's height (a window without one, even
        if it can be moved, has none)."""
        hints = property_of(window, "WM_NORMAL_HINTS")
        actions = property_of(window, "_NET_WM_ALLOWED_ACTIONS")
        sizes = re.findall(r"(?:minimum|maximum) size: (\d+) by (\d+)", hints)
        _, _, top, bottom = frame_extents(window)
        traits = {"caption"} if top >= bottom + 10 else set()
        if "_NET_WM_ACTION_CLOSE" in actions:
            traits.add("sysmenu")
        if "_NET_WM_ACTION_MINIMIZE" in actions:
            traits.add("minimizebox")
        if "MAXIMIZE" in actions:
            traits.add("maximizebox")
        if "RESIZE" in actions or len(sizes) != 2 or sizes[0] != sizes[1]:
            traits.add("resizable")
        state = property_of(window, "_NET_WM_STATE")
        if "_NET_WM_STATE_ABOVE" in state:
            traits.add("topmost")
        # What a taskbar lists: a normal window of its own that does not ask to be left out.
        kind = property_of(window, "_NET_WM_WINDOW_TYPE")
        if ("_NET_WM_WINDOW_TYPE_NORMAL" in kind or "not found" in kind) and \
                "_NET_WM_STATE_SKIP_TASKBAR" not in state and \
                "not found" in property_of(window, "WM_TRANSIENT_FOR"):
            traits.add("taskbar")
        return traits
