#!/usr/bin/env bash
# The Windows build under Wine: cross-builds the whole program and its tests against the MinGW
# Qt (scripts/build-qt-mingw.sh), makes the zip, and on a private Xvfb with a fresh Japanese
# Wine prefix runs
#   - the unit tests and the Windows backend test,
#   - Lumicue's windows delivering through the Win32 backend into a real EDIT window,
#   - the overlay page of that build read by headless Chromium while "ワンタッチ" sends,
#   - the zip unpacked into an empty folder: first paint, the Japanese captions on screen, the
#     settings file written beside the program at close and read at the next start, the
#     hand-over to a running copy, the overlay page served by the zip's lumicue.exe, and
#     ワンタッチ pressed from outside it (--action) sending into another program's comment box
#     and changing the overlay page's #current.
# Exit 0 passed, 1 failed, 77 skipped (MinGW, Xvfb or Wine cannot start here).
# Usage: run_windows_suite.sh [build dir]  (default: build-mingw in the source tree)
# LUMICUE_WINE_BENCH=N also times N start-ups of lumicue.exe and of a bare Qt window.
set -uo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath -m "${1:-$src/build-mingw}")
SKIP=77
jobs=${LUMICUE_JOBS:-$(nproc)}

skip() {
    echo "SKIPPED: $*"
    exit $SKIP
}
failures=()
fail() {
    echo "FAILED: $*"
    failures+=("$*")
}

command -v x86_64-w64-mingw32-g++-posix >/dev/null || skip "x86_64-w64-mingw32-g++-posix not installed"
command -v wine >/dev/null || skip "wine not installed"
command -v Xvfb >/dev/null || skip "Xvfb not installed"

# From here on a failure to build is a test failure.
qt=$("$src/scripts/build-qt-mingw.sh" | tail -n1) || { echo "FAILED: the MinGW Qt build"; exit 1; }
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# Configured every time, so a folder made before the Qt gained a module builds with it now.
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" \
    "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" \
    -DCMAKE_TOOLCHAIN_FILE="$src/cmake/mingw-w64-x86_64.cmake" -DLUMICUE_MINGW_QT="$qt" \
    -DLUMICUE_BUILD_BENCH=OFF -DLUMICUE_BUILD_TESTS=ON || { echo "FAILED: MinGW configure"; exit 1; }
cmake --build "$build" --parallel "$jobs" || { echo "FAILED: MinGW build"; exit 1; }
zip=$("$src/scripts/make-windows-zip.sh" "$build" | tail -n1) || { echo "FAILED: the zip"; exit 1; }
echo "zip: $zip ($(du -k "$zip" | cut -f1) KiB)"

work=$(mktemp -d "${TMPDIR:-/tmp}/lumicue-winsuite.XXXXXX")
cleanup() {
    wine_session_stop
    rm -rf "$work"
}
trap cleanup EXIT
# shellcheck source=wine_session.sh
. "$src/tests/win32/wine_session.sh"
wine_session_start
artifacts=$build/wine-artifacts
rm -rf "$artifacts"
mkdir -p "$artifacts"

# Programs of the build tree find the Qt DLLs through WINEPATH; the zip's programs must not.
gcc_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
pthread_dir=$(dirname "$(realpath "$(x86_64-w64-mingw32-g++-posix -print-file-name=libwinpthread-1.dll)")")
built_path="$(winepath -w "$qt/bin");$(winepath -w "$gcc_dir");$(winepath -w "$pthread_dir")"
run_built() {
    local limit=$1
    shift
    WINEPATH="$built_path" timeout "$limit" wine "$@"
}

# 1. Unit tests (no widgets) and the backend test.
for exe in "$build"/tests/unit_*_test.exe; do
    [ -f "$exe" ] || continue
    name=$(basename "$exe" .exe)
    echo "== $name (Wine) [${SECONDS}s]"
    (cd "$src/tests" && run_built 300 "$exe" --gtest_brief=1) || fail "$name"
done
echo "== win32_backend_test (Wine) [${SECONDS}s]"
run_built 180 "$build/tests/win32/win32_backend_test.exe" || fail "win32_backend_test"

# 1b. The performer's keys held during a send: typed on Wine's own keyboard (X11 keys Wine hands
#     to its window as the keyboard's), not injected.
echo "== key_hold_probe (Wine) [${SECONDS}s]"
if command -v xdotool >/dev/null; then
    WINEPATH="$built_path" timeout 60 wine "$build/tests/win32/key_hold_probe.exe" >"$work/hold.out" 2>&1 &
    hold_pid=$!
    wait_line() { for _ in $(seq 200); do grep -q "$1" "$work/hold.out" && return 0; sleep 0.1; done; return 1; }
    if wait_line READY1; then
        xdotool windowfocus "$(xdotool search --name 'key hold probe' | head -n1)" 2>/dev/null
        xdotool type --delay 60 ab
        wait_line READY2 && xdotool type --delay 60 cd
    fi
    wait "$hold_pid" || fail "key_hold_probe: $(cat "$work/hold.out")"
    cat "$work/hold.out"
