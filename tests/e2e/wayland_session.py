"""The GNOME Wayland session a suite can run in instead of x_session's Xvfb and openbox: GNOME's
compositor, mutter, headless on a virtual monitor of the X screen's size, with the XWayland server
it starts and manages as the X window manager, the session bus it and the program share, and
XDG_SESSION_TYPE=wayland, as a teacher's GNOME session has them. mutter runs as a user without
privileges, as a desktop does: a run started as root runs the driver again as SESSION_USER.

The program is an X client there, read through AT-SPI and seen through the X server exactly as on
Xvfb (GnomeWaylandDesktop). What differs: XWayland's root window holds no picture, so the screen
is put together from the windows' frames (picture below), and keys are the compositor's."""
import os
import pwd
import re
import shlex
import subprocess
import tempfile
from pathlib import Path

import Xlib.XK

import timing
import x_image
import x_input
import x_session
from failures import SuiteStopped
from layout import SCREEN_HEIGHT, SCREEN_WIDTH

SESSION_USER = "kestavo-wayland"


def as_session_user(argv, folders, deadline=None):
    """Runs the driver's command line `argv` again as SESSION_USER, made if missing, with each of
    `folders` made and given to it; returns its exit code. A Wayland compositor refuses to run as
    root, or runs as no desktop would."""
    try:
        pwd.getpwnam(SESSION_USER)
    except KeyError:
        timing.run(["useradd", "--system", "--create-home", "--shell", "/usr/sbin/nologin",
                    SESSION_USER], 60, check=True)
    for folder in folders:
        Path(folder).mkdir(parents=True, exist_ok=True)
        timing.run(["chown", "-R", f"{SESSION_USER}:", folder], 60, check=True)
    # The run as that user stops itself at its deadline; this bound, a minute beyond, only keeps a
    # run that could not from waiting forever.
    # Debian's own Python: the one a user without privileges can run, whatever ran this one.
    command = ["runuser", "-u", SESSION_USER, "--", "/usr/bin/python3", *argv]
    print(f"as {SESSION_USER}: {shlex.join(command[4:])}", flush=True)
    if deadline:
        return subprocess.run(command, timeout=deadline + 60, check=False).returncode
    return timing.run(command, 1800).returncode


