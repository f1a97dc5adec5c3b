#!/usr/bin/env bash
# Checks a built kestavo.exe without running it: the machine type, only system DLLs imported,
# the hardening flags, the GUI subsystem, stripped, its resources, and for the 32-bit release the
# size budget.
# Usage: check_release.sh EXE i386|x86-64 OBJDUMP
set -uo pipefail

exe=$1
arch=$2
objdump=$3
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

headers=$("$objdump" -f "$exe") || { echo "FAIL: cannot read $exe"; exit 1; }
private=$("$objdump" -p "$exe")

case $arch in
    i386) format=pei-i386 machine='i386,' ;;
    x86-64) format=pei-x86-64 machine='i386:x86-64,' ;;
    *) echo "unknown architecture $arch"; exit 2 ;;
esac
grep -q "file format $format\$" <<<"$headers" || fail "not a $format image: $headers"
grep -q "^architecture: $machine" <<<"$headers" || fail "architecture is not $arch"

# Only DLLs that every Windows since 7 carries; no compiler runtime DLL.
allowed='^(KERNEL32|USER32|GDI32|COMCTL32|msvcrt)\.dll$'
imports=$(sed -n 's/^\s*DLL Name: //p' <<<"$private")
[[ -n $imports ]] || fail "no import table found"
while read -r dll; do
    [[ -z $dll ]] && continue
    grep -qiE "$allowed" <<<"$dll" || fail "imports $dll"
done <<<"$imports"
echo "imports: $(tr '\n' ' ' <<<"$imports")"

flags=$(sed -n '/^DllCharacteristics/,/^SizeOfStackReserve/p' <<<"$private")
for flag in DYNAMIC_BASE NX_COMPAT; do
    grep -q "$flag" <<<"$flags" || fail "$flag not set"
done
if [[ $arch == x86-64 ]]; then
    grep -q HIGH_ENTROPY_VA <<<"$flags" || fail "HIGH_ENTROPY_VA not set"
fi
grep -q 'Base Relocation Directory \[' <<<"$private" || fail "no relocations: the image cannot move"
grep -qE '^Subsystem\s+00000002' <<<"$private" || fail "not a GUI-subsystem program"
grep -q 'no symbols' <<<"$("$objdump" -t "$exe")" || fail "symbols not stripped"

# Resource types at the top of the resource tree: 3 icon images, 14 icon group, 16 version,
# 24 manifest.
types=$(sed -n '/The .rsrc Resource Directory/,$p' <<<"$private" |
    sed -n 's/^0[0-9a-f][0-9a-f]   Entry: ID: 0x0*\([0-9a-f]*\),.*/\1/p')
for type in 3 e 10 18; do
    grep -qx "$type" <<<"$types" || fail "resource type 0x$type missing (found: $(tr '\n' ' ' <<<"$types"))"
done
icon_images=$(sed -n '/The .rsrc Resource Directory/,$p' <<<"$private" |
    grep -m1 -A1 '^0[0-9a-f][0-9a-f]   Entry: ID: 0x000003,' | sed -n 's/.*IDs: \([0-9]*\).*/\1/p')
[[ $icon_images == 3 ]] || fail "expected 3 icon images, found ${icon_images:-none}"
strings -e l "$exe" | grep -q 'ProductVersion' || fail "version resource has no product version"
manifest=$(strings "$exe" | tr -d '\n')
grep -q 'Microsoft.Windows.Common-Controls" version="6.0.0.0"' <<<"$manifest" ||
    fail "manifest does not ask for common controls 6"
grep -q '<dpiAware[^>]*>false</dpiAware>' <<<"$manifest" || fail "manifest does not say DPI-unaware"

# The release's size budget: 64 KiB.
budget=$((64 * 1024))
size=$(stat -c %s "$exe")
if [[ $arch == i386 ]]; then
    echo "size: $size bytes (budget $budget, $((budget - size)) to spare)"
    ((size <= budget)) || fail "the release is $size bytes, over its budget of $budget"
else
    echo "size: $size bytes"
fi

if ((failures > 0)); then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all static checks passed"
