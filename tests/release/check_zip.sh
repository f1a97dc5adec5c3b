#!/usr/bin/env bash
# Builds the .zip of the 32-bit Windows release with cpack and checks its listing: kestavo.exe and
# the read-me and the licence, nothing else, and the program in it is the 32-bit one.
# Usage: check_zip.sh BUILD_DIR EXE
set -uo pipefail

build=$(realpath "$1")
exe=$(realpath "$2")
. "$(dirname "$0")/checks.sh"

rm -f "$build"/packages/kestavo-*.zip
(cd "$build" && cpack >"$build/packages-zip.log" 2>&1) ||
    { cat "$build/packages-zip.log"; echo "FAIL: cpack could not make the .zip"; exit 1; }
zip=$(ls "$build"/packages/kestavo-*-windows-x86.zip 2>/dev/null | head -n 1)
[[ -f $zip ]] || { echo "FAIL: no kestavo-*-windows-x86.zip under $build/packages"; exit 1; }
echo "package: $zip ($(stat -c %s "$zip") bytes)"

unzip -l "$zip"
names=$(unzip -Z1 "$zip" | sort | tr '\n' ' ')
[[ $names == "LICENSE.txt kestavo.exe readme.txt " ]] || fail "the zip holds: $names"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unzip -q "$zip" -d "$work"
file "$work/kestavo.exe" | grep -q 'PE32 executable (GUI) Intel 80386' ||
    fail "kestavo.exe is $(file -b "$work/kestavo.exe")"
cmp -s "$work/kestavo.exe" "$exe" ||
    fail "kestavo.exe in the zip is not the one built"
grep -q 'kestavo.exe' "$work/readme.txt" || fail "the read-me does not name the program"
# The licence, readable in any Windows editor, with the notices of what the program links in.
licence=$work/LICENSE.txt
[[ $(head -n 1 "$licence") == $'MIT License\r' ]] && ! grep -q $'[^\r]$' "$licence" ||
    fail "LICENSE.txt is not the MIT licence with Windows line ends"
for notice in 'fast_float authors' 'mingw-w64 project' 'GCC Runtime Library Exception'; do
    grep -qF "$notice" "$licence" || fail "LICENSE.txt lacks the notice of: $notice"
done

mkdir -p "$build/../packages"
cp "$zip" "$build/../packages/"
finish "package check(s)" "the .zip is complete"
