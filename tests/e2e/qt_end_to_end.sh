#!/usr/bin/env bash
# The built Linux program on its own Xvfb screen with openbox, driven by real input: a draw of the
# blocked number, a draw from the keyboard after the blocked box is gone, a draw with both range
# boxes empty, the clear button, and Esc to close with exit code 0. Saves screenshots.
# Usage: qt_end_to_end.sh PROGRAM SCREENSHOT_DIR [ICON_FILE]
set -euo pipefail

program=$1
shots=$2
icon=${3:-}
mkdir -p "$shots"
work=$(mktemp -d)
pids=()

cleanup() {
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND" >&2' ERR

fail() {
    echo "FAIL: $*" >&2
    local log
    for log in program.err openbox.log xvfb.log; do
        if [[ -s "$work/$log" ]]; then
            echo "--- $log:" >&2
            cat "$work/$log" >&2
        fi
    done
    exit 1
}

# Runs the command every 20 ms until it succeeds, for at most $1 seconds.
poll() {
    local seconds=$1
    shift
    local tries=$((seconds * 50))
    while ((tries-- > 0)); do
        "$@" && return 0
        sleep 0.02
    done
    return 1
}

# The expected outer rectangle of the main window, from the window table.
screen_width=1024
screen_height=768
outer_width=530
outer_height=237
expected_outer="$(((screen_width - outer_width) / 2)) $(((screen_height - outer_height) / 2)) $outer_width $outer_height"

# Centres of the controls in the client area, from the window table.
declare -A centre=(
    [result]="160 72" [blocked]="160 132" [first]="424 64" [last]="424 112"
    [draw]="304 160" [clear]="440 160"
)

# --- the screen and the window manager
exec {display_fd}>"$work/display"
Xvfb -displayfd "$display_fd" -screen 0 "${screen_width}x${screen_height}x24" -nolisten tcp \
    >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec {display_fd}>&-
poll 30 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
poll 30 eval 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
    fail "openbox did not start"

# --- the program, with Qt's texts in Chinese where its translations are installed
LANG=C.UTF-8 LANGUAGE=zh_CN "$program" >"$work/program.out" 2>"$work/program.err" &
app=$!
pids+=("$app")

window=""
find_main_window() { window=$(xdotool search --onlyvisible --name '^Kestavo$' | head -n 1); [[ -n "$window" ]]; }
poll 30 find_main_window || fail "the main window did not appear"

# A window's outer rectangle with the window manager's frame: x y width height.
frame_rectangle() {
    local info x y width height left right top bottom
    info=$(xwininfo -id "$1") || return 1
    x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
    y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
    width=$(awk '/Width:/ {print $2}' <<<"$info")
    height=$(awk '/Height:/ {print $2}' <<<"$info")
    read -r left right top bottom < <(xprop -id "$1" _NET_FRAME_EXTENTS |
        sed -n 's/.*= //p' | tr -d ',') || return 1
    echo "$((x - left)) $((y - top)) $((width + left + right)) $((height + top + bottom))"
}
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

# --- helpers on the focused control and the boxes
click() {
    local x y
    read -r x y <<<"${centre[$1]}"
    xdotool mousemove --window "$window" "$x" "$y" click 1
}

clipboard_is() { [[ "$(xclip -o -selection clipboard 2>/dev/null)" == "$1" ]]; }

# What the focused edit box holds, read through the clipboard into $copied. A marker typed at its
# end makes an empty box copy something too; it is taken away again afterwards.
copies=0
copied=""
copy_focused_text() {
    copies=$((copies + 1))
    local unset_mark="not copied $copies"
    printf '%s' "$unset_mark" | xclip -selection clipboard -i >/dev/null 2>&1
    poll 5 clipboard_is "$unset_mark" || fail "cannot set the clipboard"
    xdotool key End
    xdotool type '|'
    xdotool key ctrl+a
    xdotool key ctrl+c
    poll 5 eval '! clipboard_is "$unset_mark"' || fail "nothing was copied"
    copied=$(xclip -o -selection clipboard)
    xdotool key End
    xdotool key BackSpace
    [[ "$copied" == *"|" ]] || fail "the copy '$copied' lacks the marker: the focus is not in an edit box"
    copied=${copied%|}
}

expect_text() {
    copy_focused_text
    [[ "$copied" == "$2" ]] || fail "$1 holds '$copied', expected '$2'"
}

box=""
find_box() { box=$(xdotool search --onlyvisible --name '^信息：$' | head -n 1); [[ -n "$box" ]]; }
no_box() { ! find_box; }

wait_for_box() {
    poll 10 find_box || fail "no box titled 信息： after $1"
    [[ "$(xprop -id "$box" _NET_WM_NAME)" == *'"信息："' ]] || fail "the box is not titled 信息："
}

main_window_active() { [[ "$(xdotool getactivewindow)" == "$window" ]]; }

answer_box() {
    xdotool windowactivate --sync "$box"
    xdotool key Return
    poll 10 no_box || fail "the box did not close on Enter"
    poll 10 main_window_active || fail "the main window was not activated again after the box"
}

screenshot() {
    local x y width height
    read -r x y width height < <(frame_rectangle "$2")
    import -window root "$work/screen.png"
    convert "$work/screen.png" -crop "${width}x${height}+${x}+${y}" +repage "$shots/$1"
}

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
