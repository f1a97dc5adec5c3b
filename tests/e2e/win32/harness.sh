# The Windows program under 64-bit Wine on a virtual X screen with openbox, and the helpers that
# drive it with real input events and read it back through the driver. Sourced by the Wine scripts
# after they set program, driver, screenshots and work (absolute paths).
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

# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/wine_env.sh"
start=$SECONDS
wine_env "$work/prefix" || exit 1
wine=$WINELOADER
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
