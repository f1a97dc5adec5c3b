#!/usr/bin/env bash
# Full scripted runs of the Linux program under valgrind's memcheck or under strace: draws of
# every kind with every box answered, and long texts pasted into every edit box (16 KiB: under
# either tool Qt's layout and the clipboard transfer of 1 MiB take minutes; the 1 MiB paste has a
# run of its own); then the check of what the tool saw.
# Usage: qt_checked_run.sh memcheck|strace PROGRAM SCREENSHOT_DIR OUT_DIR
set -euo pipefail

tool=$1
program=$(realpath "$2")
shots=$3
out=$4
here=$(dirname "$0")
rm -rf "$out"
mkdir -p "$out/runtime"
chmod 700 "$out/runtime"
# As in a desktop session; without it Qt makes a runtime folder of its own under /tmp.
export XDG_RUNTIME_DIR=$out/runtime

case $tool in
    memcheck)
        runs=("--draws 50" "--draws 25 --bad-input 16384")
        for i in "${!runs[@]}"; do
            # shellcheck disable=SC2086
            KESTAVO_E2E_TIME_SCALE=8 "$here/qt_soak.sh" "$program" "$shots" ${runs[$i]} \
                --under valgrind --tool=memcheck --leak-check=full --num-callers=40 \
                --xml=yes --xml-file="$out/memcheck-$i.%p.xml"
        done
        python3 "$here/check_valgrind.py" "$program" "$out"/memcheck-*.xml
        ;;
    strace)
        runs=("--draws 50" "--draws 25 --bad-input 16384")
        for i in "${!runs[@]}"; do
            # shellcheck disable=SC2086
            KESTAVO_E2E_TIME_SCALE=4 "$here/qt_soak.sh" "$program" "$shots" ${runs[$i]} \
                --under strace -f -qq -o "$out/strace-$i.log" -e trace=%file,%network,%process
            python3 "$here/check_strace.py" "$out/strace-$i.log"
        done
        ;;
    *) echo "unknown tool $tool" >&2; exit 2 ;;
esac
