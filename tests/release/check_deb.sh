#!/usr/bin/env bash
# Builds the .deb of the Linux program with CPack and checks what it holds: the program, its
# desktop entry and AppStream metainfo, the icon at the hicolor sizes, the Debian documents, the
# dependencies on the Qt it was built with, the hardening of the stripped program; then lintian.
# Usage: check_deb.sh BUILD_DIR
set -uo pipefail

build=$(realpath "$1")
. "$(dirname "$0")/checks.sh"

rm -f "$build"/packages/kestavo_*.deb
(cd "$build" && cpack -G DEB >"$build/packages-deb.log" 2>&1) ||
    { cat "$build/packages-deb.log"; echo "FAIL: cpack could not make the .deb"; exit 1; }
deb=$(ls "$build"/packages/kestavo_*.deb 2>/dev/null | head -n 1)
[[ -f $deb ]] || { echo "FAIL: no .deb under $build/packages"; exit 1; }
echo "package: $deb ($(stat -c %s "$deb") bytes)"

listing=$(dpkg-deb --contents "$deb")
files=$(awk '{print $1 " " $NF}' <<<"$listing" | grep -v '/$')
echo "$files"
expected=(
    "-rwxr-xr-x ./usr/bin/kestavo"
    "-rw-r--r-- ./usr/share/applications/kestavo.desktop"
    "-rw-r--r-- ./usr/share/metainfo/org.example.kestavo.metainfo.xml"
    "-rw-r--r-- ./usr/share/icons/hicolor/16x16/apps/kestavo.png"
    "-rw-r--r-- ./usr/share/icons/hicolor/32x32/apps/kestavo.png"
    "-rw-r--r-- ./usr/share/icons/hicolor/48x48/apps/kestavo.png"
    "-rw-r--r-- ./usr/share/doc/kestavo/copyright"
    "-rw-r--r-- ./usr/share/doc/kestavo/changelog.gz"
)
for entry in "${expected[@]}"; do
    grep -qxF -- "$entry" <<<"$files" || fail "missing: $entry"
done
(($(wc -l <<<"$files") == ${#expected[@]})) || fail "files beyond the expected ones"
# Everything is owned by root.
awk '{print $2}' <<<"$listing" | grep -qvx 'root/root' && fail "files not owned by root"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work/root"
for size in 16 32 48; do
    got=$(identify -format '%wx%h %m' "$work/root/usr/share/icons/hicolor/${size}x${size}/apps/kestavo.png" 2>&1)
    [[ $got == "${size}x${size} PNG" ]] || fail "icon ${size}x${size} is $got"
done
desktop=$work/root/usr/share/applications/kestavo.desktop
desktop-file-validate "$desktop" || fail "the desktop entry does not validate"
grep -qx 'Name=Kestavo' "$desktop" && grep -q '^Name\[zh_CN\]=' "$desktop" &&
    grep -qx 'Exec=kestavo' "$desktop" && grep -qx 'Icon=kestavo' "$desktop" ||
    fail "the desktop entry lacks its Chinese or English name, its command or its icon"
# The software centres' view: names and summaries in both languages, the screenshots, and the
# desktop entry it launches, which must be in the package.
metainfo=$work/root/usr/share/metainfo/org.example.kestavo.metainfo.xml
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net --pedantic "$metainfo" || fail "the AppStream metainfo does not validate"
else
    fail "appstreamcli is missing (appstream): the AppStream metainfo is not checked"
fi
launched=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")
[[ -f $work/root/usr/share/applications/$launched ]] ||
    fail "the metainfo launches \"$launched\", which the package lacks"
for element in '<name>Kestavo</name>' '<name xml:lang="zh_CN">' '<summary>' \
    '<summary xml:lang="zh_CN">' '<screenshot type="default">'; do
    grep -qF -- "$element" "$metainfo" || fail "the metainfo lacks $element"
done
copyright=$work/root/usr/share/doc/kestavo/copyright
head -n 1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' &&
    grep -qx 'License: Expat' "$copyright" || fail "the copyright file is not DEP-5 with the Expat licence"
grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "the metainfo names no MIT licence"
[[ $(file -b "$work/root/usr/bin/kestavo") == *", stripped"* ]] || fail "the program is not stripped"
pass "contents, icons and desktop entry"
bash "$(dirname "$0")/check_elf_hardening.sh" "$work/root/usr/bin/kestavo" >"$work/hardening" ||
    { cat "$work/hardening"; fail "the packaged program lost its hardening"; }

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
names=$(sed 's/ *([^)]*)//g; s/ *[,|] */\n/g' <<<"$depends")
qt_major=$(sed -n 's/^KESTAVO_QT_MAJOR:[A-Z]*=//p' "$build/CMakeCache.txt")
case $qt_major in
    5) qt_packages="libqt5core5a libqt5gui5 libqt5widgets5" ;;
    *) qt_packages="libqt6core6 libqt6gui6 libqt6widgets6 qt6-qpa-plugins" ;;
esac
for library in libc6 libstdc++6 $qt_packages; do
    grep -qxF "$library" <<<"$names" || fail "does not depend on $library"
done
# Qt's Wayland plugin is recommended, for a Wayland session without XWayland, not required: an X
# session has no use for it.
case $qt_major in
    5) wayland_plugin=qtwayland5 ;;
    *) wayland_plugin=qt6-wayland ;;
esac
recommends=$(dpkg-deb -f "$deb" Recommends)
echo "Recommends: $recommends"
grep -qE "(^|, )$wayland_plugin(,|$)" <<<"$recommends" || fail "does not recommend $wayland_plugin"
! grep -qxF "$wayland_plugin" <<<"$names" || fail "depends on $wayland_plugin"
case $(readelf -hW "$work/root/usr/bin/kestavo" | sed -n 's/^ *Machine: *//p') in
    *X86-64) machine=amd64 ;;
    AArch64) machine=arm64 ;;
    *) machine=unknown ;;
esac
[[ $(dpkg-deb -f "$deb" Architecture) == "$machine" ]] ||
    fail "the package's architecture is not the program's ($machine)"
pass "dependencies declared"

if command -v lintian >/dev/null; then
    # Tags that only an upload to the archive would need.
    if lintian --tag-display-limit 0 --suppress-tags \
        no-manual-page,maintainer-address-is-on-localhost \
        "$deb" >"$work/lintian" 2>&1 && ! grep -qE '^[EW]:' "$work/lintian"; then
        pass "lintian: no error, no warning"
    else
        cat "$work/lintian"
        fail "lintian finds errors or warnings"
    fi
else
    fail "lintian is missing: the package's policy is not checked"
fi

mkdir -p "$build/../packages"
cp "$deb" "$build/../packages/"
finish "package check(s)" "the .deb is complete"
