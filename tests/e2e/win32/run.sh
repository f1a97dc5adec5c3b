#!/usr/bin/env bash
# Drives the Windows program under 64-bit Wine on a virtual X screen with real input events, and
# checks what a user sees through a driver that reads the windows back with the Win32 API.
# First runs the front end's in-process test on the same screen.
# Usage: run.sh KESTAVO_EXE DRIVER_EXE FRONT_END_TEST_EXE SCREENSHOT_DIR WORK_DIR
set -uo pipefail

program=$(realpath "$1")
driver=$(realpath "$2")
front_end_test=$(realpath "$3")
screenshots=$(realpath -m "$4")
work=$(realpath -m "$5")

readonly title=Kestavo
readonly box_title='信息：'
readonly wait_ms=15000

failures=0
xvfb_pid=
openbox_pid=
program_pid=

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
pass() { echo "ok: $*"; }
# A section's summary: ok only when none of its checks failed since `section` was called.
section() { section_start=$failures; }
passed() { ((failures == section_start)) && pass "$*"; }

cleanup() {
    [[ -n ${WINEPREFIX:-} && -d ${WINEPREFIX:-/nonexistent} ]] && /usr/lib/wine/wineserver -k 2>/dev/null
    [[ -n $program_pid ]] && kill "$program_pid" 2>/dev/null
    [[ -n $openbox_pid ]] && kill "$openbox_pid" 2>/dev/null
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
}
trap cleanup EXIT

rm -rf "$work"
mkdir -p "$work" "$screenshots"

# Chinese renders in Wine only under a Chinese locale.
if ! locale -a 2>/dev/null | grep -qix 'zh_CN.utf8'; then
    localedef -i zh_CN -f UTF-8 zh_CN.UTF-8 || { echo "cannot make the zh_CN.UTF-8 locale"; exit 1; }
fi

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do
    [[ -s $work/display ]] && break
    sleep 0.1
done
[[ -s $work/display ]] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(head -1 "$work/display")"
openbox >"$work/openbox.log" 2>&1 &
openbox_pid=$!

export WINELOADER=/usr/lib/wine/wine64
export WINEPREFIX=$work/prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
wine=$WINELOADER

start=$SECONDS
"$wine" wineboot -i >"$work/wineboot.log" 2>&1 || { echo "wineboot failed"; cat "$work/wineboot.log"; exit 1; }
echo "wineboot: $((SECONDS - start)) s"

drv() { "$wine" "$driver" "$@"; }
shot() { import -window root "$screenshots/$1.png" && echo "screenshot: $screenshots/$1.png"; }
xwindow() { xdotool search --onlyvisible --name "^$title\$" | head -1; }
activate() { timeout 10 xdotool windowactivate --sync "$(xwindow)" >/dev/null 2>&1 || fail "cannot activate the window"; }
click() { # client position of a control of the main window, or "button" of a message box
    local point
    if [[ $1 == button ]]; then
        point=$(drv centre "$box_title" button) || { fail "no button on the box"; return; }
    else
        point=$(drv centre "$title" "$1" "$2") || { fail "no control at $1,$2"; return; }
    fi
    # shellcheck disable=SC2086
    xdotool mousemove --sync $point click 1
}
expect_focus() { drv wait-focus "$title" "$1" "$2" "$wait_ms" >/dev/null || fail "$3: focus not at $1,$2"; }

start_program() {
    "$wine" "$program" >"$work/program.log" 2>&1 &
    program_pid=$!
    drv wait-window "$title" 30000 >/dev/null || { fail "the window did not appear"; exit 1; }
}

# Waits, bounded, for the program to end and checks its exit code.
expect_exit() {
    for _ in $(seq 200); do
        kill -0 "$program_pid" 2>/dev/null || break
        sleep 0.05
    done
    if kill -0 "$program_pid" 2>/dev/null; then
        fail "$1: the program is still running"
        return
    fi
    wait "$program_pid"
    local code=$?
    program_pid=
    ((code == 0)) && pass "$1: exit code 0" || fail "$1: exit code $code"
}

# Closes the message box showing $1 by its button and waits until it has gone.
dismiss_box() {
    click button
    drv wait-gone "$box_title" "$wait_ms" >/dev/null || fail "the box \"$1\" did not close"
}

# --- The front end in process -------------------------------------------------------------------

"$wine" "$front_end_test" | sed 's/^/front end /'
((PIPESTATUS[0] == 0)) || fail "the front end's in-process checks"

