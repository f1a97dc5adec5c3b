#!/usr/bin/env bash
# Checks that a Linux binary carries the hardening it was built with: position-independent, full
# RELRO with immediate binding, a non-executable stack, the stack protector, fortified libc calls.
# Usage: check_elf_hardening.sh BINARY
set -uo pipefail

binary=$1
. "$(dirname "$0")/checks.sh"

header=$(readelf -hW "$binary") || { echo "FAIL: cannot read $binary"; exit 1; }
segments=$(readelf -lW "$binary")
dynamic=$(readelf -dW "$binary")
imports=$(readelf --dyn-syms -W "$binary" | awk '$7 == "UND" {sub(/@.*/, "", $8); print $8}')

grep -qE '^\s*Type:\s+DYN' <<<"$header" && grep -qE '\(FLAGS_1\).*\bPIE\b' <<<"$dynamic" &&
    pass "position-independent executable" || fail "not a position-independent executable"
grep -q 'GNU_RELRO' <<<"$segments" && pass "RELRO segment" || fail "no RELRO segment"
grep -qE '\(FLAGS\).*\bBIND_NOW\b|\(FLAGS_1\).*\bNOW\b|\(BIND_NOW\)' <<<"$dynamic" &&
    pass "immediate binding (full RELRO)" || fail "lazy binding: RELRO is only partial"
stack=$(grep 'GNU_STACK' <<<"$segments")
[[ -n $stack && $stack != *RWE* ]] && pass "non-executable stack" || fail "executable stack: $stack"
grep -qx '__stack_chk_fail' <<<"$imports" && pass "stack protector" ||
    fail "no stack protector (__stack_chk_fail is not called)"

# Fortified calls show as their __*_chk forms; a binary with none must at least call none of the
# functions that have one.
fortified=$(grep -E '^__.*_chk$' <<<"$imports" | grep -vx '__stack_chk_fail' | tr '\n' ' ')
plain=$(grep -xE 'memcpy|memmove|memset|strcpy|strncpy|strcat|strncat|stpcpy|sprintf|snprintf|vsprintf|vsnprintf|printf|fprintf|vfprintf|read|fgets|realpath|wcscpy|mbstowcs|wcstombs' <<<"$imports" | tr '\n' ' ')
if [[ -n $fortified ]]; then
    pass "fortified calls: $fortified"
elif [[ -z $plain ]]; then
    pass "no call that fortification would guard"
else
    fail "no fortified call, though it calls $plain"
fi

finish "hardening check(s) on $binary" "$binary is hardened"
