"""The suites, as one table: each is the list of checks run on one program, in order, from the
program's start. A suite takes the test API (main_window.MainWindow), the report, the run's options
and its processes."""
from checks_draws import (check_after_first_draw, check_blocked_inside_range, check_blocked_number,
                          check_draws, check_empty_range, check_full_width_digits,
                          check_long_bounds, check_starts_draw_differently)
from checks_keys import (CLOSE_BOX, check_enter_and_f1_do_nothing, check_exit,
                         check_first_focus, check_selection_hidden_while_inactive,
                         check_selection_shown_with_focus, check_space, check_tab_order)
from checks_wayland import gnome_wayland_checks, sway_checks
from checks_window import (check_announced_window, check_background, check_controls, check_labels,
                           check_window)
from own_checks import linux_start_failures, windows_front_end_test
from soak import soak
from tool_runs import tool_runs


def start_and_check_window(window, report):
    """Starts the program; its window, its controls and what a screen reader hears of them."""
    window.start()
    check_window(window, report)
    check_controls(window, report)
    check_announced_window(window, report, window.layout.edit_boxes)


def end_to_end(window, report, options, processes):
    """Every check, on two starts of the program."""
    layout = window.layout
    start_and_check_window(window, report)
    check_labels(window, report)
    check_background(window, report)
    check_first_focus(window, report)
    window.screenshot_window("main-window")
    window.activate()
    check_tab_order(window, report, layout.tab_order, ("Tab", "ctrl+Tab"),
                    ("shift+Tab", "ctrl+shift+Tab"))
    check_enter_and_f1_do_nothing(window, report)
    check_empty_range(window, report)
    check_after_first_draw(window, report)
    check_draws(window, report)
    check_selection_shown_with_focus(window, report)
    check_selection_hidden_while_inactive(window, report, processes)
    check_full_width_digits(window, report)
    check_space(window, report)
    # Last before the exit: under Wine every step on a box of 32 767 characters costs seconds
    # (its edit control measures the text over and over), and nothing after it retypes them.
    check_long_bounds(window, report)
    check_exit(window, report, "Escape")
    window.start()
    window.activate()
    check_blocked_number(window, report)
    check_starts_draw_differently(window, report)
    check_blocked_inside_range(window, report)
    check_exit(window, report, "alt+F4")
    window.start()
    check_exit(window, report, CLOSE_BOX)
    if window.program == "linux":
        linux_start_failures(window, report)
    session = getattr(options, "session", "x")
    if session == "gnome-wayland":
        gnome_wayland_checks(window, report, processes)
    elif session == "sway":
        sway_checks(window, report, processes)
    elif options.front_end_test:
        windows_front_end_test(window, report)


def locale_checks(window, report, options, processes):
    """The end-to-end checks whose outcome a locale can change: the texts shown and read back
    (caption, labels, both messages), what a screen reader hears, full-width digits, and the glyphs
    in the pictures. Keys, focus and the draws do not depend on it."""
    start_and_check_window(window, report)
    check_labels(window, report)
    window.screenshot_window("main-window")
    window.activate()
    check_empty_range(window, report)
    check_full_width_digits(window, report)
    check_exit(window, report, "Escape")


SUITES = {
    "end-to-end": end_to_end,
    "locale": locale_checks,
    "soak": lambda window, report, options, processes: soak(window, report, options.draws,
                                                            options.bad_input),
    "memcheck": lambda window, report, options, processes: tool_runs(window, report, "memcheck"),
    "strace": lambda window, report, options, processes: tool_runs(window, report, "strace"),
}