def start(processes, work):
    """mutter headless with XWayland, on a session bus with the accessibility bus; sets DISPLAY,
    XAUTHORITY, WAYLAND_DISPLAY, XDG_SESSION_TYPE and XDG_RUNTIME_DIR as a session's programs
    have them. Returns the desktop (GnomeWaylandDesktop) and the buses' addresses, as
    x_session.start_accessibility_bus gives them."""
    runtime = work / "runtime"
    runtime.mkdir(mode=0o700)
    os.environ["XDG_RUNTIME_DIR"] = str(runtime)
    for name in ("DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY"):
        os.environ.pop(name, None)
    # One session bus for the compositor and the program, as in a desktop session.
    buses = x_session.start_accessibility_bus(processes, work)
    # The command given after "--" runs once mutter is up, with the session's environment: it
    # writes that out, and the session lasts as long as the command.
    session = work / "session.env"
    record = 'env -0 > "$1.part" && mv "$1.part" "$1" && exec sleep infinity'
    with open(work / "mutter.log", "wb") as log:
        mutter = processes.start(["mutter", "--headless", "--wayland", "--virtual-monitor", f"{SCREEN_WIDTH}x{SCREEN_HEIGHT}",
                                  "--wayland-display", "wayland-kestavo", "--",
                                  "sh", "-c", record, "sh", str(session)],
                                 stdout=log, stderr=log, env=compositor_environment(work))
    if not timing.wait_until(lambda: mutter.poll() is not None or session.exists(), 60, 0.1) or \
            mutter.poll() is not None:
        raise SuiteStopped(f"mutter did not start within {timing.bound(60):.0f} s")
    environment = dict(entry.split("=", 1) for entry in
                       session.read_text().split("\0") if "=" in entry)
    for name in ("DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY"):
        if name in environment:
            os.environ[name] = environment[name]
    if "DISPLAY" not in os.environ:
        raise SuiteStopped("mutter started no XWayland: its session names no DISPLAY")
    os.environ["XDG_SESSION_TYPE"] = "wayland"
    os.environ["XDG_CURRENT_DESKTOP"] = "GNOME"
    # mutter is the X window manager once it names itself on the X screen's root window.
    if not timing.wait_until(lambda: "window id" in (timing.stdout_of(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"]) or ""), 60, 0.1):
        raise SuiteStopped(f"mutter is not XWayland's window manager within {timing.bound(60):.0f} s")
    desktop = GnomeWaylandDesktop()
    # As on the X screen (Xvfb -r): no key repeat, which a late release on a busy machine sets off
    # (a Tab typed twice). XWayland repeats as mutter tells it whenever a keyboard comes, the
    # compositor's included, so mutter is told so too (compositor_environment).
    x_input.repeat_off()
    if x_input.repeats():
        raise SuiteStopped("XWayland repeats a key held down: a late release would type it twice")
    print(f"session: mutter headless, XWayland {os.environ['DISPLAY']}, Wayland "
          f"{os.environ['WAYLAND_DISPLAY']}, as {pwd.getpwuid(os.geteuid()).pw_name}", flush=True)
    return desktop, buses


def compositor_environment(work):
    """mutter's environment: the session's, with its settings read from a file of the run's own,
    which turns key repeat off (without it, mutter has GNOME's defaults, repeat on)."""
    settings = work / "config" / "glib-2.0" / "settings"
    settings.mkdir(parents=True)
    (settings / "keyfile").write_text("[org/gnome/desktop/peripherals/keyboard]\nrepeat=false\n")
    return {**os.environ, "GSETTINGS_BACKEND": "keyfile", "XDG_CONFIG_HOME": str(work / "config")}


def stacked_frames():
    """[(frame window, x, y)] of every window shown, from the bottom of the stack up."""
    listed = timing.stdout_of(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"]) or ""
    frames = []
    for client in listed.split("#")[-1].replace(",", " ").split() if "#" in listed else ():
        frame = frame_of(client)
        info = timing.stdout_of(["xwininfo", "-id", frame]) or ""
        if "IsViewable" not in info:
            continue
        values = dict(line.strip().split(":", 1) for line in info.splitlines()
                      if line.strip().startswith("Absolute upper-left"))
        frames.append((frame, int(values["Absolute upper-left X"]),
                       int(values["Absolute upper-left Y"])))
    return frames


def frame_of(window):
    """The window mutter frames `window` in (its parent), or the window itself."""
    tree = timing.stdout_of(["xwininfo", "-id", window, "-tree"]) or ""
    ids = dict(re.findall(r"(Root|Parent) window id: (\S+)", tree))
    return ids["Parent"] if ids.get("Parent", ids.get("Root")) != ids.get("Root") else window


def picture(crop=None):
    """The screen as the X windows show it (x_image.Pixels), cut to `crop` (x, y, width, height)
    if given. XWayland's root window holds no picture (the compositor puts the windows together),
    so each shown window's frame, with mutter's title bar, is taken and put at its place, from the
    bottom of the stack up, on a black screen."""
    with tempfile.TemporaryDirectory(prefix="kestavo-frames-") as folder:
        parts = []
        for index, (frame, x, y) in enumerate(stacked_frames()):
            part = Path(folder) / f"frame{index}.png"
            if timing.run(["import", "-window", frame, str(part)], 60,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0:
                parts += [str(part), "-geometry", f"{x:+d}{y:+d}", "-composite"]
        ppm = timing.run(["convert", "-size", f"{SCREEN_WIDTH}x{SCREEN_HEIGHT}", "xc:black", *parts,
                          *(["-crop", "{2}x{3}+{0}+{1}".format(*crop), "+repage"] if crop else []),
                          "-depth", "8", "ppm:-"], 60, capture_output=True).stdout
    return x_image.Pixels.from_ppm(ppm)


class GnomeWaylandDesktop(x_session.XDesktop):
    """The X tools see XWayland; the screen's picture is taken another way (picture), and keys
    are pressed on the compositor's keyboard, as a teacher's keyboard presses them: its own keys
    (Alt+F4) included, which X input into XWayland never reaches. Text is typed on it too:
    XWayland switches keymaps between two keyboards, and a key typed through X right after one
    through the compositor was seen lost. Clicks stay X input."""

    name = "GNOME Wayland"
    picture = staticmethod(picture)

    def __init__(self):
        self.keyboard = CompositorKeyboard()

    def press_keys(self, *keys):
        self.keyboard.press_keys(*keys)

    def type_text(self, text):
        self.keyboard.type_text(text)


class CompositorKeyboard:
    """Keys pressed through mutter's remote desktop interface: they go through the compositor's
    key bindings, then to the focused window, as a keyboard's do."""
    MODIFIERS = {"ctrl": "Control_L", "shift": "Shift_L", "alt": "Alt_L", "super": "Super_L"}
    INTERFACE = "org.gnome.Mutter.RemoteDesktop"

    def __init__(self):
        from gi.repository import Gio  # Debian's Python has the bindings; only this session needs them

        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION)
        # The session lasts as long as this connection.
        self.session = self.call("/org/gnome/Mutter/RemoteDesktop", "", "CreateSession")[0]
        self.call(self.session, ".Session", "Start")
        # XWayland takes this keyboard's keymap at its first key, and a key pressed meanwhile was
        # seen lost: the first is one that does nothing.
        self.press_keys("shift")

    def call(self, path, interface, method, args=None):
        reply = self.bus.call_sync(self.INTERFACE, path, self.INTERFACE + interface, method, args,
                                   None, 0, int(timing.bound(30) * 1000), None)
        return reply.unpack() if reply is not None else ()

    def keysym(self, name):
        value = Xlib.XK.string_to_keysym(self.MODIFIERS.get(name, name))
        if not value:
            raise SuiteStopped(f"no key named {name!r}")
        return value

    def press_keys(self, *keys):
        """Each of `keys` ("Tab", "ctrl+shift+Tab", "alt+F4") pressed and released in turn."""
        for key in keys:
            self.press_symbols([self.keysym(part) for part in str(key).split("+")])

    def type_text(self, text):
        """Each character's key (the compositor adds Shift where the character needs it)."""
        for character in text:
            code = ord(character)
            self.press_symbols([code if code < 0x100 else 0x1000000 + code])

    def press_symbols(self, symbols):
        """Presses the keys in order and releases them in the reverse order."""
        from gi.repository import GLib

        for symbol, down in [(s, True) for s in symbols] + [(s, False) for s in symbols[::-1]]:
            self.call(self.session, ".Session", "NotifyKeyboardKeysym",
                      GLib.Variant("(ub)", (symbol, down)))
