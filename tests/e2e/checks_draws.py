"""Checks of the two buttons: the draws and their range, the blocked number, the empty range and
its messages, and the clear button. Each takes the test API (main_window.MainWindow) and the
suite's report, and says in its first line the state it starts from."""
import re

import timing
from checks_keys import check_tab_order
from checks_window import check_announced_box, check_announced_window
from failures import SuiteStopped
from main_window import NUMBER

# A range wide enough that two draws from it are the same number once in a thousand, and clear of
# the blocked number 5 of check_blocked_number, whose start draws from it too.
WIDE = ("10", "1009")


def in_range(number, first, last):
    return re.fullmatch(NUMBER, number) is not None and int(first) <= int(number) <= int(last)


def expect_box(window, report, message):
    """The box that opened shows `message` under the program's title for boxes, with one button
    and no icon. Catches another title or message, a box with more buttons than OK (a Cancel that
    would leave the teacher asking what it cancels), and a warning or other icon."""
    seen = window.wait_box()
    if seen is None:
        raise SuiteStopped(f"no box {message!r}")
    title, buttons, icons = window.layout.box_title, window.box_buttons(), window.box_icons()
    report.check(seen == (title, message) and len(buttons) == 1 and icons == 0,
                 f"box {message!r} titled {title!r}, one button {buttons}, no icon",
                 f"box {seen} with buttons {buttons} and {icons} icons, expected "
                 f"{(title, message)}, one button and no icon")


def draw_once(window):
    """Draws from 3..7 and waits for the number: the first draw hides the blocked number's box
    for good, whichever draw that is."""
    window.set_range("3", "7")
    number = window.draw()
    if not in_range(number, "3", "7"):
        raise SuiteStopped(f"a draw from 3..7 gave {number!r}")


def check_empty_range(window, report):
    """On a program just started (both range boxes and the blocked number empty). The warning, then
    the draw of 0 meets the empty blocked number. No input reaches the main window while a box is
    open. Catches a program that draws from an empty range without a warning, shows a wrong title
    or message, lets a click or a key through to the window under a box, keeps the rejected
    number, or leaves the focus anywhere but on the draw button after the box."""
    layout = window.layout
    window.set_range("", "")
    window.press_draw()
    expect_box(window, report, layout.empty_range)
    check_announced_box(window, report, layout.empty_range)
    if window.sees_window_state:
        report.check(not window.takes_input(), "the main window is disabled under the box")
    window.click_beside_box(layout.first)
    window.press("9")
    window.screenshot_box("message-empty-range")
    window.answer_box()
    expect_box(window, report, layout.draw_again)
    check_announced_box(window, report, layout.draw_again)
    window.screenshot_box("message-draw-again")
    window.answer_box()
    window.settle()
    matched, got = window.wait_focus(layout.draw)
    report.check(matched, "the focus returns to the draw button after the box", f"focus on {got!r}")
    report.check(window.read(layout.result) == "", "the rejected number is emptied")
    first = window.read(layout.first)
    report.check(first == "", "a click and typing under the box reach nothing",
                 f"the first range box took {first!r} under the box")


def check_after_first_draw(window, report):
    """On a program that has not drawn yet. After a draw the blocked number's box and its label
    are gone: from the screen, from what a screen reader hears, and from the Tab order. Catches a
    program that hides neither, only one of them, or another control too."""
    layout = window.layout
    draw_once(window)
    shown = {(row.get("kind"), row.get("name")) for row in window.controls() if row["visible"]}
    hidden = sorted(name for name in layout.controls
                    if (layout.kind(name), layout.heard_as(name)) not in shown)
    report.check(hidden == sorted((layout.blocked, layout.label(layout.blocked))),
                 "the blocked number's box and label are gone after the first draw",
                 f"hidden after the first draw: {hidden}")
    check_announced_window(window, report, [box for box in layout.edit_boxes if box != layout.blocked])
    check_tab_order(window, report, layout.tab_order_blocked_hidden)


def check_draws(window, report):
    """After the first draw (the second press of the draw button), no box open. Draws from
    10..1009 differ from each other; draws from 3..7 stay in the range; each is cleared. Catches a
    draw outside the range, no number drawn, a clear button that leaves the number, and a program
    that shows the same number at every draw (one bound, say)."""
    wide = []
    for first, last in (WIDE, ("3", "7")):
        window.set_range(first, last)
        drawn = []
        for round_ in range(5):
            window.clear()
            drawn.append(window.draw())
            if round_ == 0 and first == "3":
                window.screenshot_window("drawn")
        window.clear()
        report.check(all(in_range(number, first, last) for number in drawn),
                     f"draws in {first}..{last} ({' '.join(drawn)}), each cleared",
                     f"draws of {first}..{last} gave {drawn}")
        wide = wide or drawn
    report.check(len(set(wide)) > 1, f"{len(wide)} draws from {WIDE[0]}..{WIDE[1]} differ",
                 f"{len(wide)} draws from {WIDE[0]}..{WIDE[1]} all gave {wide[0]}")


