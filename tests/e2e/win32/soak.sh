#!/usr/bin/env bash
# The Windows program under Wine by real input through many draws (normal ones, draws of the
# blocked number and draws with both range boxes empty, every box answered) and, with --bad-input,
# through a 1 MiB text pasted into every edit box first: no crash, no hang, the program answers
# throughout, and its resident memory grows by less than 1 MiB over the draws.
# Usage: soak.sh KESTAVO_EXE DRIVER_EXE SCREENSHOT_DIR WORK_DIR [--draws N] [--bad-input]
set -uo pipefail

program=$(realpath "$1")
driver=$(realpath "$2")
screenshots=$(realpath -m "$3")
work=$(realpath -m "$4")
shift 4
draws=300
bad_input=false
while (($# > 0)); do
    case $1 in
        --draws) draws=$2; shift 2 ;;
        --bad-input) bad_input=true; shift ;;
        *) echo "unknown argument $1" >&2; exit 2 ;;
    esac
done

# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/harness.sh"
# shellcheck source=soak_cycles.sh
source "$(dirname "$0")/../soak_cycles.sh"

# A failure here ends the run: what follows would only repeat it.
stop() {
    fail "$*"
    echo "$failures check(s) failed"
    exit 1
}
alive() { kill -0 "$program_pid" 2>/dev/null || stop "the program ended (crashed?) after $done_draws draws"; }
rss_kib() { awk '/^VmRSS:/ {print $2}' "/proc/$program_pid/status"; }

# Client positions of the controls, as the description places them; their screen centres are
# asked once, the window does not move.
declare -A at=([result]="112 48" [blocked]="112 112" [first]="360 48" [last]="360 96"
    [draw]="256 144" [clear]="392 144")
declare -A point
press() { xdotool mousemove --sync ${point[$1]} click "${@:2}" 1; }
# Replaces the text of an edit box by typing, or empties it.
type_into() {
    press "$1"
    xdotool key End shift+Home BackSpace
    [[ -z $2 ]] || xdotool type "$2"
}
set_range() {
    type_into first "$1"
    type_into last "$2"
}
# Polls the result box, bounded, until its text matches the pattern: a click is handled a little
# after xdotool sends it. Leaves the text in $value.
value=""
wait_result() {
    for _ in $(seq 60); do
        # shellcheck disable=SC2086
        value=$(drv text "$title" ${at[result]})
        [[ $value =~ $1 ]] && return 0
        sleep 0.25
    done
    return 1
}

done_draws=0
normal=0
blocked=0
empty=0
baseline_kib=""
box_button=""

start_program
activate
for name in "${!at[@]}"; do
    # shellcheck disable=SC2086
    point[$name]=$(drv centre "$title" ${at[$name]}) || stop "no control at ${at[$name]}"
done

# --- a 1 MiB text in each edit box, pasted while the blocked-number box is still shown
if $bad_input; then
    python3 - "$work" <<'PYTHON'
import sys
size = 1 << 20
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
    for name in result blocked first last; do
        xclip -selection clipboard -i "$work/$name.txt" 2>/dev/null
        press "$name"
        xdotool key End shift+Home ctrl+v
        # The box takes what the system's limit for an edit box allows; wait until it has it all.
        length=0
        for _ in $(seq 60); do
            # shellcheck disable=SC2086
            now=$(drv text "$title" ${at[$name]} | wc -m)
            ((now > 1 && now == length)) && break
            length=$now
            sleep 0.5
        done
        ((length > 1)) || stop "nothing arrived in the $name box from a 1 MiB paste"
        echo "bad input: the $name box holds $((length - 1)) characters of the 1 MiB pasted"
        # Another paste must not reach the box before this one has arrived whole.
    done
    started=$SECONDS
    press draw
    # The result box holds the pasted text until the draw replaces it with a number.
    wait_result '^[0-9]+$' || stop "after the draw from 1 MiB texts the result box holds '${value:0:40}…'"
    drv wait-gone "$box_title" 0 >/dev/null || stop "a box opened for a blocked number of 3.5"
    echo "bad input: a draw gave $value; answered in $((SECONDS - started)) s"
    alive
fi

# --- the draws: cycles of 20 normal draws of 1..4, 3 of the blocked number 5 and 2 with both
# range boxes empty, every box answered by its button
$bad_input || type_into blocked 5

draw_normal() {
    local count=$1
    set_range 1 4
    press draw --repeat "$count" --delay 5
    done_draws=$((done_draws + count))
    normal=$((normal + count))
    wait_result '^[1-4]$' || stop "draw $done_draws of 1..4 shows '$value'"
}
answer() {
    drv wait-message "$box_title" "$1" "$wait_ms" >/dev/null || stop "no box \"$1\" at draw $done_draws"
    [[ -n $box_button ]] || box_button=$(drv centre "$box_title" button) || stop "no button on the box"
    # shellcheck disable=SC2086
    xdotool mousemove --sync $box_button click 1
    drv wait-gone "$box_title" "$wait_ms" >/dev/null || stop "the box \"$1\" did not close"
}
draw_with_box() {
    local first=$1 last=$2 count=$3 expected=$4 message=$5 i
    set_range "$first" "$last"
    for ((i = 0; i < count; i++)); do
        press draw
        done_draws=$((done_draws + 1))
        answer "$message"
    done
    wait_result "^$expected\$" || stop "after \"$message\" the result box holds '$value', not '$expected'"
}

run_soak_cycles "请重新抽选一次" "首尾值为空"
final_kib=$(rss_kib)
growth=$((final_kib - baseline_kib))
echo "soak: $done_draws draws ($normal normal, $blocked of the blocked number, $empty with empty ranges) in $((SECONDS - started)) s"
echo "soak: resident memory $baseline_kib KiB after the first cycle, $final_kib KiB at the end: growth $growth KiB"
((growth < 1024)) || fail "resident memory grew by $growth KiB over $done_draws draws"

activate
xdotool key Escape
expect_exit "Esc after $done_draws draws"
if ((failures > 0)); then
    echo "$failures check(s) failed"
    exit 1
fi
echo "PASS: $done_draws draws$($bad_input && echo " after 1 MiB texts in every edit box"), no crash, no hang"
