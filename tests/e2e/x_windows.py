"""What the X server says of its windows, asked over the driver's own connection
(x_connection.py): the window by its title, by its program's process id, the active one, where one
is, its window manager's frame; and the request to activate one, as a pager sends it. A window is
named by its id in decimal, as xdotool, xprop and ImageMagick's import take it."""
import Xlib.error
from Xlib import X
from Xlib.protocol import event

import timing
from x_connection import asking

# Where the window manager listens for a pager's requests.
SUBSTRUCTURE_MASKS = X.SubstructureNotifyMask | X.SubstructureRedirectMask


def _property(window, name):
    """(format, value) of a window's property, or None when it has none: the value is bytes for
    a format of 8, a list of numbers for 32."""
    with asking() as x:
        try:
            found = x.window(window).get_property(x.atom(name), X.AnyPropertyType, 0, 1 << 20)
        except Xlib.error.XError:
            return None
    if found is None:
        return None
    return found.format, (bytes(found.value) if found.format == 8 else list(found.value))


def _numbers(window, name):
    found = _property(window, name)
    return found[1] if found and found[0] == 32 else []


def _title(window):
    for name, encoding in (("_NET_WM_NAME", "utf-8"), ("WM_NAME", "latin-1")):
        found = _property(window, name)
        if found and found[0] == 8:
            return found[1].decode(encoding, "replace")
    return None


def _children(window):
    """(the windows `window` holds, bottom first, as numbers; its parent, or 0)."""
    with asking() as x:
        try:
            tree = x.window(window).query_tree()
        except Xlib.error.XError:
            return [], 0
    return [child.id for child in tree.children], tree.parent.id if tree.parent else 0


def root():
    with asking() as x:
        return x.root.id


def _attributes(window):
    with asking() as x:
        try:
            return x.window(window).get_attributes()
        except Xlib.error.XError:
            return None


def _viewable(window):
    attributes = _attributes(window)
    return attributes is not None and attributes.map_state == X.IsViewable


def _every_window():
    """Every window below the root, depth first, each before what it holds."""
    pending = [root()]
    while pending:
        children = _children(pending.pop())[0]
        yield from children
        pending.extend(reversed(children))


def _top_levels():
    """The programs' windows: those the window manager manages, as it lists them on the root; under
    none, every window."""
    managed = _numbers(root(), "_NET_CLIENT_LIST")
    return managed if managed else _every_window()


def find_window(title):
    """The first viewable top-level window with exactly that title, or ""."""
    return next((str(window) for window in _top_levels()
                 if _title(window) == title and _viewable(window)), "")


def windows_of_class(instance):
    """The root's own windows, shown or not, whose WM_CLASS names that instance (a program's own
    name): where a program's windows are that no window manager took in, such as every window of
    Wine's desktop process. Only the root's: a walk through every window costs about half a second
    in the emulated machine, where it is polled."""
    def named(window):
        found = _property(window, "WM_CLASS")
        return found is not None and found[0] == 8 and found[1].split(b"\0")[0] == instance.encode()
    return [str(window) for window in _children(root())[0] if named(window)]


def windows_of_process(pid):
    """The viewable top-level windows whose program says it is process `pid` (_NET_WM_PID)."""
    return [str(window) for window in _top_levels()
            if _numbers(window, "_NET_WM_PID") == [pid] and _viewable(window)]


def active_window():
    """The window that takes the keys now, as the window manager says ("" when none)."""
    found = _numbers(root(), "_NET_ACTIVE_WINDOW")
    return str(found[0]) if found and found[0] else ""


def activate(window):
    """Asks the window manager to activate the window, as a pager does, and waits, bounded, until
    it is the active one."""
    with asking() as x:
        # data[0] 2: from a pager, as the user asked for it.
        message = event.ClientMessage(window=int(window), client_type=x.atom("_NET_ACTIVE_WINDOW"),
                                      data=(32, [2, 0, 0, 0, 0]))
        x.root.send_event(message, event_mask=SUBSTRUCTURE_MASKS)
        x.display.sync()
    timing.wait_until(lambda: active_window() == str(window), 10, 0.02)


def request_close(window):
    """Asks the window manager to close the window, as its close box does (the manager then asks
    the program, which may refuse)."""
    with asking() as x:
        # data[1] 2: from a pager, as the user asked for it.
        message = event.ClientMessage(window=int(window), client_type=x.atom("_NET_CLOSE_WINDOW"),
                                      data=(32, [0, 2, 0, 0, 0]))
        x.root.send_event(message, event_mask=SUBSTRUCTURE_MASKS)
        x.display.sync()


def frame_extents(window):
    """(left, right, top, bottom): the window manager's frame around the window, in pixels."""
    found = _numbers(int(window), "_NET_FRAME_EXTENTS")
    return tuple(found[:4]) if len(found) >= 4 else (0, 0, 0, 0)


def inner_rect(window):
    """(x, y, width, height) of the window's own area on screen, without the frame."""
    with asking() as x:
        try:
            shown = x.window(window).get_geometry()
            place = x.root.translate_coords(x.window(window), 0, 0)
        except Xlib.error.XError:
            return 0, 0, 0, 0
    return place.x, place.y, shown.width, shown.height


def parent_of(window):
    """The window that holds `window`: for a managed window, its window manager's frame."""
    parent = _children(int(window))[1]
    return str(parent) if parent else ""
