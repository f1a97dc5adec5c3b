"""A Wayland session with no X server at all, as a suite can run in instead of x_session's Xvfb:
sway, headless, on an output of the X screen's size, as a user without privileges (sway, as
Debian 12 ships it, does not depend on XWayland, and a teacher's session may have none). The
program runs on Qt's Wayland platform there, and is read through AT-SPI as everywhere.

What differs from X, and is said where it counts (SwayDesktop.unseen): the compositor places the
window and draws its frame, a title bar with no buttons, around the program's own 530 x 237; a
Wayland window has no icon of its own; Alt+F4 closes a window only where the desktop binds it, as
GNOME and KDE do and this session does too (sway's own binding is Mod+Shift+Q). Keys and clicks
come from the driver's own virtual keyboard and pointer (wayland_input.py), pictures from grim,
the windows' places and the focus from sway's IPC (swaymsg), the clipboard from wl-clipboard."""
import json
import os
import subprocess
import tempfile
from pathlib import Path

import timing
import x_image
import x_session
from failures import SuiteStopped
from layout import SCREEN_HEIGHT, SCREEN_WIDTH
from wayland_input import WaylandInput

CONFIG = f"""\
xwayland disable
output HEADLESS-1 mode {SCREEN_WIDTH}x{SCREEN_HEIGHT} position 0 0
# No key repeat, as on the X screen: a late release on a busy machine would type a key twice.
input type:keyboard repeat_rate 0
# As GNOME and KDE bind it.
bindsym Mod1+F4 kill
"""


def start(processes, work):
    """sway headless with a session bus and the accessibility bus; sets WAYLAND_DISPLAY, SWAYSOCK,
    XDG_SESSION_TYPE and XDG_RUNTIME_DIR as a session's programs have them, and no DISPLAY.
    Returns the desktop (SwayDesktop) and the buses' addresses."""
    runtime = work / "runtime"
    runtime.mkdir(mode=0o700)
    os.environ["XDG_RUNTIME_DIR"] = str(runtime)
    for name in ("DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY", "SWAYSOCK"):
        os.environ.pop(name, None)
    buses = x_session.start_accessibility_bus(processes, work)
    config = work / "sway.config"
    config.write_text(CONFIG)
    # Software rendering on an output of its own: no graphics card, no input device of the machine.
    env = {**os.environ, "WLR_BACKENDS": "headless", "WLR_LIBINPUT_NO_DEVICES": "1",
           "WLR_RENDERER": "pixman"}
    with open(work / "sway.log", "wb") as log:
        sway = processes.start(["sway", "--config", str(config)], stdout=log, stderr=log, env=env)

    def sockets():
        if sway.poll() is not None:
            return True
        display = [path for path in runtime.glob("wayland-*") if path.suffix != ".lock"]
        ipc = list(runtime.glob("sway-ipc.*.sock"))
        return display and ipc and (display[0].name, ipc[0])
    found = timing.wait_until(sockets, 60, 0.1)
    if not found or sway.poll() is not None:
        raise SuiteStopped(f"sway did not start within {timing.bound(60):.0f} s")
    os.environ["WAYLAND_DISPLAY"], os.environ["SWAYSOCK"] = found[0], str(found[1])
    os.environ["XDG_SESSION_TYPE"] = "wayland"
    os.environ["XDG_CURRENT_DESKTOP"] = "sway"
    desktop = SwayDesktop()
    if not timing.wait_until(desktop.output_ready, 30, 0.1):
        raise SuiteStopped(f"sway's output is not {SCREEN_WIDTH}x{SCREEN_HEIGHT}: "
                           f"{desktop.ask('get_outputs')}")
    print(f"session: sway headless, Wayland {os.environ['WAYLAND_DISPLAY']}, no X server",
          flush=True)
    return desktop, buses


