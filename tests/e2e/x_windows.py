"""What the X server says of its windows, asked over the driver's own connection
(x_connection.py): the window by its title, by its program's process id, the active one, where one
is, its window manager's frame; and the request to activate one, as a pager sends it. A window is
named by its id in decimal, as xdotool, xprop and ImageMagick's import take it."""
import ctypes

import timing
from x_connection import Window, connection

IS_VIEWABLE = 2
SUBSTRUCTURE_MASKS = (1 << 19) | (1 << 20)  # SubstructureNotify and SubstructureRedirect
CLIENT_MESSAGE = 33
ANY_PROPERTY_TYPE = 0


class WindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("border_width", ctypes.c_int), ("depth", ctypes.c_int),
                ("visual", ctypes.c_void_p), ("root", Window), ("class_", ctypes.c_int),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", Window), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5),
                # An XEvent is 24 longs whatever its kind; XSendEvent copies all of them.
                ("pad", ctypes.c_long * 24)]


def _property(window, name, kind=ANY_PROPERTY_TYPE):
    """(format, raw bytes) of a window's property, or None when it has none."""
    x = connection()
    actual_type, actual_format = ctypes.c_ulong(), ctypes.c_int()
    count, after, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
    status = x.x11.XGetWindowProperty(x.display, window, x.atom(name), 0, 1 << 20, False, kind,
                                      ctypes.byref(actual_type), ctypes.byref(actual_format),
                                      ctypes.byref(count), ctypes.byref(after), ctypes.byref(data))
    if status != 0 or not data.value:
        return None
    try:
        if actual_format.value == 32:  # a C long each, whatever its width
            longs = ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))
            return 32, [longs[index] for index in range(count.value)]
        size = count.value * actual_format.value // 8
        return actual_format.value, ctypes.string_at(data, size)
    finally:
        x.x11.XFree(data)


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
    x = connection()
    root, parent = ctypes.c_ulong(), ctypes.c_ulong()
    children, count = ctypes.POINTER(Window)(), ctypes.c_uint()
    if not x.x11.XQueryTree(x.display, window, ctypes.byref(root), ctypes.byref(parent),
                            ctypes.byref(children), ctypes.byref(count)):
        return [], 0
    try:
        return [children[index] for index in range(count.value)], parent.value
    finally:
        if children:
            x.x11.XFree(children)


def root():
    return connection().root


def _attributes(window):
    x = connection()
    attributes = WindowAttributes()
    if not x.x11.XGetWindowAttributes(x.display, window, ctypes.byref(attributes)):
        return None
    return attributes


def _viewable(window):
    attributes = _attributes(window)
    return attributes is not None and attributes.map_state == IS_VIEWABLE


def _every_window():
    """Every window below the root, depth first, each before what it holds."""
    pending = [connection().root]
    while pending:
        children = _children(pending.pop())[0]
        yield from children
        pending.extend(reversed(children))


def _top_levels():
    """The programs' windows: those the window manager manages, as it lists them on the root; under
    none, every window."""
    managed = _numbers(connection().root, "_NET_CLIENT_LIST")
    return managed if managed else _every_window()


def find_window(title):
    """The first viewable top-level window with exactly that title, or ""."""
    return next((str(window) for window in _top_levels()
                 if _title(window) == title and _viewable(window)), "")


def windows_of_class(instance):
    """Every window, shown or not, whose WM_CLASS names that instance (a program's own name)."""
    def named(window):
        found = _property(window, "WM_CLASS")
        return found is not None and found[0] == 8 and found[1].split(b"\0")[0] == instance.encode()
    return [str(window) for window in _every_window() if named(window)]


def windows_of_process(pid):
    """The viewable top-level windows whose program says it is process `pid` (_NET_WM_PID)."""
    return [str(window) for window in _top_levels()
            if _numbers(window, "_NET_WM_PID") == [pid] and _viewable(window)]


def active_window():
    """The window that takes the keys now, as the window manager says ("" when none)."""
    found = _numbers(connection().root, "_NET_ACTIVE_WINDOW")
    return str(found[0]) if found and found[0] else ""


def activate(window):
    """Asks the window manager to activate the window, as a pager does, and waits, bounded, until
    it is the active one."""
    x = connection()
    message = ClientMessage(type=CLIENT_MESSAGE, send_event=True, window=int(window),
                            message_type=x.atom("_NET_ACTIVE_WINDOW"), format=32)
    message.data[0] = 2  # from a pager: the user asked for it
    x.x11.XSendEvent(x.display, x.root, False, SUBSTRUCTURE_MASKS, ctypes.byref(message))
    x.x11.XSync(x.display, False)
    timing.wait_until(lambda: active_window() == str(window), 10, 0.02)


def frame_extents(window):
    """(left, right, top, bottom): the window manager's frame around the window, in pixels."""
    found = _numbers(int(window), "_NET_FRAME_EXTENTS")
    return tuple(found[:4]) if len(found) >= 4 else (0, 0, 0, 0)


def inner_rect(window):
    """(x, y, width, height) of the window's own area on screen, without the frame."""
    x = connection()
    attributes = _attributes(int(window))
    if attributes is None:
        return 0, 0, 0, 0
    left, top, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
    x.x11.XTranslateCoordinates(x.display, int(window), x.root, 0, 0, ctypes.byref(left),
                                ctypes.byref(top), ctypes.byref(child))
    return left.value, top.value, attributes.width, attributes.height


def parent_of(window):
    """The window that holds `window`: for a managed window, its window manager's frame."""
    parent = _children(int(window))[1]
    return str(parent) if parent else ""