# --- Run 1: the window, the keyboard, empty ranges, drawing and clearing, Esc -----------------

start_program
echo "window up: $((SECONDS - start)) s after boot began"

read -r left top width height style exstyle enabled < <(drv window "$title")
[[ "$left $top $width $height" == "247 265 530 237" ]] &&
    pass "outer rectangle 530x237 at 247,265" ||
    fail "outer rectangle is $width x $height at $left,$top"
((0x$style & 0x00C80000)) && ((0x$style & 0x00020000)) && ! ((0x$style & 0x00050000)) &&
    pass "caption, system menu and minimise box, no maximise box, fixed frame" ||
    fail "window style $style"
((0x$exstyle & 0x00040000)) && pass "own taskbar button" || fail "extended style $exstyle"
[[ $enabled == enabled ]] || fail "the window starts disabled"

icons=$(xprop -id "$(xwindow)" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | tr '\n' ' ')
[[ $icons == *"16 x 16"* && $icons == *"32 x 32"* ]] && pass "large and small icon: $icons" ||
    fail "icons seen by the window manager: $icons"

# left|top|width|height|class|text, as the description places them.
expected_controls=(
    "48|48|56|48|Static|点学号："
    "112|48|96|48|Edit|"
    "48|112|56|48|Static|屏蔽学号："
    "112|112|96|40|Edit|"
    "256|48|96|32|Static|学号范围（首）"
    "360|48|128|32|Edit|"
    "256|96|96|32|Static|学号范围（尾）"
    "360|96|128|32|Edit|"
    "256|144|96|32|Button|点击抽选"
    "392|144|96|32|Button|清空学号"
)
section
controls=$(drv controls "$title")
(($(wc -l <<<"$controls") == 10)) || fail "expected 10 controls, found: $controls"
for row in "${expected_controls[@]}"; do
    IFS='|' read -r c_left c_top c_width c_height c_class c_text <<<"$row"
    line=$(grep "^$c_left|$c_top|$c_width|$c_height|$c_class|visible|" <<<"$controls")
    if [[ -z $line ]]; then
        fail "no visible $c_class at $c_left,$c_top size $c_width x $c_height"
        continue
    fi
    IFS='|' read -r _ _ _ _ _ _ _ c_style c_exstyle text <<<"$line"
    [[ $text == "$c_text" ]] || fail "$c_class at $c_left,$c_top says \"$text\", not \"$c_text\""
    case $c_class in
        Edit) # sunken, scrolling sideways, one line, selection hidden without the focus
            ((0x$c_exstyle & 0x200)) && ((0x$c_style & 0x80)) && ! ((0x$c_style & 0x104)) ||
                fail "edit box at $c_left,$c_top: style $c_style/$c_exstyle" ;;
        Button) # push button, not the default one, wrapping its caption
            (((0x$c_style & 0xF) == 0)) && ((0x$c_style & 0x2000)) ||
                fail "button at $c_left,$c_top: style $c_style" ;;
        Static) # one line, left, vertically centred, no border
            (((0x$c_style & 0x1F) == 0xC)) && ((0x$c_style & 0x200)) && ! ((0x$c_exstyle & 0x20200)) ||
                fail "label at $c_left,$c_top: style $c_style/$c_exstyle" ;;
    esac
done
passed "ten controls at their places with their texts and styles"
grep -q '^112|48|.*|focused|' <<<"$controls" && pass "first focus on the result box" ||
    fail "first focus: $(grep focused <<<"$controls")"
shot win32-main-window

activate
section
tab_order=("256 144" "112 112" "360 48" "360 96" "392 144" "112 48")
for point in "${tab_order[@]}"; do
    xdotool key Tab
    # shellcheck disable=SC2086
    expect_focus $point "Tab"
