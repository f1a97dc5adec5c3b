"""Real input through the X server's XTest extension, over the driver's own connection
(x_connection.py): keys and clicks arrive as a user's do, the same events xdotool sends. Every
call ends with a round trip, so the server has taken the input before the caller goes on. Text
that no key of the keyboard map types (Chinese, full-width digits) is left to xdotool, which remaps
a spare key for it."""
import time

import Xlib.XK
from Xlib import X

from failures import SuiteStopped
from x_connection import asking

# A short pause, in the server, before each event after the first: as a hand's, and so that a
# program that reads its input in steps (Wine) sees a key's press and release apart.
KEY_DELAY_MS = 20
CLICK_DELAY_MS = 5
# The server answers a round trip only once the pauses before it are over: events go in batches
# whose pauses stay far inside the round trip's bound (x_connection.py).
EVENTS_A_ROUND_TRIP = 100
MODIFIERS = {"ctrl": "Control_L", "shift": "Shift_L", "alt": "Alt_L", "super": "Super_L"}
# Two clicks at one place within the double-click time are a double click (an edit box then
# selects a word and takes no focus, under Wine): a click meant alone that would be one goes a few
# pixels aside, beyond both toolkits' double-click distance (4 and 5 px), still on the control.
DOUBLE_CLICK_SECONDS = 1.0
ASIDE_PX = 8
_last_click = [None, None, -DOUBLE_CLICK_SECONDS]


def _keycode(x, keysym_name):
    keysym = Xlib.XK.string_to_keysym(keysym_name)
    code = x.display.keysym_to_keycode(keysym) if keysym else 0
    if not code:
        raise SuiteStopped(f"no key of the keyboard types {keysym_name!r}")
    return code


def _key_events(x, combination):
    """[(keycode, pressed)] of a key like "ctrl+shift+Tab": the modifiers held around it."""
    *modifiers, key = combination.split("+")
    held = [_keycode(x, MODIFIERS.get(name.lower(), name)) for name in modifiers]
    code = _keycode(x, key)
    return ([(modifier, True) for modifier in held] + [(code, True), (code, False)] +
            [(modifier, False) for modifier in reversed(held)])


def _char_events(x, char):
    """The events that type one printable ASCII character with the keyboard's own map, or None
    when no key types it, unshifted or shifted."""
    keysym = ord(char) if 0x20 <= ord(char) < 0x7F else 0  # such a keysym is the character's code
    code = x.display.keysym_to_keycode(keysym) if keysym else 0
    if not code:
        return None
    for level in (0, 1):
        if x.display.keycode_to_keysym(code, level) == keysym:
            if level == 0:
                return [(code, True), (code, False)]
            shift = _keycode(x, "Shift_L")
            return [(shift, True), (code, True), (code, False), (shift, False)]
    return None


def _send(x, events):
    for index, (code, pressed) in enumerate(events):
        x.display.xtest_fake_input(X.KeyPress if pressed else X.KeyRelease, code,
                                   KEY_DELAY_MS if index else 0)
        if (index + 1) % EVENTS_A_ROUND_TRIP == 0:
            x.display.sync()
    x.display.sync()


def repeat_off():
    """Turns the X server's key repeat off: on a busy machine a key's release can come later than
    the repeat delay, and the server would then type the key again (a second Tab)."""
    with asking() as x:
        x.display.change_keyboard_control(auto_repeat_mode=X.AutoRepeatModeOff)
        x.display.sync()


def repeats():
    """Whether the X server repeats a key held down."""
    with asking() as x:
        return bool(x.display.get_keyboard_control().global_auto_repeat)


def press(*combinations):
    """Presses each key in turn, e.g. press("End", "shift+Home", "BackSpace")."""
    with asking() as x:
        _send(x, [event for combination in combinations for event in _key_events(x, combination)])


def type_text(text, fallback):
    """Types the text with the keyboard's keys; calls fallback(text) when a character has none."""
    with asking() as x:
        events = []
        for char in text:
            typed = _char_events(x, char)
            if typed is None:
                break
            events += typed
        else:
            _send(x, events)
            return
    fallback(text)


def click(x_px, y_px, repeat=1):
    """Clicks the left button `repeat` times at (x_px, y_px) on the screen."""
    last_x, last_y, last_time = _last_click
    if (time.monotonic() - last_time < DOUBLE_CLICK_SECONDS and last_y == y_px and
            abs(last_x - x_px) < ASIDE_PX):
        x_px = x_px + ASIDE_PX if last_x <= x_px else x_px - ASIDE_PX
    with asking() as x:
        x.display.xtest_fake_input(X.MotionNotify, x=x_px, y=y_px)
        for _ in range(repeat):
            x.display.xtest_fake_input(X.ButtonPress, 1, CLICK_DELAY_MS)
            x.display.xtest_fake_input(X.ButtonRelease, 1, CLICK_DELAY_MS)
        x.display.sync()
    _last_click[:] = [x_px, y_px, time.monotonic()]
