#!/usr/bin/env bash
# The Linux program by real input through many draws (normal ones, draws of the blocked number and
# draws with both range boxes empty, every box answered) and through a 1 MiB text pasted into
# every edit box: no crash, no hang, the program answers throughout, and its resident memory grows
# by less than 1 MiB over the draws. With --under, the same run goes through valgrind or strace.
# Usage: qt_soak.sh PROGRAM SCREENSHOT_DIR [--draws N] [--bad-input [BYTES]] [--under COMMAND...]
# --bad-input pastes 1 MiB unless told a size.
set -euo pipefail

program=$1
shots=$2
shift 2
draws=300
bad_input=false
paste_bytes=$((1 << 20))
wrapper=()
while (($# > 0)); do
    case $1 in
        --draws) draws=$2; shift 2 ;;
        --bad-input)
            bad_input=true
            shift
            [[ ${1:-} =~ ^[0-9]+$ ]] && { paste_bytes=$1; shift; }
            ;;
        --under) shift; wrapper=("$@"); break ;;
        *) echo "unknown argument $1" >&2; exit 2 ;;
    esac
done
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/qt_harness.sh"
# shellcheck source=soak_cycles.sh
source "$(dirname "$0")/soak_cycles.sh"

alive() { kill -0 "$app" 2>/dev/null || fail "the program ended (crashed?) after $done_draws draws"; }
rss_kib() { awk '/^VmRSS:/ {print $2}' "/proc/$app/status"; }

# Replaces the text of an edit box by typing, or empties it.
type_into() {
    click "$1"
    xdotool key ctrl+a BackSpace
    [[ -z $2 ]] || xdotool type "$2"
}
set_range() {
    type_into first "$1"
    type_into last "$2"
}

done_draws=0
normal=0
blocked=0
empty=0
baseline_kib=""
start_program "${wrapper[@]}"

# --- a long text (1 MiB) in each edit box, pasted while the blocked-number box is still shown
if $bad_input; then
    python3 - "$work" "$paste_bytes" <<'PYTHON'
import sys
size = int(sys.argv[2])
def fill(unit, head=""):
    return head + unit * ((size - len(head.encode())) // len(unit.encode()))
texts = {
    "result": fill("抽选学号abc１２３ ．－"),
    # 3.5 is never a drawn number, whatever follows it
    "blocked": fill("x", "3.5"),
    "first": fill("9"),
    "last": fill("１"),
}
for name, text in texts.items():
    open(f"{sys.argv[1]}/{name}.txt", "w").write(text)
PYTHON
    # Each paste is copied straight back: once Qt owns the clipboard it has taken the paste, and
    # the copy shows what the box holds.
    qt_owns_clipboard() {
        timeout 10 xclip -o -selection clipboard -t TARGETS 2>/dev/null | grep -q '^text/plain'
    }
    for name in result blocked first last; do
        xclip -selection clipboard -i "$work/$name.txt" 2>/dev/null
        poll 5 eval '! qt_owns_clipboard' || fail "cannot put the text on the clipboard"
        click "$name"
        xdotool key ctrl+a ctrl+v ctrl+a ctrl+c
        poll 30 qt_owns_clipboard || fail "no answer within 30 s after pasting $paste_bytes bytes into the $name box"
        xclip -o -selection clipboard >"$work/$name.copied"
        cmp -s "$work/$name.txt" "$work/$name.copied" ||
            fail "the $name box holds $(wc -c <"$work/$name.copied") bytes after the paste, not the $paste_bytes pasted"
    done
    started=$SECONDS
    click draw
    click result
    copy_focused_text
    [[ $copied =~ ^[0-9]+$ ]] || fail "after the draw from long texts the result box holds '${copied:0:40}…'"
    no_box || fail "a box opened for a blocked number of 3.5"
    echo "bad input: $paste_bytes bytes in each of the 4 edit boxes, a draw gave $copied; answered in $((SECONDS - started)) s"
    alive
fi

# --- the draws: cycles of 20 normal draws of 1..4, 3 of the blocked number 5 and 2 with both
# range boxes empty, every box answered with Enter
$bad_input || type_into blocked 5
draw_normal() {
    local count=$1
    set_range 1 4
    xdotool mousemove --window "$window" ${centre[draw]} click --repeat "$count" --delay 5 1
    done_draws=$((done_draws + count))
    normal=$((normal + count))
    click result
    copy_focused_text
    [[ $copied =~ ^[1-4]$ ]] || fail "draw $done_draws of 1..4 shows '$copied'"
}
draw_with_box() {
    local first=$1 last=$2 count=$3 expected=$4 kind=$5
    set_range "$first" "$last"
    local i
    for ((i = 0; i < count; i++)); do
        click draw
        wait_for_box "draw $((done_draws + 1)) ($kind)"
        answer_box
        done_draws=$((done_draws + 1))
    done
    click result
    expect_text "the result box after $kind draws" "$expected"
}
run_soak_cycles "blocked-number" "empty-range"
echo "soak: $done_draws draws ($normal normal, $blocked of the blocked number, $empty with empty ranges) in $((SECONDS - started)) s"
# Under a wrapper the process seen is the wrapper's, so memory is measured on plain runs only.
if ((${#wrapper[@]} == 0)); then
    final_kib=$(rss_kib)
    growth=$((final_kib - baseline_kib))
    echo "soak: resident memory $baseline_kib KiB after the first cycle, $final_kib KiB at the end: growth $growth KiB"
    ((growth < 1024)) || fail "resident memory grew by $growth KiB over $done_draws draws"
fi

xdotool key Escape
expect_exit "Esc"
echo "PASS: $done_draws draws$($bad_input && echo " after texts of $paste_bytes bytes in every edit box"), no crash, no hang"