done
for ((i = ${#tab_order[@]} - 2; i >= -1; i--)); do
    xdotool key shift+Tab
    # shellcheck disable=SC2086
    expect_focus ${tab_order[$(((i + ${#tab_order[@]}) % ${#tab_order[@]}))]} "Shift+Tab"
done
passed "Tab and Shift+Tab visit every focusable control in order, round"

# Enter on a focused button must not click it: the Tab behind it arrives with nothing drawn.
xdotool key Tab
expect_focus 256 144 "Tab to the draw button"
xdotool key Return Tab
expect_focus 112 112 "Tab after Enter"
drv wait-gone "$box_title" 0 >/dev/null || fail "Enter clicked the draw button"
grep -q '^112|112|.*|visible|' <<<"$(drv controls "$title")" && pass "Enter does nothing" ||
    fail "Enter clicked the draw button"

# Both range boxes empty: the warning, then the draw of 0 meets the empty blocked number.
click 256 144
if drv wait-message "$box_title" "首尾值为空" "$wait_ms" >/dev/null; then
    pass "empty range: \"首尾值为空\" in a box titled \"$box_title\""
    [[ $(drv window "$title" | awk '{print $7}') == disabled ]] &&
        pass "the main window takes no input while the box is open" ||
        fail "the main window stays enabled under the box"
    shot win32-message-empty-range
    click button
else
    fail "no box \"首尾值为空\""
fi
if drv wait-message "$box_title" "请重新抽选一次" "$wait_ms" >/dev/null; then
    pass "then \"请重新抽选一次\""
    [[ -z $(drv text "$title" 112 48) ]] && pass "the rejected number is emptied" ||
        fail "the result box keeps \"$(drv text "$title" 112 48)\""
    shot win32-message-draw-again
    dismiss_box "请重新抽选一次"
else
    fail "no box \"请重新抽选一次\" after the empty range"
fi
controls=$(drv controls "$title")
grep -q '^112|112|.*|hidden|' <<<"$controls" && grep -q '^48|112|.*|hidden|' <<<"$controls" &&
    pass "the blocked number's box and label are gone after the first draw" ||
    fail "blocked number's box or label still shown: $controls"

activate
section
expect_focus 256 144 "focus back on the draw button after the box"
passed "the focus returns to the draw button when the window is active again"

click 360 48
expect_focus 360 48 "click into the first range box"
xdotool type 3
click 360 96
expect_focus 360 96 "click into the last range box"
xdotool type 7
[[ "$(drv text "$title" 360 48) $(drv text "$title" 360 96)" == "3 7" ]] || fail "typing the range"

section
drawn=()
for round in 1 2 3 4 5; do
    click 256 144
    value=$(drv wait-text "$title" 112 48 filled "$wait_ms") || { fail "draw $round showed nothing"; continue; }
    drawn+=("$value")
    [[ $value =~ ^[0-9]+$ ]] && ((value >= 3 && value <= 7)) || fail "draw $round gave \"$value\""
    ((round == 1)) && shot win32-drawn
    click 392 144
    drv wait-text "$title" 112 48 empty "$wait_ms" >/dev/null || fail "clear after draw $round"
done
passed "five draws in 3..7 (${drawn[*]}), each cleared"

section
click 112 48
expect_focus 112 48 "click into the result box"
for point in "256 144" "360 48" "360 96" "392 144" "112 48"; do
    xdotool key Tab
    # shellcheck disable=SC2086
    expect_focus $point "Tab without the hidden box"
done
passed "Tab skips the hidden box"

# The space bar clicks the focused button: draw, then clear.
section
xdotool key Tab
expect_focus 256 144 "Tab to the draw button"
xdotool key space
value=$(drv wait-text "$title" 112 48 filled "$wait_ms") || fail "space on the draw button drew nothing"
[[ $value =~ ^[0-9]+$ ]] && ((value >= 3 && value <= 7)) || fail "space drew \"$value\""
xdotool key shift+Tab shift+Tab
expect_focus 392 144 "Shift+Tab to the clear button"
xdotool key space
drv wait-text "$title" 112 48 empty "$wait_ms" >/dev/null || fail "space on the clear button"
passed "the space bar clicks the focused button"

xdotool key Escape
expect_exit "Esc closes the window"

# --- Run 2: a blocked number, then Alt+F4 ------------------------------------------------------

start_program
activate
click 112 112
xdotool type 5
click 360 48
xdotool type 5
click 360 96
xdotool type 5
click 256 144
if drv wait-message "$box_title" "请重新抽选一次" "$wait_ms" >/dev/null; then
    pass "drawing the blocked number asks for another draw"
    [[ -z $(drv text "$title" 112 48) ]] && pass "the blocked number is not shown" ||
        fail "the result box shows \"$(drv text "$title" 112 48)\""
    shot win32-message-blocked
    dismiss_box "请重新抽选一次"
else
    fail "no box \"请重新抽选一次\" for the blocked number"
fi
activate
xdotool key alt+F4
expect_exit "Alt+F4 closes the window"

if ((failures > 0)); then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all end-to-end checks passed in $((SECONDS - start)) s"
