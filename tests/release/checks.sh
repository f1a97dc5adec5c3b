# Sourced by the release checks: each check says ok or FAIL on a line of its own, and the script
# ends with the count of failures, after running them all.
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
pass() { echo "ok: $*"; }
# finish WHAT SUCCESS: exits with 1 after "N WHAT failed", or says SUCCESS.
finish() {
    if ((failures > 0)); then
        echo "$failures $1 failed"
        exit 1
    fi
    echo "$2"
}
