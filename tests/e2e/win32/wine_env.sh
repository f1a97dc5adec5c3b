# Wine as these machines run it: the 64-bit loader called directly, a throw-away prefix, no debug
# output, no .NET or HTML engine, and a Chinese locale, without which Chinese does not render.
# Usage: source wine_env.sh; wine_env PREFIX   (boots the prefix once, about 7 s)
wine_env() {
    if ! locale -a 2>/dev/null | grep -qix 'zh_CN.utf8'; then
        localedef -i zh_CN -f UTF-8 zh_CN.UTF-8 || { echo "cannot make the zh_CN.UTF-8 locale"; return 1; }
    fi
    export WINELOADER=/usr/lib/wine/wine64
    export WINEPREFIX=$1
    export WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml="
    export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
    [[ -f $WINEPREFIX/system.reg ]] && return 0
    mkdir -p "$WINEPREFIX"
    "$WINELOADER" wineboot -i >"$WINEPREFIX/../wineboot.log" 2>&1 ||
        { echo "wineboot failed"; cat "$WINEPREFIX/../wineboot.log"; return 1; }
}
