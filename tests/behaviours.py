"""The behaviour catalogue: one row for each behaviour a teacher or a screen-reader user relies on,
with the check that judges it on each program and the faults of the mutation run (faults.py) that
prove those checks. A check is named by its function in tests/e2e/ or by its CTest test; where a
behaviour cannot be judged here, its row says why (Gap). scripts/mutate runs the faults the rows
name and prints the catalogue with each row's outcome; check_catalogue.py, run by CTest, fails on a
name that points nowhere and prints the rows without a check or a fault: the project's own gaps."""

from __future__ import annotations

from dataclasses import dataclass


# The programs a row judges, and the start of the ids of the faults put into each one's front end.
PROGRAMS = {"linux": "qt-", "windows": "win-"}


@dataclass(frozen=True)
class Gap:
    """Why a behaviour is not judged on a program here."""
    why: str


@dataclass(frozen=True)
class Behaviour:
    id: str
    what: str
    linux: str | Gap
    windows: str | Gap
    faults: tuple[str, ...] = ()


def row(id, what, faults=(), linux=None, windows=None, check=None):
    """A behaviour judged by `check` on both programs, or by `linux` and `windows` apart."""
    return Behaviour(id, what, linux or check, windows or check, tuple(faults))


CATALOGUE = [
    # --- The window.
    row("caption", 'the window is titled "Kestavo", and a screen reader names it so',
        check="check_announced_window", faults=("qt-caption", "win-caption")),
    row("size", "the window is 530 x 237 pixels with its frame (on Wayland, where the compositor "
        "draws the frame, its own area is)", check="check_window", faults=("qt-size", "win-size")),
    row("place", "the window opens centred on the screen (on Wayland, where the compositor "
        "places it)", check="check_window", faults=("qt-place", "win-place")),
    row("fixed-frame", "the window cannot be resized or maximised", check="check_window",
        faults=("qt-fixed-frame", "win-fixed-frame")),
    row("title-bar", "the window has a title bar with the system menu and a minimise box",
        check="check_window", faults=("qt-no-caption", "win-no-caption")),
    row("movable", "the window can be moved by its title bar",
        check=Gap("no check drags the window; its title bar is checked (check_window), which the "
                  "window manager moves it by")),
    row("shown-active", "the window is shown and active at start, the keys going to it",
        linux="check_launched", windows="check_first_focus",
        faults=("qt-first-focus", "win-first-focus")),
    row("not-on-top", "the window does not stay above other programs' windows (as the window "
        "manager is told: not kept above)", check="check_window",
        faults=("qt-on-top", "win-on-top")),
    row("taskbar", "the window has a taskbar button of its own (the test screens have no taskbar: "
        "the window is one a taskbar lists)", check="check_window",
        faults=("qt-no-taskbar", "win-no-taskbar")),
    row("background", "the window's background is the system's 3D-face colour, the labels' "
        "too", check="check_background", faults=("qt-label-background", "win-background")),
    row("font", "the texts are in the system's user-interface font",
        check=Gap("no check tells one font's glyphs from another's: a label's glyphs are checked "
                  "(row glyphs), and any font's drawing of a character passes")),
    row("icons", "the window carries the program's icon at 16, 32 and 48 pixels (the Windows "
        "program's large and small icons, of the sizes the system asks for)", check="check_window",
        faults=("qt-icons", "win-icons")),
    row("esc", "Esc closes the window, exit code 0", check="check_exit",
        faults=("qt-esc", "win-esc")),
    row("alt-f4", "Alt+F4 closes the window, exit code 0 (on Linux the desktop's key, on Windows "
        "the program's)", check="check_exit", faults=("qt-alt-f4", "win-alt-f4")),
    row("close-box", "the close box and the system menu's Close close the window, exit code 0 "
        "(asked as the close box asks: the desktop's request to close the window)",
        check="check_exit", faults=("qt-alt-f4", "win-close-box")),
    row("enter", "Enter does nothing at the window's level: no button is the default one, the "
        "focus stays", check="check_enter_and_f1_do_nothing",
        faults=("qt-enter", "qt-enter-on-gnome", "win-enter")),
    row("f1", "F1 opens no help and changes nothing", check="check_enter_and_f1_do_nothing",
        faults=("qt-f1", "win-f1")),
    # --- The controls.
    row("controls", "the ten controls stand at their places with their sizes and their texts",
        check="check_controls",
        faults=("qt-position", "win-position")),
    row("labels", "each label's text is dark, from its left edge, centred in its height",
        check="check_labels",
        faults=("qt-label-colour", "qt-label-place", "win-label-colour", "win-label-place")),
    row("glyphs", "each label shows its text's own glyphs, in Chinese and English locales alike, "
        "no box or blank for a missing one", check="check_labels",
        faults=("qt-missing-glyphs", "win-missing-glyphs")),
    row("box-limit", "an edit box takes 32 767 characters, a paste included",
        check="check_long_bounds", faults=("qt-limit", "win-limit")),
    row("selection-focus", "an edit box shows its selection only while it has the focus",
        check="check_selection_shown_with_focus", faults=("win-selection", "qt-selection-hidden")),
    row("selection-inactive", "no edit box shows a selection while another window is active",
        check="check_selection_hidden_while_inactive",
        faults=("qt-inactive-selection", "qt-inactive-grey-selection", "win-selection-kept")),
    row("tab-selects", "Tab into an edit box selects its whole text",
        check="check_selection_shown_with_focus",
        faults=("qt-select-on-tab", "win-select-on-tab")),
    # --- Focus and keys.
    row("first-focus", "the focus starts in the result box", check="check_first_focus",
        faults=("qt-first-focus", "win-first-focus")),
    row("focus-returns", "after a box, or when the window is active again, the focus is back "
        "where it was", check="check_empty_range",
        faults=("qt-focus-after-box", "win-focus-after-box", "win-reactivation")),
    row("tab", "Tab visits the controls in their order, round from the last to the first",
        check="check_tab_order", faults=("qt-tab", "win-tab")),
    row("shift-tab", "Shift+Tab visits them the other way round", check="check_tab_order",
        faults=("qt-shift-tab", "win-shift-tab")),
    row("ctrl-tab", "Ctrl+Tab and Ctrl+Shift+Tab move the focus as Tab and Shift+Tab do",
        check="check_tab_order", faults=("qt-ctrl-tab", "win-ctrl-tab")),
    row("tab-hidden", "once the blocked number's box is hidden, Tab skips it",
        check="check_after_first_draw", faults=("qt-hidden", "win-hidden")),
    row("click", "a click on a button runs its command once", check="check_draws",
        faults=("qt-box-twice", "win-box-twice")),
    row("space", "the space bar on the focused button runs its command", check="check_space",
        faults=("qt-space", "win-space")),
    # --- The operations on the controls.
    row("read-hidden", "the blocked number still counts once its box is hidden",
        check="check_blocked_inside_range",
        faults=("qt-blocked-is-first-bound", "win-blocked-is-first-bound")),
    row("write-whole", "a drawn number replaces the result box's whole text",
        check="check_draws", faults=("qt-leading-zero", "win-leading-zero")),
    row("hide", "the first draw hides the blocked number's box and its label, from the screen and "
        "from a screen reader, for good", check="check_after_first_draw",
        faults=("qt-hidden", "win-hidden")),
    # --- The draw and the clear.
    row("reseed", "each start draws other numbers: every draw seeds from the clock",
        check="check_starts_draw_differently",
        faults=("qt-same-sequence", "win-same-sequence")),
    row("in-range", "a draw shows a number of the range, either bound first",
        check="check_draws", faults=("qt-same-number", "win-same-number")),
    row("number-text", "a number shows in ASCII digits, with no leading zero and no sign",
        check="check_draws", faults=("qt-leading-zero", "win-leading-zero", "qt-full-width-result",
                                     "win-full-width-result")),
    row("long-bounds", "a bound is read whole, however long (zeros and then a 7 draw 7)",
        check="check_long_bounds", faults=("qt-read-cut", "win-read-cut")),
    row("full-width", "full-width digits read as their ASCII forms",
        check="check_full_width_digits", faults=("qt-full-width", "win-full-width")),
    row("empty-range", 'both range boxes empty: "首尾值为空", then the draw goes on from 0..0',
        check="check_empty_range", faults=("qt-box-text", "win-box-text")),
    row("blocked", 'the blocked number drawn: the result box emptied, "请重新抽选一次"',
        check="check_blocked_number",
        faults=("qt-blocked-is-first-bound", "win-blocked-is-first-bound")),
    row("clear", "the clear button empties the result box", check="check_draws",
        faults=("qt-empty-not-written", "win-empty-not-written")),
    row("bad-input", "long and wrong texts in every box: no hang, no crash, a draw of the range "
        "their bounds give", check="paste_bad_input",
        faults=("qt-read-cut", "qt-limit", "win-read-cut")),
    # --- The message box.
    row("box-title", 'a message box is titled "信息："', check="check_empty_range",
        faults=("qt-box-title", "win-box-title")),
    row("box-button", "a message box has one button, OK", check="check_empty_range",
        faults=("qt-box-button", "win-box-button")),
    row("box-icon", "a message box shows no icon", check="check_empty_range",
        faults=("qt-box-icon", "win-box-icon")),
    row("box-modal", "while a box is open, the main window takes no click and no key",
        check="check_empty_range", faults=("qt-box-modal", "win-box-modal")),
    row("box-active", "a box opens active, the keys going to it", check="check_empty_range",
        faults=("qt-box-inactive", "win-box-inactive")),
    row("box-once", "each message comes once", check="check_blocked_number",
        faults=("qt-box-twice", "win-box-twice")),
    # --- What a screen reader hears, and what the project adds.
    row("reader-names", "a screen reader hears each box by its label, each button by its text",
        check="check_announced_window", faults=("qt-reader-names", "win-reader-names")),
    row("reader-roles", "a screen reader hears the window as a window, each box as an edit box "
        "and each button as a push button", linux="check_announced_window",
        windows="check_controls", faults=("qt-window-role", "win-button-role")),
    row("reader-box", "a screen reader hears a box's title and message",
        check="check_announced_box", faults=("qt-box-text", "win-box-text")),
    row("memory", "a long lesson takes no more memory draw after draw, nor as the range is typed "
        "again and again", check="soak",
        faults=("qt-leak-per-draw", "win-leak-per-draw", "qt-leak-per-key", "win-leak-per-key")),
    row("own-memory", "the program reads and writes only memory it owns, and frees every block it "
        "allocates", linux="release_qt_memcheck",
        windows=Gap("the memory checker runs Linux programs only: the Windows program's memory is "
                    "judged by its soak"), faults=("qt-possibly-lost",)),
    row("wayland-platform", "on a Wayland session the program takes X where it answers, "
        "Wayland where none does", linux="check_platform_chosen",
        windows=Gap("the Windows program has no such choice"), faults=("qt-wayland-not-taken",)),
    row("start-failure", "with no display to open, one plain line and exit code 255; a window "
        "that cannot be built leaves nothing open and its error box stays until answered",
        linux="linux_start_failures", windows="windows_front_end_test",
        faults=("qt-wayland-plugin-unsaid", "qt-wayland-display-unsaid", "win-start-quits")),
]
