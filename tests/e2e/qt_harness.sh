# The Linux program on its own Xvfb screen with openbox, and the real-input helpers that drive it.
# Sourced by the end-to-end scripts after they set `program` (the binary) and `shots` (the
# screenshot folder); `start_program` starts the program and finds its window.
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

# Runs the command every 20 ms until it succeeds, for at most $1 seconds (times
# KESTAVO_E2E_TIME_SCALE, for runs under valgrind).
poll() {
    local seconds=$1
    shift
    local tries=$((seconds * ${KESTAVO_E2E_TIME_SCALE:-1} * 50))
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

window=""
app=""
find_main_window() { window=$(xdotool search --onlyvisible --name '^Kestavo$' | head -n 1); [[ -n "$window" ]]; }

# Starts the program, with Qt's texts in Chinese where its translations are installed, behind an
# optional wrapper command (valgrind, strace), and waits for its window.
start_program() {
    LANG=C.UTF-8 LANGUAGE=zh_CN "$@" "$program" >"$work/program.out" 2>"$work/program.err" &
    app=$!
    pids+=("$app")
    poll 30 find_main_window || fail "the main window did not appear"
}

# Waits for the program to end after it was told to close, and checks its exit code.
expect_exit() {
    poll 5 eval '! kill -0 "$app" 2>/dev/null' || fail "the program did not end after $1"
    local status=0
    wait "$app" || status=$?
    ((status == 0)) || fail "exit code $status after $1, expected 0"
}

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