else
    echo "no xdotool: the held keys are not tried"
fi

# 2. Lumicue's windows delivering through the Win32 backend; the screen grab and the caption
#    places are kept for the packaged program's check below. The overlay page is read from
#    this side of Wine by headless Chromium (overlay_probe.py), as OBS would read it.
echo "== win32_gui_delivery_test (Wine) [${SECONDS}s]"
probe=$src/tests/win32/overlay_probe.py
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
page=$work/page
mkdir -p "$page"
overlay_env=()
reader_pid=
if command -v chromium >/dev/null || [ -n "${LUMICUE_CHROMIUM:-}" ]; then
    overlay_port=$(free_port)
    python3 "$probe" watch "$overlay_port" "$page/ready" "$page/seen" 2>"$page/reader.err" &
    reader_pid=$!
    overlay_env=(LUMICUE_OVERLAY_PORT="$overlay_port" LUMICUE_OVERLAY_READY="$(winepath -w "$page/ready")"
        LUMICUE_OVERLAY_SEEN="$(winepath -w "$page/seen")")
else
    echo "no Chromium: the overlay page is not read (reported skipped by the test)"
fi
env "${overlay_env[@]}" \
    LUMICUE_SCREENSHOT="$(winepath -w "$artifacts/test-window.png")" \
    LUMICUE_CAPTION_PLACES="$(winepath -w "$work/places.txt")" \
    WINEPATH="$built_path" timeout 300 wine "$build/tests/win32/win32_gui_delivery_test.exe" --gtest_brief=1 ||
    fail "win32_gui_delivery_test"
if [ -n "$reader_pid" ]; then
    touch "$page/DONE"
    for _ in $(seq 50); do kill -0 "$reader_pid" 2>/dev/null || break; sleep 0.1; done
    kill "$reader_pid" 2>/dev/null
    wait "$reader_pid" || echo "overlay page reader: $(cat "$page/reader.err")"
fi

# 3. The zip in an empty folder: complete enough to paint its first window.
echo "== zip: first paint from an empty folder [${SECONDS}s]"
unpacked=$work/unpacked
mkdir -p "$unpacked"
(cd "$unpacked" && cmake -E tar xf "$zip")
app_dir=$(find "$unpacked" -mindepth 1 -maxdepth 1 -type d | head -n1)
app=$app_dir/lumicue.exe
# Qt's Japanese translations and the users' README (Japanese, with the mark Notepad reads UTF-8 by).
[ -s "$app_dir/translations/qtbase_ja.qm" ] || fail "the zip lacks translations/qtbase_ja.qm"
[ "$(head -c 3 "$app_dir/README.txt" 2>/dev/null | od -An -tx1 | tr -d ' ')" = efbbbf ] &&
    grep -q 'lumicue_<ユーザー名>.INI' "$app_dir/README.txt" &&
    grep -q 'http://127.0.0.1:8765/' "$app_dir/README.txt" || fail "the zip lacks the Japanese README.txt"
out=$(cd "$app_dir" && LUMICUE_EXIT_AFTER_FIRST_PAINT=1 timeout 120 wine "$app" 2>"$work/first-paint.err")
rc=$?
if [ $rc -ne 0 ] || ! grep -q '^first-paint' <<<"$out"; then
    fail "lumicue.exe from the zip did not paint its first window (exit $rc): $out $(tail -n 5 "$work/first-paint.err")"
fi
script_out=$(cd "$app_dir" && timeout 60 wine lumicue-script.exe --help 2>&1)
grep -qi "usage\|lumicue-script" <<<"$script_out" || fail "lumicue-script.exe from the zip: $script_out"

# 4. Settings beside the program: written at close, read at the next start. The first start
#    also has its Japanese captions checked on screen.
tool=$build/tests/win32/window_tool.exe
start_and_close() { # $1: screenshot path or "", $2: caption places or ""
    (cd "$app_dir" && timeout 120 wine "$app" >/dev/null 2>&1) &
    local app_pid=$!
    local args=("ルミキュー" 60000)
    [ -n "$1" ] && args+=("$(winepath -w "$1")")
    [ -n "$2" ] && args+=("$(winepath -w "$2")")
    timeout 120 wine "$tool" "${args[@]}" >"$work/tool.out" 2>&1
    local rc=$?
    wait "$app_pid"
    cat "$work/tool.out"
    return $rc
}
ini_value() { # section key
    sed -n "/^\[$1\]/,/^\[/p" "$ini" | sed -n "s/^$2=\(.*\)/\1/p" | tr -d '\r' | head -n1
}
echo "== zip: settings written at close, read at the next start [${SECONDS}s]"
start_and_close "$artifacts/lumicue-window.bmp" "$work/places.txt" || fail "the first start and close of lumicue.exe"
ini=$(find "$app_dir" -maxdepth 1 -iname 'lumicue_*.ini' | head -n1)
if [ -z "$ini" ]; then
    fail "no settings file beside lumicue.exe after its close: $(ls "$app_dir")"