class SwayDesktop:
    """The questions x_session.XDesktop answers, answered by sway. A window is named by its
    container's id; a window shown again (a box with the next message) is a new container."""

    name = "sway"
    unseen = {
        "place": "the compositor, not the program, places the window (sway centres it) and draws "
                 "its frame around the program's own size",
        "frame": "sway's title bar has no buttons (no system menu, minimise or maximise box), and "
                 "its IPC tells no window's size limits",
        "icons": "a Wayland window has no icon of its own (the desktop entry's stands for it)",
    }

    def __init__(self):
        self.input = WaylandInput((SCREEN_WIDTH, SCREEN_HEIGHT))

    # --- input -------------------------------------------------------------------------------

    def press_keys(self, *keys):
        self.input.press_keys(*keys)

    def type_text(self, text):
        self.input.type_text(text)

    def click_at(self, x, y, repeat=1):
        self.input.click(x, y, repeat)

    def set_clipboard(self, path):
        """Puts the file's text on the clipboard, and waits, bounded, until the clipboard gives it
        (wl-copy serves it from a process of its own, started in the background)."""
        with open(path, "rb") as text:
            timing.run(["wl-copy"], 60, stdin=text, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        wanted = Path(path).read_text(encoding="utf-8")
        if not timing.wait_until(lambda: timing.stdout_of(["wl-paste", "--no-newline"]) == wanted,
                                 60, 0.1):
            raise SuiteStopped(f"the clipboard does not give the text of {path} put on it")

    # --- the windows, as sway's IPC tells them ------------------------------------------------

    @staticmethod
    def ask(kind, *command):
        answer = timing.stdout_of(["swaymsg", "--raw", "-t", kind, *command])
        if answer is None:
            raise SuiteStopped(f"sway did not answer {kind} {' '.join(command)}")
        return json.loads(answer)

    def output_ready(self):
        return any(output.get("active") and output.get("current_mode", {}).get("width") ==
                   SCREEN_WIDTH and output["current_mode"].get("height") == SCREEN_HEIGHT
                   for output in self.ask("get_outputs"))

    def views(self):
        """Every window shown, as sway's tree holds them."""
        found = []

        def walk(node):
            if node.get("pid") and node.get("visible"):
                found.append(node)
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)
        walk(self.ask("get_tree"))
        return found

    def view(self, window):
        return next((node for node in self.views() if str(node["id"]) == str(window)), None)

    def find_window(self, title):
        return next((str(node["id"]) for node in self.views() if node.get("name") == title), "")

    def window_pid(self, window):
        node = self.view(window)
        return node["pid"] if node else 0

    def windows_of_process(self, pid):
        return [str(node["id"]) for node in self.views() if node["pid"] == pid]

    @staticmethod
    def frame_of(window):
        return window

    def active_window(self):
        return next((str(node["id"]) for node in self.views() if node.get("focused")), "")

    def activate(self, window):
        """Focuses the window, as a click on its title bar does, and waits, bounded, until it is
        the active one."""
        self.ask("command", f"[con_id={window}]", "focus")
        timing.wait_until(lambda: self.active_window() == str(window), 10, 0.02)

    def request_close(self, window):
        """Asks the program to close the window, as a close box does: sway's kill."""
        self.ask("command", f"[con_id={window}]", "kill")

    @staticmethod
    def raise_window(window):
        """Nothing to do: sway keeps a box above the window it belongs to."""

    def inner_rect(self, window):
        node = self.view(window)
        if node is None:
            return 0, 0, 0, 0
        rect, inner = node["rect"], node["window_rect"]
        return rect["x"] + inner["x"], rect["y"] + inner["y"], inner["width"], inner["height"]

    def frame_rect(self, window):
        """The window with sway's border and title bar."""
        node = self.view(window)
        if node is None:
            return 0, 0, 0, 0
        rect, title = node["rect"], node["deco_rect"]
        return rect["x"], rect["y"] - title["height"], rect["width"], rect["height"] + title["height"]

    def frame_traits(self, window):
        node = self.view(window)
        return {"caption"} if node and node["deco_rect"]["height"] > 0 else set()

    @staticmethod
    def icon_sizes(window):
        return []

    # --- pictures ----------------------------------------------------------------------------

    @staticmethod
    def picture(crop=None):
        """The output's pixels (x_image.Pixels), cut to `crop` (x, y, width, height); None when
        grim gives none."""
        region = ["-g", "{0},{1} {2}x{3}".format(*crop)] if crop else []
        shot = timing.run(["grim", "-t", "ppm", *region, "-"], 60, capture_output=True)
        return x_image.Pixels.from_ppm(shot.stdout) if shot.returncode == 0 else None

    # The screen as a PNG, cut to a crop, from picture() as on X.
    screenshot = x_session.XDesktop.screenshot

    def painted(self, window):
        """A test of whether the window shows its content: more than one colour, the same in two
        looks in a row."""
        looks = []

        def test():
            look = self.picture(self.inner_rect(window))
            looks.append(look and look.rgb)
            return look is not None and not look.one_colour() and looks[-2:-1] == [look.rgb]
        return test

    def another_program_active(self, processes):
        """Starts another program's window (a terminal) and makes it the active one; returns its
        process, for the caller to end."""
        title = "another program"
        with tempfile.TemporaryFile() as log:
            other = processes.start(["foot", "--title", title, "sleep", "infinity"],
                                    stdout=log, stderr=log)
        shown = timing.wait_until(lambda: self.find_window(title), 30, 0.1)
        if not shown:
            raise SuiteStopped("another program's window did not appear")
        self.activate(shown)
        if self.active_window() != shown:
            raise SuiteStopped("another program's window did not become active")
        return other
