# Wine set up as the end-to-end tests run it: 64-bit loader called directly, a throw-away prefix,
# no debug output, no .NET or HTML engine, a Chinese locale so that the texts render.
# Usage: source bench/wine_env.sh; kestavo_wine_env PREFIX_DIR
kestavo_wine_env() {
    export WINELOADER=/usr/lib/wine/wine64
    export WINEPREFIX=$1
    export WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml="
    if ! locale -a 2>/dev/null | grep -qix 'zh_CN.utf8'; then
        localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
    fi
    export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
    if [[ ! -f $WINEPREFIX/system.reg ]]; then
        mkdir -p "$WINEPREFIX"
        "$WINELOADER" wineboot -i >"$WINEPREFIX.boot.log" 2>&1
    fi
}
