#!/usr/bin/python3
"""Test helper: the AT-SPI read-back helper, which reads the running Linux program as a screen
reader does, through its AT-SPI tree. Its commands and answers: read_back_protocol.md.

A window is found by its accessible name (a window's caption) among the showing top-level objects
of every program on the accessibility bus. Run it with Debian's /usr/bin/python3, which has
python3-gi and gir1.2-atspi-2.0. The program must run on a session bus whose accessibility bus is
up before it starts, with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1."""
import json
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402  (after the version is chosen)

POLL_SECONDS = 0.05
BOX_ROLES = {Atspi.Role.ALERT, Atspi.Role.DIALOG}
# The kind of control each role stands for (read_back_protocol.md); newer AT-SPI may name the push
# button's role "button".
KINDS = {Atspi.Role.TEXT: "edit", Atspi.Role.PUSH_BUTTON: "button", Atspi.Role.LABEL: "label",
         Atspi.Role.ICON: "icon", Atspi.Role.IMAGE: "icon"}
if hasattr(Atspi.Role, "BUTTON"):
    KINDS[Atspi.Role.BUTTON] = "button"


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
    """What node holds. A program that does not answer in time is told from one that holds nothing:
    AT-SPI then gives -1 objects, or none, with no error of its own."""
    count = node.get_child_count()
    if count < 0:
        raise GLib.Error("it did not say what an object holds within the bound")
    found = []
    for index in range(count):
        child = node.get_child_at_index(index)
        if child is None:
            raise GLib.Error("it did not give an object it holds within the bound")
        found.append(child)
    return found


def showing(node):
    return node.get_state_set().contains(Atspi.StateType.SHOWING)


def top_levels(silent=None):
    """Every showing window of every program on the bus. A program that ends or does not answer
    while it is asked is passed over; its error is added to `silent` when given."""
    windows = []
    for application in children(fresh()):
        try:
            windows += [window for window in children(application) if showing(window)]
        except GLib.Error as error:
            if silent is not None:
                silent.append(error)
    return windows


def window_titled(title):
    """None when no window has that title; a program too busy to answer may hold it, and then its
    error is raised instead (the program did not answer)."""
    silent = []
    window = next((window for window in top_levels(silent) if window.get_name() == title), None)
    if window is None and silent:
        raise silent[-1]
    return window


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


def kind_of(node):
    """"edit", "button", "label" or "icon"; "" for an object of any other role."""
    return KINDS.get(node.get_role(), "")


def named(nodes, kind, name):
    """The objects among nodes of that kind and accessible name."""
    return [node for node in nodes if kind_of(node) == kind and node.get_name() == name]


def not_one(found, kind, name):
    """Why the objects found are not the one control asked for."""
    if not found:
        return f'no {kind} named "{name}"'
    return f'{len(found)} controls of kind {kind} are named "{name}"'


def the_control(window, kind, name):
    """(the one object of the window, showing or not, with that kind and accessible name, None)
    or (None, why there is none)."""
    if kind not in KINDS.values():
        return None, f"no kind {kind}: edit, button or label"
    found = named(descendants(window), kind, name)
    return (found[0], None) if len(found) == 1 else (None, not_one(found, kind, name))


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


