#!/usr/bin/env bash
# What a screen reader is told about the Windows program under 64-bit Wine, read back by the driver
# through the system's accessibility library (MSAA, AccessibleObjectFromWindow): the window by its
# caption, the four edit boxes by their labels, the two buttons and the text of each message.
# Wine 8 reports edit boxes with their role and the name of the label before them, as Windows does;
# buttons and labels it reports as plain client areas named by their texts, where Windows says
# push button and static text, so either role passes for them.
# Usage: accessibility.sh KESTAVO_EXE DRIVER_EXE SCREENSHOT_DIR WORK_DIR
set -uo pipefail

program=$(realpath "$1")
driver=$(realpath "$2")
screenshots=$(realpath -m "$3")
work=$(realpath -m "$4")

# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/harness.sh"

# Each pattern (an extended regular expression for one whole role|name line) matches exactly one
# line of what the driver reads from the window titled $1.
expect_accessible() {
    local window=$1 tree pattern missing=()
    shift
    tree=$(drv accessible "$window")
    for pattern in "$@"; do
        (($(grep -Exc -- "$pattern" <<<"$tree") == 1)) || missing+=("$pattern")
    done
    ((${#missing[@]} == 0)) ||
        fail "\"$window\" tells a screen reader none or several of ${missing[*]}:"$'\n'"$tree"
}

start_program
section
expect_accessible "$title" 'client\|Kestavo' \
    'edit\|点学号：' 'edit\|屏蔽学号：' 'edit\|学号范围（首）' 'edit\|学号范围（尾）' \
    '(button|client)\|点击抽选' '(button|client)\|清空学号'
passed "the window, the four edit boxes by their labels and the two buttons by their texts"

# Both range boxes empty: two messages, each read while its box is open; the second box follows
# the first at once.
activate
click 256 144
section
for message in 首尾值为空 请重新抽选一次; do
    if drv wait-message "$box_title" "$message" "$wait_ms" >/dev/null; then
        expect_accessible "$box_title" "(label|client)\|$message"
        click button
    else
        fail "no box \"$message\""
    fi
done
drv wait-gone "$box_title" "$wait_ms" >/dev/null || fail "the last box did not close"
passed "each message's text, while its box is open"

activate
xdotool key Escape
expect_exit "Esc closes the window"

if ((failures > 0)); then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all accessibility checks passed in $((SECONDS - start)) s"