else
    [ -n "$(ini_value Form Width)" ] || fail "the settings file lacks [Form] Width: $(cat "$ini")"
    # Moved as a user would leave it; the next start must come up moved by as much (Windows
    # counts an invisible border in the window's rectangle that the saved place leaves out).
    read -r left0 top0 _ <<<"$(sed -n 's/^place //p' "$work/tool.out")"
    saved_left=$(ini_value Form Left)
    saved_top=$(ini_value Form Top)
    sed -i '/^\[Form\]/,/^\[/{s/^Left=[-0-9]*/Left=137/;s/^Top=[-0-9]*/Top=71/}' "$ini"
    sed -n '/^\[Form\]/,/^\[/p' "$ini" | grep -q '^Left=137' || fail "could not edit $ini"
    start_and_close "" "" || fail "the second start and close of lumicue.exe"
    place=$(sed -n 's/^place //p' "$work/tool.out")
    read -r left top _ <<<"$place"
    if [ $((left - left0)) != $((137 - saved_left)) ] || [ $((top - top0)) != $((71 - saved_top)) ]; then
        fail "lumicue.exe did not start where its settings file says: first at $left0 $top0 with Left=$saved_left Top=$saved_top, then at $place with Left=137 Top=71"
    fi
    [ "$(ini_value Form Left)" = 137 ] && [ "$(ini_value Form Top)" = 71 ] ||
        fail "the place did not survive the second close: $(cat "$ini")"
fi

# 4b. One program per desktop: a second start hands its file to the first over the local
#     socket (Qt Network in the zip) and ends, without a message box.
echo "== zip: a second start hands its file over [${SECONDS}s]"
(cd "$app_dir" && timeout 120 wine "$app" >/dev/null 2>&1) &
first_pid=$!
if timeout 90 wine "$tool" "ルミキュー" 60000 --keep >"$work/tool.out" 2>&1; then
    printf '\xef\xbb\xbfhand-over line\r\n' >"$work/handed.txt"
    (cd "$app_dir" && timeout 60 wine "$app" "$(winepath -w "$work/handed.txt")" >/dev/null 2>&1)
    rc=$?
    [ $rc -eq 0 ] || fail "a second lumicue.exe did not hand its file to the first (exit $rc)"
else
    fail "the first lumicue.exe showed no window: $(cat "$work/tool.out")"
fi
timeout 120 wine "$tool" "ルミキュー" 60000 >"$work/tool.out" 2>&1 || fail "closing the first lumicue.exe: $(cat "$work/tool.out")"
wait "$first_pid"

# 4c. The overlay in the zip: lumicue.exe --overlay-port serves the page, refuses a foreign Host
#     and sends the state at once over /ws.
echo "== zip: the overlay page [${SECONDS}s]"
overlay_port=$(free_port)
(cd "$app_dir" && timeout 120 wine "$app" "--overlay-port=$overlay_port" >/dev/null 2>&1) &
first_pid=$!
timeout 150 python3 "$probe" check "$overlay_port" 2>"$work/probe.err" ||
    fail "the zip's overlay page: $(cat "$work/probe.err")"
timeout 120 wine "$tool" "ルミキュー" 60000 >"$work/tool.out" 2>&1 || fail "closing lumicue.exe: $(cat "$work/tool.out")"
wait "$first_pid"

