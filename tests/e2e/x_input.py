"""Real input through the X server's XTest extension, over the driver's own connection
(x_connection.py): keys and clicks arrive as a user's do, the same events xdotool sends. Every
call ends with a round trip, so the server has taken the input before the caller goes on. Text
that no key of the keyboard map types (Chinese, full-width digits) is left to xdotool, which remaps
a spare key for it."""
import ctypes
import time

from failures import SuiteStopped
from x_connection import KeyboardState, connection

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
_last_click = [None, None, -DOUBLE_CLICK_SECONDS]


def _keycode(keysym_name):
    x = connection()
    keysym = x.x11.XStringToKeysym(keysym_name.encode())
    code = x.x11.XKeysymToKeycode(x.display, keysym) if keysym else 0
    if not code:
        raise SuiteStopped(f"no key of the keyboard types {keysym_name!r}")
    return code


def _key_events(combination):
    """[(keycode, pressed)] of a key like "ctrl+shift+Tab": the modifiers held around it."""
    *modifiers, key = combination.split("+")
    held = [_keycode(MODIFIERS.get(name.lower(), name)) for name in modifiers]
    code = _keycode(key)
    return ([(modifier, True) for modifier in held] + [(code, True), (code, False)] +
            [(modifier, False) for modifier in reversed(held)])


def _char_events(char):
    """The events that type one printable ASCII character with the keyboard's own map, or None
    when no key types it, unshifted or shifted."""
    x = connection()
    keysym = ord(char) if 0x20 <= ord(char) < 0x7F else 0  # such a keysym is the character's code
    code = x.x11.XKeysymToKeycode(x.display, keysym) if keysym else 0
    if not code:
        return None
    for level in (0, 1):
        if x.x11.XkbKeycodeToKeysym(x.display, code, 0, level) == keysym:
            if level == 0:
                return [(code, True), (code, False)]
            shift = _keycode("Shift_L")
            return [(shift, True), (code, True), (code, False), (shift, False)]
    return None


def _send(events):
    x = connection()
    for index, (code, pressed) in enumerate(events):
        x.xtest.XTestFakeKeyEvent(x.display, code, pressed, KEY_DELAY_MS if index else 0)
    x.x11.XSync(x.display, False)


def repeat_off():
    """Turns the X server's key repeat off: on a busy machine a key's release can come later than
    the repeat delay, and the server would then type the key again (a second Tab)."""
    x = connection()
    x.x11.XAutoRepeatOff(x.display)
    x.x11.XSync(x.display, False)


def repeats():
    """Whether the X server repeats a key held down."""
    x = connection()
    state = KeyboardState()
    x.x11.XGetKeyboardControl(x.display, ctypes.byref(state))
    return bool(state.global_auto_repeat)


def press(*combinations):
    """Presses each key in turn, e.g. press("End", "shift+Home", "BackSpace")."""
    _send([event for combination in combinations for event in _key_events(combination)])


def type_text(text, fallback):
    """Types the text with the keyboard's keys; calls fallback(text) when a character has none."""
    events = []
    for char in text:
        typed = _char_events(char)
        if typed is None:
            fallback(text)
            return
        events += typed
    _send(events)


def click(x_px, y_px, repeat=1):
    """Clicks the left button `repeat` times at (x_px, y_px) on the screen."""
    last_x, last_y, last_time = _last_click
    if (time.monotonic() - last_time < DOUBLE_CLICK_SECONDS and last_y == y_px and
            abs(last_x - x_px) < ASIDE_PX):
        x_px = x_px + ASIDE_PX if last_x <= x_px else x_px - ASIDE_PX
    x = connection()
    x.xtest.XTestFakeMotionEvent(x.display, -1, x_px, y_px, 0)
    for _ in range(repeat):
        x.xtest.XTestFakeButtonEvent(x.display, 1, True, CLICK_DELAY_MS)
        x.xtest.XTestFakeButtonEvent(x.display, 1, False, CLICK_DELAY_MS)
    x.x11.XSync(x.display, False)
    _last_click[:] = [x_px, y_px, time.monotonic()]
