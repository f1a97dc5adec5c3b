#!/usr/bin/env bash
# Checks a built kestavo.exe without running it: the machine type, the PE versions, every imported
# function against the committed list of each one's oldest Windows (none newer than Windows 7), the
# hardening flags, the GUI subsystem, stripped, its resources and manifest, and for the 32-bit
# release the size budget. Wine exports functions of every Windows up to 10, so a run under it
# cannot tell whether Windows 7 has them: the import list does.
# Usage: check_release.sh EXE i386|x86-64 OBJDUMP PE_VERSION IMPORT_LIST
set -uo pipefail

exe=$1
arch=$2
objdump=$3
pe_version=$4
import_list=$5
. "$(dirname "$0")/../../release/checks.sh"

headers=$("$objdump" -f "$exe") || { echo "FAIL: cannot read $exe"; exit 1; }
private=$("$objdump" -p "$exe")

case $arch in
    i386) format=pei-i386 machine='i386,' ;;
    x86-64) format=pei-x86-64 machine='i386:x86-64,' ;;
    *) echo "unknown architecture $arch"; exit 2 ;;
esac
grep -q "file format $format\$" <<<"$headers" || fail "not a $format image: $headers"
grep -q "^architecture: $machine" <<<"$headers" || fail "architecture is not $arch"

# The PE versions that the build sets: Windows refuses an image that asks for a newer one.
for field in OSystem Subsystem; do
    major=$(sed -n "s/^Major${field}Version\s\+//p" <<<"$private")
    minor=$(sed -n "s/^Minor${field}Version\s\+//p" <<<"$private")
    echo "PE ${field/OSystem/OS} version: $major.$minor"
    [[ $major.$minor == "$pe_version" ]] || fail "PE ${field/OSystem/OS} version is $major.$minor, not $pe_version"
done

# Every imported function must be in the list, by DLL and name, with the oldest Windows that has
# it; that Windows must be 7 (NT 6.1) or older.
newest_allowed=6.1
# A Windows NT version (major.minor) as one comparable number.
nt_number() { echo $((${1%.*} * 100 + ${1#*.})); }
declare -A oldest_windows=()
while read -r dll function version _; do
    [[ -z $dll || $dll == \#* ]] && continue
    oldest_windows["${dll,,} $function"]=$version
    if [[ ! $version =~ ^[0-9]+\.[0-9]+$ ]]; then
        fail "$import_list: $dll $function: '$version' is no Windows NT version"
    elif (($(nt_number "$version") > $(nt_number "$newest_allowed"))); then
        fail "$import_list: $dll $function needs Windows NT $version, newer than Windows 7"
    fi
done <"$import_list"
# objdump lists each DLL's functions under its name, one a line, up to an empty line.
imports=$(awk '/^\tDLL Name: / {dll = $3; next}
               /^$/ {dll = ""}
               dll != "" && /^\t[0-9a-f]+\t/ {print dll, $3}' <<<"$private")
[[ -n $imports ]] || fail "no import table found"
count=0
needs=0.0
while read -r dll function; do
    [[ -z $dll ]] && continue
    count=$((count + 1))
    version=${oldest_windows["${dll,,} $function"]:-}
    if [[ -z $version ]]; then
        fail "imports $dll $function, which $import_list does not list with its oldest Windows"
    elif (($(nt_number "$version") > $(nt_number "$needs"))); then
        needs=$version
    fi
done <<<"$imports"
echo "imports: $count functions from $(cut -d' ' -f1 <<<"$imports" | sort -fu | tr '\n' ' ')"
echo "the newest of them needs Windows NT $needs"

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
strings -e l "$exe" | grep -qx 'Copyright (C) 2026 the Kestavo developers. MIT License.' ||
    fail "version resource has no copyright line naming the licence"
manifest=$(strings "$exe" | tr -d '\n')
grep -q 'Microsoft.Windows.Common-Controls" version="6.0.0.0"' <<<"$manifest" ||
    fail "manifest does not ask for common controls 6"
grep -q '<dpiAware[^>]*>false</dpiAware>' <<<"$manifest" || fail "manifest does not say DPI-unaware"
# Without it Windows 7 and later run the program under the compatibility they keep for Vista.
grep -q 'supportedOS Id="{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"' <<<"$manifest" ||
    fail "manifest does not name Windows 7 among its supported systems"

# The release's size budget: 64 KiB.
budget=$((64 * 1024))
size=$(stat -c %s "$exe")
if [[ $arch == i386 ]]; then
    echo "size: $size bytes (budget $budget, $((budget - size)) to spare)"
    ((size <= budget)) || fail "the release is $size bytes, over its budget of $budget"
else
    echo "size: $size bytes"
fi

finish "check(s)" "all static checks passed"
