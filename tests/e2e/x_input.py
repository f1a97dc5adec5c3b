"""Real input through the X server's XTest extension, from this process: keys and clicks arrive as
a user's do, the same events xdotool sends, without starting a process for each (a start of
xdotool costs about 0.4 s here, and many times that in the emulated machine). One connection a
process, to the screen in DISPLAY; every call ends with a round trip, so the server has taken the
input before the caller goes on. Text that no key of the keyboard map types (Chinese, full-width
digits) is typed by xdotool, which remaps a spare key for it."""
import ctypes
import ctypes.util
import os
import time

from failures import SuiteStopped

# A short pause, in the server, before each event after the first: as a hand's, and so that a
# program that reads its input in steps (Wine) sees a key's press and release apart.
KEY_DELAY_MS = 20
CLICK_DELAY_MS = 5
MODIFIERS = {"ctrl": "Control_L", "shift": "Shift_L", "alt": "Alt_L", "super": "Super_L"}
# Two clicks at one place within the double-click time are a double click (an edit box then
# selects a word and takes no focus, under Wine): a click meant alone that would be one goes a few
# pixels aside, beyond both toolkits' double-click distance (4 and 5 px), still on the control.
DOUBLE_CLICK_SECONDS = 1.0
ASIDE_PX = 8


def library(name):
    path = ctypes.util.find_library(name)
    if path is None:
        raise SuiteStopped(f"lib{name} is missing: the input is sent through it")
    return ctypes.CDLL(path)


class XInput:
    def __init__(self, display_name):
        self.x11, self.xtest = library("X11"), library("Xtst")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XStringToKeysym.restype = ctypes.c_ulong
        self.x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XkbKeycodeToKeysym.restype = ctypes.c_ulong
        self.x11.XkbKeycodeToKeysym.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int,
                                                ctypes.c_int]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.xtest.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                 ctypes.c_ulong]
        self.xtest.XTestFakeButtonEvent.argtypes = self.xtest.XTestFakeKeyEvent.argtypes
        self.xtest.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                                    ctypes.c_int, ctypes.c_ulong]
        self.last_click = (None, None, -DOUBLE_CLICK_SECONDS)
        self.display = self.x11.XOpenDisplay(display_name.encode())
        if not self.display:
            raise SuiteStopped(f"cannot open the X display {display_name} to send input")

    def keycode(self, keysym_name):
        keysym = self.x11.XStringToKeysym(keysym_name.encode())
        code = self.x11.XKeysymToKeycode(self.display, keysym) if keysym else 0
        if not code:
            raise SuiteStopped(f"no key of the keyboard types {keysym_name!r}")
        return code

    def key_events(self, combination):
        """[(keycode, pressed)] of a key like "ctrl+shift+Tab": the modifiers held around it."""
        *modifiers, key = combination.split("+")
        held = [self.keycode(MODIFIERS.get(name.lower(), name)) for name in modifiers]
        code = self.keycode(key)
        return ([(modifier, True) for modifier in held] + [(code, True), (code, False)] +
                [(modifier, False) for modifier in reversed(held)])

    def char_events(self, char):
        """The events that type one character with the keyboard's own map, or None when no key
        types it unshifted or shifted."""
        keysym = ord(char) if 0x20 <= ord(char) < 0x7F else 0
        code = self.x11.XKeysymToKeycode(self.display, keysym) if keysym else 0
        if not code:
            return None
        for level, shifted in ((0, False), (1, True)):
            if self.x11.XkbKeycodeToKeysym(self.display, code, 0, level) == keysym:
                events = [(code, True), (code, False)]
                shift = self.keycode("Shift_L")
                return [(shift, True), *events, (shift, False)] if shifted else events
        return None

    def send_keys(self, events):
        for index, (code, pressed) in enumerate(events):
            self.xtest.XTestFakeKeyEvent(self.display, code, pressed, KEY_DELAY_MS if index else 0)
        self.x11.XSync(self.display, False)

    def press(self, *combinations):
        self.send_keys([event for combination in combinations
                        for event in self.key_events(combination)])

    def type_events(self, text):
        """The events that type the text, or None when a character of it has no key."""
        events = []
        for char in text:
            typed = self.char_events(char)
            if typed is None:
                return None
            events += typed
        return events

    def click(self, x, y, repeat=1):
        last_x, last_y, last_time = self.last_click
        if time.monotonic() - last_time < DOUBLE_CLICK_SECONDS and last_y == y and \
                abs(last_x - x) < ASIDE_PX:
            x = x + ASIDE_PX if last_x <= x else x - ASIDE_PX
        self.xtest.XTestFakeMotionEvent(self.display, -1, x, y, 0)
        for _ in range(repeat):
            self.xtest.XTestFakeButtonEvent(self.display, 1, True, CLICK_DELAY_MS)
            self.xtest.XTestFakeButtonEvent(self.display, 1, False, CLICK_DELAY_MS)
        self.x11.XSync(self.display, False)
        self.last_click = (x, y, time.monotonic())


_connections = {}


def connection():
    """This process's connection to the screen DISPLAY names now."""
    name = os.environ.get("DISPLAY", "")
    if name not in _connections:
        _connections[name] = XInput(name)
    return _connections[name]
