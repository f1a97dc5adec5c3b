"""The Linux (Qt) program as a back end: started with accessibility on, read back through its
AT-SPI tree by the long-lived AT-SPI helper (atspi_helper.py), since its controls are no X windows
of their own. Accessibility is on in every suite, since that is how the program is read; the soak,
memcheck and strace runs say so."""
import os
import re
import subprocess
from pathlib import Path

import timing
import x_session
from backend import Backend
from failures import SuiteStopped
from layout import Layout
from read_back import ReadBackHelper

HERE = Path(__file__).resolve().parent
# Qt's platform plugins, by the file a process maps. A plugin Qt tried first and gave up on stays
# mapped, and only X is ever given up for Wayland: Wayland's, if mapped, is the one in use.
PLUGINS = {"wayland": "libqwayland-", "xcb": "libqxcb.so"}


class DebianPython:
    """Runs the AT-SPI helper (a Python script) as a process of its own: Debian's own Python has
    the AT-SPI bindings."""

    @staticmethod
    def popen(argv, env, **kwargs):
        return subprocess.Popen(["/usr/bin/python3", *map(str, argv)], env=env,
                                start_new_session=True, **kwargs)


class LinuxProgram(Backend):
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

    def __init__(self, options, work, processes, buses, desktop):
        layout = Layout(timing.run([options.layout], 60, capture_output=True, encoding="utf-8",
                                   check=True).stdout)
        helper = ReadBackHelper(DebianPython(), HERE / "atspi_helper.py", dict(os.environ), work)
        super().__init__(options, layout, work, processes, helper, desktop)
        # The session bus and the accessibility bus: the sockets the program may connect to
        # besides its display's.
        self.buses = buses
        self.window_pid = 0

    def start(self, wrapper=()):
        env = {**os.environ, "LANG": "C.UTF-8", "LANGUAGE": "zh_CN"}
        env.pop("QT_QPA_PLATFORM", None)
        with open(self.work / "program.out", "ab") as out, open(self.work / "program.err", "ab") as err:
            self.process = self.processes.start([*wrapper, self.options.exe], env=env, stdout=out,
                                                stderr=err)
        # The same bound as the Windows program's: on a machine busy with other suites and the
        # emulated machine, the start once took longer than 30 s.
        self.window = timing.wait_until(lambda: self.desktop.find_window(self.layout.caption) or
                                        self.process.poll() is not None, 60, 0.1)
        if not isinstance(self.window, str) or not self.window:
            if self.process.poll() is None:
                self.print_stacks()
                if isinstance(self.desktop, x_session.XDesktop):
                    self.print_windows()
                raise SuiteStopped("the main window did not appear; the program still runs")
            raise SuiteStopped(f"the main window did not appear; the program ended with exit code "
                               f"{self.process.returncode}")
        self.window_pid = self.desktop.window_pid(self.window) or self.process.pid
        # Its accessibility tree is up a little after its window.
        if not timing.wait_until(lambda: self.ask("accessible", self.layout.caption)["ok"], 30, 0.1):
            raise SuiteStopped("the program's window is not on the accessibility bus")
        self.learn_controls()

    def platform_taken(self, env):
        """Starts the program apart, with `env`, and tells which of Qt's platforms it took once its
        window is up for a screen reader: "xcb" or "wayland", else what it did instead; then ends
        it."""
        with open(self.work / "platform-runs.log", "ab") as log:
            program = self.processes.start([self.options.exe], env=env,
                                           stdout=subprocess.DEVNULL, stderr=log)
        try:
            shown = timing.wait_until(lambda: self.ask("accessible", self.layout.caption)["ok"] or
                                      program.poll() is not None, 30, 0.1) and program.poll() is None
            taken = self.platform_of(program.pid) or f"none (exit code {program.poll()})"
            return taken if shown else f"{taken}, with no window"
        finally:
            program.kill()
            program.wait(timeout=timing.bound(10))

    @staticmethod
    def platform_of(pid):
        """The Qt platform plugin the process has loaded, or None (not yet, or it ended)."""
        try:
            maps = Path(f"/proc/{pid}/maps").read_text()
        except OSError:
            return None
        return next((name for name, library in PLUGINS.items() if library in maps), None)

    def startup_notification(self):
        """The startup notification the launcher gave the window's process, or ""."""
        given = Path(f"/proc/{self.window_pid}/environ").read_bytes().split(b"\0")
        return next((entry.decode() for entry in given if entry.startswith(b"DESKTOP_STARTUP_ID=")),
                    "")

    def print_stacks(self):
        """Prints where each of the program's threads is: what a program that runs without showing
        its window waits for (seen on a busy machine while openbox was still starting)."""
        stacks = timing.stdout_of(["gdb", "-nx", "-batch", "-iex", "set debuginfod enabled off", "-p",
                                str(self.process.pid), "-ex", "thread apply all bt"], 120)
        print(f"--- the program's threads:\n{stacks or 'gdb could not read them'}", flush=True)

    def print_windows(self):
        """Prints the windows named as the program's main window as the X server has them (made?
        mapped? managed by the window manager?), and what the window manager manages."""
        caption = self.layout.caption
        named = (timing.stdout_of(["xdotool", "search", "--name", f"^{re.escape(caption)}$"]) or "").split()
        lines = [f"--- X windows named {caption!r}: {' '.join(named) or 'none'}"]
        for window in named:
            state = re.search(r"Map State: (\w+)", timing.stdout_of(["xwininfo", "-id", window]) or "")
            lines.append(f"{window}: {state.group(1) if state else 'no map state'}; "
                         f"{x_session.property_of(window, 'WM_STATE').strip()}")
        lines.append((timing.stdout_of(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK",
                                     "_NET_CLIENT_LIST"]) or
                      "the root window's properties could not be read").strip())
        print("\n".join(lines), flush=True)

    def outer_rect(self):
        return self.desktop.frame_rect(self.window)

    def frame_traits(self):
        return self.desktop.frame_traits(self.window)

    def client_origin(self):
        x, y, _, _ = self.desktop.inner_rect(self.window)
        return x, y

    def visible_windows(self):
        """The program's windows on screen (the process that shows the main window, not a wrapper)."""
        return self.desktop.windows_of_process(self.window_pid)

    def box_window(self):
        return next((window for window in self.visible_windows() if window != self.window), "")

    def close_box(self):
        box = timing.wait_until(self.box_window, 10, 0.05)
        if not box:
            raise SuiteStopped("no box to answer")
        # A click on the main window under the box may have raised it over the box: the box was
        # seen to become active when it opened (wait_box), and is made so again for the key.
        self.desktop.activate(box)
        frame = self.desktop.frame_of(box)
        self.desktop.press_keys("Return")
        # The program shows every message in one window: a box that reopens at once with the next
        # message is the same window, in a new frame.
        if not timing.wait_until(lambda: box not in self.visible_windows() or
                                 self.desktop.frame_of(box) != frame, 10, 0.05):
            raise SuiteStopped("the box did not close on Enter")
