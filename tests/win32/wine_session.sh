# Sourced by the Wine test runners: a private Xvfb and a fresh Wine prefix in Japanese
# (ANSI code page 932) with a Japanese font the Windows programs can find.
# Needs: $work (a scratch folder) and a skip() function. Sets DISPLAY and WINEPREFIX.

wine_session_stop() {
    if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
        wineserver -k >/dev/null 2>&1 || true
    fi
    if [ -n "${xvfb_pid:-}" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
    fi
}

wine_session_start() {
    command -v wine >/dev/null || skip "wine not installed"
    command -v Xvfb >/dev/null || skip "Xvfb not installed"

    # Japanese locale for Wine (ANSI code page 932) even where the system has not generated it.
    if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
        if command -v localedef >/dev/null && mkdir -p "$work/locale" &&
            localedef -i ja_JP -f UTF-8 "$work/locale/ja_JP.UTF-8" >/dev/null 2>&1; then
            export LOCPATH=$work/locale
        else
            echo "note: could not build a ja_JP.UTF-8 locale"
        fi
    fi

    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    [ -s "$work/display" ] || skip "Xvfb did not start: $(cat "$work/xvfb.log")"

    export DISPLAY=:$(head -n1 "$work/display")
    export WINEPREFIX=$work/prefix
    export WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml="
    export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
    unset WINEPATH

    timeout 300 wineboot -i >"$work/wineboot.log" 2>&1 ||
        skip "Wine cannot start: $(tail -n 5 "$work/wineboot.log")"
    wineserver -p >/dev/null 2>&1 || true # one server for every program of the run

    # No crash dialog: a program that fails ends at once instead of waiting for a click.
    # The Japanese UI fonts Windows has, served by IPA Gothic (as substitutes for GDI and as
    # Wine's own replacements).
    local font name key
    local japanese_ui_fonts=("MS UI Gothic" "MS Gothic" "MS PGothic" "Meiryo" "Meiryo UI"
        "Yu Gothic" "Yu Gothic UI")
    {
        echo "REGEDIT4"
        echo
        echo "[HKEY_CURRENT_USER\Software\Wine\WineDbg]"
        echo '"ShowCrashDialog"=dword:00000000'
        for font in /usr/share/fonts/opentype/ipafont-gothic/ipag.ttf \
            /usr/share/fonts/truetype/fonts-japanese-gothic.ttf; do
            [ -f "$font" ] || continue
            cp "$font" "$WINEPREFIX/drive_c/windows/Fonts/ipag.ttf"
            echo
            echo "[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\Fonts]"
            echo '"IPAGothic (TrueType)"="ipag.ttf"'
            for key in "HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements" \
                "HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes"; do
                echo
                echo "[$key]"
                for name in "${japanese_ui_fonts[@]}"; do
                    echo "\"$name\"=\"IPAGothic\""
                done
            done
            break
        done
    } >"$work/prefix.reg"
    timeout 120 wine regedit /S "$work/prefix.reg" >/dev/null 2>&1 ||
        echo "note: could not write the Wine prefix settings (crash dialog, Japanese font)"
}
