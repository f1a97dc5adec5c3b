"""Checks of the keyboard: where the focus starts and goes, what Enter, the space bar, Esc and
Alt+F4 do, and which box shows its selection. Each takes the test API (main_window.MainWindow) and
the suite's report, and says in its first line the state it starts from."""
import timing
from failures import SuiteStopped
from pixels import shaded, shows_selection, until_seen_right


def check_first_focus(window, report):
    """On a program just started. Catches a program that starts with the focus on any other
    control, or on none."""
    first = window.layout.initial_focus
    matched, got = window.wait_focus(first)
    report.check(matched, f"first focus on {first}", f"first focus: {got!r}, expected {first}")


def check_tab_order(window, report, order, keys_forward=("Tab",), keys_back=("shift+Tab",)):
    """Any state without a box; `order` is the Tab order of the controls shown. Tab and Ctrl+Tab
    visit the order round from its first control, Shift+Tab and Ctrl+Shift+Tab go the other way
    (Windows' dialog convention). Catches a program whose keys skip a control, visit one out of
    order (two buttons or two boxes swapped included), stop, or do not wrap."""
    for keys, step in ((keys_forward, 1), (keys_back, -1)):
        for key in keys:
            window.focus(order[0])
            failed = None
            for index in range(1, len(order) + 1):
                expected = order[(index * step) % len(order)]
                window.press(key)
                matched, got = window.wait_focus(expected)
                if not matched:
                    failed = f"{key} #{index}: focus on {got!r}, expected {expected}"
                    break
            report.check(failed is None, f"{key} visits {len(order)} controls round in order", failed)


def move_from_result_box(window, key, expected):
    """Clicks the result box and presses `key` once; stops the suite unless the focus is then on
    `expected`, the control the caller's check goes on with: it would press keys on the wrong
    control."""
    layout = window.layout
    window.focus(layout.result)
    window.press(key)
    matched, got = window.wait_focus(expected)
    if not matched:
        raise SuiteStopped(f"{key} from {layout.result}: focus on {got!r}, expected {expected}")


def check_enter_and_f1_do_nothing(window, report):
    """On a program that has not drawn yet (its blocked number's box still shown, the result box
    empty). Catches a program whose Enter or F1 clicks the focused draw button (a box opens, as the
    range is empty, or a number shows), moves the focus, opens anything or closes the window."""
    layout = window.layout
    order = layout.tab_order
    move_from_result_box(window, "Tab", layout.draw)
    window.press("Return", "F1", "Tab")
    expected = order[(order.index(layout.draw) + 1) % len(order)]
    matched, got = window.wait_focus(expected)
    opened = window.box_open()
    shown = window.read(layout.result)
    report.check(matched and not opened and shown == "",
                 "Enter and F1 on a focused button do nothing",
                 f"after Enter, F1 and Tab: focus {got!r}, expected {expected}; a box open: {opened}; "
                 f"the result box shows {shown!r}")


def check_space(window, report):
    """After the first draw, no box open. The space bar clicks the focused button: the
    draw button draws, the clear button clears. Catches a program whose space bar does nothing on
    a button, or clicks another one."""
    layout = window.layout
    window.set_range("3", "7")
    window.clear()
    move_from_result_box(window, "Tab", layout.draw)
    number = window.draw(by_key="space")
    report.check(3 <= int(number) <= 7, "the space bar clicks the focused draw button",
                 f"space drew {number!r} from 3..7")
    move_from_result_box(window, "shift+Tab", layout.clear)
    window.press("space")
    report.check(timing.wait_until(lambda: window.read(layout.result) == "", 5),
                 "the space bar clicks the focused clear button")


# The way to close the window that is no key: its close box, the desktop's request to close it.
CLOSE_BOX = "the close box"


def check_exit(window, report, way):
    """A program with no box open. Catches a program that stays open on `way` (keys, or
    CLOSE_BOX) or ends with an error code."""
    window.activate()
    if way == CLOSE_BOX:
        window.close_by_close_box()
    else:
        window.press(way)
    code = window.exit_code()
    report.check(code == 0, f"{way} closes the window with exit code 0",
                 f"{way}: exit code {code}" if code is not None else f"{way}: the program still runs")


def check_selection_shown_with_focus(window, report):
    """Both range boxes hold text, no box open. A box's selection shows while it has the focus and
    is hidden once the focus moves on, as in every dialog; Tab selects the text of the box it
    enters. Catches a box that still shows its selection without the focus (a teacher cannot tell
    which box the keys go to), a selection shown in the wrong box, and Tab into a box that does not
    select its text."""
    layout = window.layout
    window.focus(layout.first)
    window.select_all()
    window.press("Tab")
    matched, got = window.wait_focus(layout.last)
    if not matched:
        raise SuiteStopped(f"Tab from {layout.first}: focus on {got!r}, expected {layout.last}")

    def faults(picture):
        shown = {name: shows_selection(picture, name) for name in (layout.first, layout.last)}
        right = shown == {layout.first: False, layout.last: True}
        return [] if right else [f"a selection shown: {shown}, expected in {layout.last} only"]
    found = until_seen_right(window, "selection", faults)
    report.check(not found, "Tab selects the text of the box it enters; the box it left hides its "
                 "selection", "; ".join(found))


def check_selection_hidden_while_inactive(window, report, processes):
    """Right after check_selection_shown_with_focus: the last range box has the focus and its text
    selected. While another program's window is active, no box of Kestavo shows a selection, as in
    every dialog; once Kestavo is active again, the selection shows again. Catches a box that shows
    its selection while the window is inactive (the teacher's keys go to the other program), in
    colour or in an inactive palette's grey."""
    layout = window.layout
    other = window.another_program_active(processes)
    try:
        def faults(picture):
            shown_in = [name for name in layout.edit_boxes
                        if shows_selection(picture, name, marks=shaded)]
            return [f"a selection shown in {shown_in} while another window is active"] if shown_in else []
        found = until_seen_right(window, "inactive", faults)
        report.check(not found, "no box shows its selection while the window is inactive",
                     "; ".join(found))
    finally:
        other.kill()
        other.wait(timeout=timing.bound(10))
    window.activate()
    found = until_seen_right(window, "active-again", lambda picture: [] if shows_selection(
        picture, layout.last) else [f"no selection shown in {layout.last} once active again"])
    report.check(not found, "the selection shows again once the window is active", "; ".join(found))
