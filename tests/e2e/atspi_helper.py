#!/usr/bin/python3
"""Test helper: reads the running Linux program as a screen reader does, through its AT-SPI tree,
and speaks the Win32 helper's protocol (win32/driver.cpp): one command a line on standard input,
arguments separated by tabs, one JSON object on one line of standard output for each. Every
answer has "ok"; a refusal has "reason" too. Waits are bounded polls.

  ready SEND_MS                  {}: the helper runs; a program that has not answered one
                                 question within SEND_MS is taken as too busy to answer
  controls TITLE                 controls: per object in the window left, top, width, height
                                 (window coordinates), role, name, visible, focused, text
  text TITLE LEFT TOP            text of the control at that window position
  wait-focus TITLE LEFT TOP MS   the control at that window position gets the focus; either way
                                 focus_left, focus_top (-1: none), focus_role and focus_name of the
                                 control that has it
  wait-box MS                    a message box is shown: active (always true: Qt tells AT-SPI no
                                 window's activation, nor always the focus in a box shown again,
                                 and it sets a box's texts before it shows it), title, children
                                 (role and text each), button (its name), button_x and button_y
                                 (its centre on screen)
  accessible TITLE               objects: role and name of the window, then of each showing object
                                 in it, depth first, as a screen reader is told

A window is found by its accessible name (a window's caption) among the showing top-level objects
of every program on the accessibility bus. Run it with Debian's /usr/bin/python3,
which has python3-gi and gir1.2-atspi-2.0. The program must run on a session bus whose
accessibility bus is up before it starts, with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1."""
import json
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402  (after the version is chosen)

POLL_SECONDS = 0.05
BOX_ROLES = {Atspi.Role.ALERT, Atspi.Role.DIALOG}


def fresh():
    """Takes in what the bus has said since the last command (programs started and ended), and
    forgets every cached property, so that each answer is read from the program now."""
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)
    desktop = Atspi.get_desktop(0)
    desktop.clear_cache()
    return desktop


def children(node):
    found = []
    for index in range(node.get_child_count()):
        child = node.get_child_at_index(index)
        if child is not None:
            found.append(child)
    return found


def showing(node):
    return node.get_state_set().contains(Atspi.StateType.SHOWING)


def top_levels():
    """Every showing window of every program on the bus. A program that ends while it is asked is
    passed over."""
    windows = []
    for application in children(fresh()):
        try:
            windows += [window for window in children(application) if showing(window)]
        except GLib.Error:
            continue
    return windows


def window_titled(title):
    return next((window for window in top_levels() if window.get_name() == title), None)


def descendants(node):
    """Depth first, each object before what it holds."""
    for child in children(node):
        yield child
        yield from descendants(child)


def extents(node):
    return node.get_extents(Atspi.CoordType.SCREEN)


def position_in(window, node):
    """The object's left and top relative to the window's client area, as the layout places it."""
    outer, inner = extents(window), extents(node)
    return inner.x - outer.x, inner.y - outer.y


def control_at(window, left, top):
    return next((node for node in descendants(window) if position_in(window, node) == (left, top)),
                None)


def text_of(node):
    """An edit box's text, else the object's name (a label's or a button's text)."""
    if "Text" in node.get_interfaces():
        return Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))
    return node.get_name()


def focused(window):
    return next((node for node in descendants(window)
                 if node.get_state_set().contains(Atspi.StateType.FOCUSED)), None)


def refusal(reason):
    return {"ok": False, "reason": reason}


def poll_until(milliseconds, condition):
    """Calls condition until it gives a true value, for at most `milliseconds`; a program that does
    not answer a question counts as a no, and is asked again."""
    end = time.monotonic() + milliseconds / 1000
    while True:
        try:
            value = condition()
        except GLib.Error:
            value = None
        if value or time.monotonic() >= end:
            return value
        time.sleep(POLL_SECONDS)


def controls(window):
    rows = []
    focus = focused(window)
    for node in descendants(window):
        left, top = position_in(window, node)
        box = extents(node)
        rows.append({"left": left, "top": top, "width": box.width, "height": box.height,
                     "role": node.get_role_name(), "name": node.get_name(), "visible": showing(node),
                     "focused": node == focus, "text": text_of(node)})
    return {"ok": True, "controls": rows}


def text(window, left, top):
    node = control_at(window, left, top)
    if node is None:
        return refusal(f"no control at {left},{top}")
    return {"ok": True, "text": text_of(node)}


def wait_focus(title, left, top, milliseconds):
    last = {}

    def on_it():
        window = window_titled(title)
        node = focused(window) if window is not None else None
        if node is None:
            last.clear()
            return False
        last.update(focus_left=-1, focus_top=-1, focus_role=node.get_role_name(),
                    focus_name=node.get_name())
        last["focus_left"], last["focus_top"] = position_in(window, node)
        return (last["focus_left"], last["focus_top"]) == (left, top)
    found = poll_until(milliseconds, on_it)
    answer = {"ok": True} if found else refusal("the focus is elsewhere")
    return {**answer, "focus_left": -1, "focus_top": -1, **last}


def wait_box(milliseconds):
    box = poll_until(milliseconds, lambda: next(
        (window for window in top_levels() if window.get_role() in BOX_ROLES), None))
    if box is None:
        return refusal("no box")
    objects = list(descendants(box))
    answer = {"ok": True, "active": True, "title": box.get_name(),
              "children": [{"role": node.get_role_name(), "text": text_of(node)}
                           for node in objects if showing(node)]}
    button = next((node for node in objects if node.get_role() == Atspi.Role.PUSH_BUTTON), None)
    if button is not None:
        place = extents(button)
        answer.update(button=button.get_name(), button_x=place.x + place.width // 2,
                      button_y=place.y + place.height // 2)
    return answer


def shown_in(node):
    """The showing objects node holds, depth first; what a hidden object holds is left out with
    it, as a screen reader leaves it out."""
    for child in children(node):
        if showing(child):
            yield child
            yield from shown_in(child)


def accessible(window):
    return {"ok": True, "objects": [{"role": node.get_role_name(), "name": node.get_name()}
                                    for node in (window, *shown_in(window))]}


def in_window(title, read):
    window = window_titled(title)
    return read(window) if window is not None else refusal(f"no window titled {title}")


def answer(fields):
    command, count = fields[0], len(fields)
    if command == "ready" and count == 2:
        # A question to a program busy with a long paste or under a memory checker takes long;
        # the client gives each answer its own bound beyond this.
        Atspi.set_timeout(int(fields[1]), 6 * int(fields[1]))
        return {"ok": True}
    if command == "wait-box" and count == 2:
        return wait_box(int(fields[1]))
    if command == "wait-focus" and count == 5:
        return wait_focus(fields[1], int(fields[2]), int(fields[3]), int(fields[4]))
    if command == "controls" and count == 2:
        return in_window(fields[1], controls)
    if command == "accessible" and count == 2:
        return in_window(fields[1], accessible)
    if command == "text" and count == 4:
        return in_window(fields[1], lambda window: text(window, int(fields[2]), int(fields[3])))
    return refusal(f"unknown command or wrong arguments: {command}")


def main():
    Atspi.init()
    for line in sys.stdin.buffer:
        fields = line.decode("utf-8", "replace").rstrip("\r\n").split("\t")
        try:
            reply = answer(fields)
        except GLib.Error as error:
            reply = refusal(f"the program did not answer: {error.message}")
        print(json.dumps(reply, ensure_ascii=False), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