def describe(window, node, focus):
    left, top = position_in(window, node)
    box = extents(node)
    return {"kind": kind_of(node), "name": node.get_name(), "role": node.get_role_name(),
            "left": left, "top": top, "width": box.width, "height": box.height,
            "visible": showing(node), "focused": node == focus, "text": text_of(node),
            "centre_x": box.x + box.width // 2, "centre_y": box.y + box.height // 2}


def controls(window):
    focus = focused(window)
    return {"ok": True, "controls": [describe(window, node, focus) for node in descendants(window)]}


def find(window, kind, name):
    node, reason = the_control(window, kind, name)
    if node is None:
        return refusal(reason)
    return {"ok": True, **describe(window, node, focused(window))}


class KnownControls:
    """The controls found so far, by (window title, kind, name), asked again directly: a lookup
    walks the whole tree, dozens of questions to the program, where a read of a known control is
    two or three. A control lives as long as its program; whether it is still the one asked for is
    checked at each use (its kind and name asked afresh), and one whose program ended fails the
    question and is looked up again."""

    def __init__(self):
        self.nodes = {}

    def get(self, title, kind, name):
        node = self.nodes.get((title, kind, name))
        if node is None:
            return None
        try:
            node.clear_cache()
            if kind_of(node) == kind and node.get_name() == name:
                return node
        except GLib.Error:
            pass
        del self.nodes[(title, kind, name)]
        return None

    def remember(self, title, kind, name):
        """(the control looked up in the window titled so, kept for the next question, None) or
        (None, why there is none)."""
        window = window_titled(title)
        if window is None:
            return None, f"no window titled {title}"
        node, reason = the_control(window, kind, name)
        if node is not None:
            self.nodes[(title, kind, name)] = node
        return node, reason


known = KnownControls()


def known_text(title, kind, name):
    node = known.get(title, kind, name)
    if node is None:
        node, reason = known.remember(title, kind, name)
        if node is None:
            return refusal(reason)
    return {"ok": True, "text": text_of(node)}


def focused_directly(title, kind, name):
    """Whether the known control has the focus, asked of it alone; None when it is not known."""
    node = known.get(title, kind, name)
    if node is None:
        known.remember(title, kind, name)
        return None
    return node.get_state_set().contains(Atspi.StateType.FOCUSED)


def wait_focus(title, kind, name, milliseconds):
    """Polls the known control's own focus; where the focus is instead is read from the whole
    window once the bound ran out."""
    if kind not in KINDS.values():
        return refusal(f"no kind {kind}: edit, button or label")
    if poll_until(milliseconds, lambda: focused_directly(title, kind, name)):
        return {"ok": True, "focus_kind": kind, "focus_name": name}
    return focus_in_window(title, kind, name)


def focus_in_window(title, kind, name):
    """Whether that control has the focus, and either way which control has it, from the whole
    window."""
    where = {"focus_kind": "", "focus_name": "", "focus_role": "", "focus_left": -1,
             "focus_top": -1}
    try:
        window = window_titled(title)
        if window is None:
            return {**refusal(f"no window titled {title}"), **where}
        nodes = list(descendants(window))
        focus = next((node for node in nodes
                      if node.get_state_set().contains(Atspi.StateType.FOCUSED)), None)
        if focus is not None:
            where.update(focus_kind=kind_of(focus), focus_name=focus.get_name(),
                         focus_role=focus.get_role_name())
            where["focus_left"], where["focus_top"] = position_in(window, focus)
        found = named(nodes, kind, name)
    except GLib.Error as error:
        return {**refusal(f"the program did not answer: {error.message}"), **where}
    if len(found) != 1:
        return {**refusal(not_one(found, kind, name)), **where}
    if found[0] != focus:
        return {**refusal("the focus is elsewhere"), **where}
    return {"ok": True, **where}


def wait_box(milliseconds):
    """Activation is not known here (Qt tells AT-SPI no window's activation, nor always the focus
    in a box shown again): the Linux back end asks the X server. Qt sets a box's texts before it
    shows it."""
    box = poll_until(milliseconds, lambda: next(
        (window for window in top_levels() if window.get_role() in BOX_ROLES), None))
    if box is None:
        return refusal("no box")
    objects = list(descendants(box))
    answer = {"ok": True, "active": None, "title": box.get_name(),
              "children": [{"kind": kind_of(node), "role": node.get_role_name(),
                            "text": text_of(node)} for node in objects if showing(node)]}
    button = next((node for node in objects if kind_of(node) == "button"), None)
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
        return wait_focus(fields[1], fields[2], fields[3], int(fields[4]))
    if command == "controls" and count == 2:
        return in_window(fields[1], controls)
    if command == "accessible" and count == 2:
        return in_window(fields[1], accessible)
    if command == "text" and count == 4:
        return known_text(fields[1], fields[2], fields[3])
    if command == "find" and count == 4:
        return in_window(fields[1], lambda window: find(window, fields[2], fields[3]))
    return refusal(f"unknown command or wrong arguments: {command}")


def main():
    Atspi.init()
    for line in sys.stdin.buffer:
        # The command's id first; its answer carries it back.
        number, *fields = line.decode("utf-8", "replace").rstrip("\r\n").split("\t")
        try:
            reply = answer(fields) if fields else refusal("a command without a name")
        except GLib.Error as error:
            reply = refusal(f"the program did not answer: {error.message}")
        print(json.dumps({**reply, "id": int(number)}, ensure_ascii=False), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