def check_starts_draw_differently(window, report):
    """On the second start, after two presses of the draw button, as check_draws on the first. Draws at the same press of the draw button in two starts differ: each start
    seeds from the clock. Catches a program that draws the same sequence at every start."""
    window.set_range(*WIDE)
    for _ in range(5):
        window.clear()
        window.draw()
    first, second = window.draws_of_starts[0], window.draws_of_starts[-1]
    pairs = [(first[press][1], second[press][1]) for press in sorted(second)
             if press in first and first[press][0] == second[press][0] == WIDE]
    if len(pairs) < 3:
        raise SuiteStopped(f"the two starts drew from {WIDE} at too few of the same presses: {pairs}")
    report.check(any(a != b for a, b in pairs),
                 f"two starts draw differently at the same presses: {pairs}",
                 f"two starts drew the same numbers at the same presses: {pairs}")


def check_full_width_digits(window, report):
    """A program with no box open. Full-width digits, as a Chinese input method gives them, bound
    the range as the digits do. They arrive by the clipboard: Wine's X keyboard gives every key
    mapped to such a character one virtual key, so typed ones come out as another character.
    Catches a program that refuses or changes full-width digits, and one that reads them as no
    number."""
    layout = window.layout
    for name, text in ((layout.first, "３"), (layout.last, "７")):
        path = window.work / "full-width.txt"
        path.write_text(text, encoding="utf-8")
        window.paste(name, path)
    held = window.read(layout.first), window.read(layout.last)
    window.clear()
    number = window.draw()
    report.check(held == ("３", "７") and in_range(number, "3", "7"),
                 f"full-width ３ and ７ pasted into the range boxes draw {number}",
                 f"full-width digits: the range boxes hold {held}, the draw gave {number!r}")
    window.clear()


def check_blocked_number(window, report):
    """On a program that has not drawn yet. Catches a program that shows the blocked number, asks
    without its message, warns twice when the range is empty and 0 is drawn, or opens a second
    box after the warning."""
    layout = window.layout
    window.type_into(layout.blocked, "5")
    window.set_range("5", "5")
    window.press_draw()
    expect_box(window, report, layout.draw_again)
    window.screenshot_box("message-box")
    window.answer_box()
    report.check(window.read(layout.result) == "", "the blocked number is not shown")
    # Both range boxes empty with 5 blocked: one warning, then 0 is drawn.
    window.set_range("", "")
    window.press_draw()
    expect_box(window, report, layout.empty_range)
    window.answer_box()
    second = window.another_box_follows()
    shown = window.read(layout.result)
    report.check(shown == "0" and not second, "then an empty range draws 0, no second box",
                 f"after the warning: the result box shows {shown!r}; a second box: {second}")


def check_blocked_inside_range(window, report, tries=40):
    """After check_blocked_number: 5 is blocked (its box hidden), no box open. Drawn from 4..6, 5 alone is rejected: its draws
    empty the result box and ask for another, 4 and 6 show. Draws until each of the three came up,
    at most `tries` (40 draws miss one of the three once in about three million runs). Catches a program
    that compares the number drawn with a bound, or with anything but the blocked number."""
    layout = window.layout
    window.set_range("4", "6")
    shown, faults = set(), []
    rejected = 0
    for _ in range(tries):
        if rejected and shown >= {"4", "6"}:
            break
        window.clear()
        window.press_draw()
        held = [""]

        def outcome():
            if window.box_open():
                return "box"
            held[0] = window.read(layout.result)
            return held[0]
        if timing.wait_until(outcome, 15, 0.05) == "box":
            seen = window.wait_box()
            window.answer_box()
            rejected += 1
            left = window.read(layout.result)
            if seen != (layout.box_title, layout.draw_again) or left != "":
                faults.append(f"a box {seen} left {left!r} in the result box")
        elif re.fullmatch(NUMBER, held[0]) and held[0] in ("4", "6"):
            shown.add(held[0])
        else:
            faults.append(f"the result box shows {held[0]!r}")
    report.check(not faults and rejected and shown == {"4", "6"},
                 "from 4..6 with 5 blocked, only 5 is rejected",
                 f"from 4..6 with 5 blocked: 5 rejected {rejected} times, shown {sorted(shown)}; "
                 f"{'; '.join(faults[:3])}")
    window.clear()


def check_long_bounds(window, report):
    """A program with no box open. Bounds as long as a range box takes, zeros and then a 7, are
    read whole: every draw gives 7. Catches a program that reads only the start of a long text (a
    teacher's paste), and one whose box takes less than its limit."""
    layout = window.layout
    text = "0" * (layout.controls[layout.first]["text_limit"] - 1) + "7"
    path = window.work / "long-bound.txt"
    path.write_text(text, encoding="utf-8")
    held = [window.paste(box, path) for box in (layout.first, layout.last)]
    window.clear()
    number = window.draw()
    report.check(held == [text, text] and number == "7",
                 f"bounds of {len(text)} characters, zeros and a 7, draw 7",
                 f"bounds of {len(text)} characters: the boxes took {[len(h or '') for h in held]} "
                 f"characters, the draw gave {number!r}")
    window.clear()
