#!/usr/bin/env bash
# What a screen reader hears from the built Linux program: its AT-SPI tree, read on a private
# session bus with its own accessibility bus. The window, the four edit boxes named by their
# labels, the two buttons, and the text of each message while its box is open.
# Usage: qt_accessibility.sh PROGRAM SCREENSHOT_DIR
set -euo pipefail

# A private session bus, so that the test neither needs nor disturbs a desktop's.
if [[ -z ${KESTAVO_PRIVATE_BUS:-} ]]; then
    KESTAVO_PRIVATE_BUS=1 exec dbus-run-session -- "$0" "$@"
fi

program=$1
shots=$2
here=$(dirname "$0")
# shellcheck source-path=SCRIPTDIR
source "$here/qt_harness.sh"

# Debian's own Python: python3-gi and the AT-SPI bindings are installed for it.
reader() { /usr/bin/python3 "$here/accessibility_atspi.py" "$@"; }
tree=""

# Each line role|name is in the tree exactly once.
tree_has() {
    local line
    tree=$(reader "$app") || return 1
    for line in "$@"; do
        (($(grep -Fxc -- "$line" <<<"$tree") == 1)) || return 1
    done
}
# The tree shows what a user sees within a few seconds (each reading takes a while, so the wait is
# bounded by the clock), or the test fails with what it shows.
expect_in_tree() {
    local until=$((SECONDS + 10 * ${KESTAVO_E2E_TIME_SCALE:-1}))
    until tree_has "$@"; do
        ((SECONDS < until)) || fail "the accessible tree lacks one of: $*"$'\n'"$tree"
        sleep 0.1
    done
}

dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
    >/dev/null || fail "no accessibility bus"
start_program env QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

expect_in_tree "frame|Kestavo" \
    "text|点学号：" "text|屏蔽学号：" "text|学号范围（首）" "text|学号范围（尾）" \
    "push button|点击抽选" "push button|清空学号"
if grep -q '^text|$' <<<"$tree"; then
    fail "an edit box has no name:"$'\n'"$tree"
fi

# Both range boxes empty: two messages, each read while its box is open; the second follows the
# first at once, so the main window is active again only after it.
click draw
wait_for_box "a draw with both range boxes empty"
expect_in_tree "alert|信息：" "label|首尾值为空"
xdotool windowactivate --sync "$box" key Return
expect_in_tree "alert|信息：" "label|请重新抽选一次"
wait_for_box "the draw of 0, the empty blocked number"
answer_box

# The blocked number's box is hidden now, and a screen reader is no longer told of it.
expect_in_tree "text|点学号：" "text|学号范围（首）" "text|学号范围（尾）"
if grep -Fq "屏蔽学号：" <<<"$tree"; then
    fail "the hidden blocked number's box is still announced:"$'\n'"$tree"
fi

xdotool key Escape
expect_exit "Esc"
echo "PASS: window, edit boxes, buttons and messages announced by name over AT-SPI"
