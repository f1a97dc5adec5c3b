#!/usr/bin/python3
"""What a screen reader hears from the running Linux program: its AT-SPI tree, read through the
accessibility registry of the session bus.

The program must run on a session bus whose accessibility bus is up before it starts and with
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1, since no screen reader announces itself on a test's bus.

As a command: accessibility_atspi.py PID   prints role and name of each object, tab-separated, one
a line. Run it with Debian's /usr/bin/python3, which has python3-gi and gir1.2-atspi-2.0."""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402  (after the version is chosen)


def _application(app_pid):
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        application = desktop.get_child_at_index(index)
        if application is not None and application.get_process_id() == app_pid:
            return application
    return None


def _showing(node, found):
    """Depth first, the node itself before its children; hidden objects and what they hold are
    left out, as a screen reader leaves them out."""
    if not node.get_state_set().contains(Atspi.StateType.SHOWING):
        return
    found.append((node.get_role_name(), node.get_name()))
    for index in range(node.get_child_count()):
        child = node.get_child_at_index(index)
        if child is not None:
            _showing(child, found)


def read_accessible_tree(app_pid, timeout=10.0):
    """(role, name) of every showing object of the application of that process id: each of its
    windows (role "frame" for the main window, "dialog" or "alert" for a message box) followed by
    the objects in it, depth first. Waits up to `timeout` seconds for the application and one
    window of it to appear; returns [] if none does. Roles are AT-SPI's role names ("text",
    "push button", "label")."""
    Atspi.init()
    deadline = time.monotonic() + timeout
    while True:
        application = _application(app_pid)
        found = []
        if application is not None:
            # Read afresh each time: no event loop runs here to keep a cache up to date.
            application.clear_cache()
            for index in range(application.get_child_count()):
                window = application.get_child_at_index(index)
                if window is not None:
                    _showing(window, found)
        if found or time.monotonic() >= deadline:
            return found
        time.sleep(0.1)


def main(arguments):
    if len(arguments) != 1 or not arguments[0].isdigit():
        print(__doc__, file=sys.stderr)
        return 2
    tree = read_accessible_tree(int(arguments[0]))
    for role, name in tree:
        print(f"{role}\t{name}")
    return 0 if tree else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