# 4d. ワンタッチ pressed from outside the zip's lumicue.exe: a second start with
#     --action=one-touch hands the press to the running one, which sends the first line of its
#     script into a comment box of another program and shows it on the overlay page. The script
#     comes on the command line; 準備完了 and 画面 are clicked where the test above found them,
#     and the window choice is taken with Enter.
echo "== zip: ワンタッチ by --action into a comment box and onto the overlay page [${SECONDS}s]"
if [ ${#overlay_env[@]} -eq 0 ]; then
    echo "no Chromium: the one-touch from outside is not checked"
elif [ ! -s "$work/places.txt" ]; then
    fail "no caption places to click in lumicue.exe"
else
    center() { awk -v n="$1" 'NR == n { print int($1 + $3 / 2), int($2 + $4 / 2) }' "$work/places.txt"; }
    read -r sel_x sel_y <<<"$(center 1)"
    read -r ready_x ready_y <<<"$(center 3)"
    shown=$work/shown
    mkdir -p "$shown"
    posted=$work/posted.txt
    timeout 200 wine "$tool" --target "SHOWROOM コメント" "$(winepath -w "$posted")" 180000 &
    target_pid=$!
    overlay_port=$(free_port)
    python3 "$probe" watch "$overlay_port" "$shown/ready" "$shown/seen" 2>"$shown/reader.err" &
    reader_pid=$!
    printf '\xef\xbb\xbf[00:01.00]きらめく夜空に\r\n[00:03.00]歌声を届けて\r\n' >"$work/show.txt"
    (cd "$app_dir" && timeout 200 wine "$app" "--overlay-port=$overlay_port" \
        "$(winepath -w "$work/show.txt")" >/dev/null 2>&1) &
    first_pid=$!
    waited() { # file, seconds: true once the file holds $3
        for _ in $(seq $(($2 * 5))); do grep -q "$3" "$1" 2>/dev/null && return 0; sleep 0.2; done
        return 1
    }
    if ! timeout 90 wine "$tool" "ルミキュー" 60000 --keep >"$work/tool.out" 2>&1; then
        fail "lumicue.exe with a script showed no window: $(cat "$work/tool.out")"
    elif ! waited "$shown/ready" 90 '^'; then
        fail "the overlay page of lumicue.exe was not read: $(cat "$shown/reader.err")"
    else
        timeout 60 wine "$tool" "ルミキュー" 10000 --click "$ready_x" "$ready_y"
        timeout 60 wine "$tool" "ルミキュー" 10000 --click "$sel_x" "$sel_y"
        timeout 60 wine "$tool" "ウィンドウ選択" 20000 --enter || fail "the window choice did not open"
        sleep 1
        (cd "$app_dir" && timeout 60 wine "$app" --action=one-touch >"$work/action.out" 2>&1) ||
            fail "lumicue.exe --action=one-touch: $(cat "$work/action.out")"
        waited "$posted" 30 "きらめく夜空に" ||
            fail "the one-touch line did not reach the comment box: $(cat "$posted" 2>/dev/null)"
        waited "$shown/seen" 30 "きらめく夜空に" ||
            fail "the overlay page's #current did not change: $(cat "$shown/seen" 2>/dev/null)"
        ! grep -q "歌声を届けて" "$posted" 2>/dev/null || fail "more than one line was sent: $(cat "$posted")"
    fi
    timeout 120 wine "$tool" "ルミキュー" 60000 >"$work/tool.out" 2>&1 || fail "closing lumicue.exe: $(cat "$work/tool.out")"
    wait "$first_pid"
    touch "$shown/DONE"
    for _ in $(seq 50); do kill -0 "$reader_pid" 2>/dev/null || break; sleep 0.1; done
    kill "$reader_pid" "$target_pid" 2>/dev/null
    wait "$reader_pid" "$target_pid" 2>/dev/null
fi

# 5. Start-up to first paint beside a bare Qt window (only when asked: it is a measurement).
if [ "${LUMICUE_WINE_BENCH:-0}" -gt 0 ]; then
    bare_dir=$work/bare
    mkdir -p "$bare_dir"
    cp "$build/tests/win32/bare_window.exe" "$bare_dir/"
    cp "$app_dir"/*.dll "$bare_dir/"
    cp -r "$app_dir/platforms" "$app_dir/styles" "$bare_dir/"
    first_paint_ms() { # folder exe
        local t0 t1
        t0=$(date +%s%N)
        (cd "$1" && LUMICUE_EXIT_AFTER_FIRST_PAINT=1 wine "$2" >/dev/null 2>&1)
        t1=$(date +%s%N)
        echo $(((t1 - t0) / 1000000))
    }
    app_ms=()
    bare_ms=()
    for _ in $(seq "$LUMICUE_WINE_BENCH"); do
        bare_ms+=("$(first_paint_ms "$bare_dir" bare_window.exe)")
        app_ms+=("$(first_paint_ms "$app_dir" lumicue.exe)")
    done
    median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }
    a=$(median "${app_ms[@]}")
    b=$(median "${bare_ms[@]}")
    echo "startup under Wine: lumicue.exe ${a} ms, bare Qt window ${b} ms (medians of $LUMICUE_WINE_BENCH; ratio $(awk "BEGIN{printf \"%.2f\", $a/$b}"))"
    echo "  lumicue: ${app_ms[*]}"
    echo "  bare:    ${bare_ms[*]}"
fi

if [ ${#failures[@]} -gt 0 ]; then
    echo "Windows suite: ${#failures[@]} failure(s):"
    printf '  %s\n' "${failures[@]}"
    exit 1
fi
echo "Windows suite: passed in ${SECONDS}s (screenshots in $artifacts)"
