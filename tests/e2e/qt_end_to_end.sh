#!/usr/bin/env bash
# The built Linux program on its own Xvfb screen with openbox, driven by real input: a draw of the
# blocked number, a draw from the keyboard after the blocked box is gone, a draw with both range
# boxes empty, the clear button, and Esc to close with exit code 0. Saves screenshots.
# Usage: qt_end_to_end.sh PROGRAM SCREENSHOT_DIR [ICON_FILE]
set -euo pipefail

program=$1
shots=$2
icon=${3:-}
source "$(dirname "$0")/qt_harness.sh"

# --- the program
start_program

outer_is_expected() { [[ "$(frame_rectangle "$window")" == "$expected_outer" ]]; }
poll 10 outer_is_expected ||
    fail "outer rectangle $(frame_rectangle "$window" || true), expected $expected_outer (x y width height)"

hints=$(xprop -id "$window" WM_NORMAL_HINTS | tr '\n' ' ')
grep -q 'minimum size: \([0-9]*\) by \([0-9]*\).*maximum size: \1 by \2' <<<"$hints" ||
    fail "the window can be resized: $hints"
if xprop -id "$window" _NET_WM_ALLOWED_ACTIONS | grep -q -e MAXIMIZE -e RESIZE; then
    fail "the window manager offers to maximise or resize the window"
fi
if [[ -n "$icon" && -f "$icon" ]]; then
    icons=$(xprop -id "$window" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | sort | tr '\n' ' ')
    [[ "$icons" == "Icon (16 x 16) Icon (32 x 32) Icon (48 x 48) " ]] ||
        fail "the window's icons are '$icons', expected 16, 32 and 48 pixels"
fi

# --- start: the focus is in the result box and it is empty
expect_text "the result box at start" ""
screenshot linux-main-window.png "$window"

# --- Tab through the start order to type the blocked number and the range: 5, 5..5
xdotool key Tab Tab
xdotool type 5
xdotool key Tab
xdotool type 5
xdotool key Tab
xdotool type 5
click draw
wait_for_box "a draw of the blocked number"
# The main window takes no input while the box is open.
click first
xdotool type 9
screenshot linux-message-box.png "$box"
answer_box
xdotool key shift+Tab
expect_text "the result box after a draw of the blocked number" ""
click first
expect_text "the first range box" "5"

# --- the blocked box is hidden now: Tab from the result box reaches the first range box second
click result
xdotool key Tab Tab ctrl+a
xdotool type 8
xdotool key Tab ctrl+a
xdotool type 8
xdotool key shift+Tab shift+Tab space
click result
expect_text "the result box after a draw of 8..8 from the space bar" "8"
no_box || fail "a box opened for a draw that was not of the blocked number"
screenshot linux-main-window-after-draw.png "$window"

# --- both range boxes empty: one warning, then 0 is drawn (the blocked number is 5)
click first
xdotool key ctrl+a BackSpace
click last
xdotool key ctrl+a BackSpace
click draw
wait_for_box "a draw with both range boxes empty"
answer_box
click result
expect_text "the result box after a draw with both range boxes empty" "0"
no_box || fail "a second box opened after the draw of 0"

# --- Enter on a focused button clicks nothing; the clear button empties the result box
xdotool key Tab Return
click clear
click result
expect_text "the result box after the clear button" ""
no_box || fail "Enter on the draw button opened a box"

# --- Esc closes the window and the program ends with 0
xdotool key Escape
poll 10 eval '! kill -0 "$app" 2>/dev/null' || fail "the program did not end after Esc"
status=0
wait "$app" || status=$?
((status == 0)) || fail "exit code $status after Esc, expected 0"

# --- no display, or no way for Qt to reach one: a plain message and the start-up failure code,
# never Qt's own abort
start_fails() {
    local status=0
    env "$@" "$program" >/dev/null 2>"$work/failed-start.err" || status=$?
    ((status == 255)) || fail "exit code $status with $*, expected 255 (-1)"
    grep -q '^kestavo: .*\(display\|cannot start\)' "$work/failed-start.err" ||
        fail "no plain message with $*: $(cat "$work/failed-start.err")"
}
start_fails -u DISPLAY
start_fails DISPLAY=:65000
start_fails QT_QPA_PLATFORM=no-such-platform

echo "PASS: main window, Tab order, blocked draw, empty range, clear, Esc; screenshots in $shots"
