#!/usr/bin/env bash
# Builds the Windows backend test with MinGW-w64 and runs it under Wine on a private Xvfb with
# a fresh Wine prefix. Exit 77 (skipped) only when MinGW, Xvfb or Wine cannot start.
# Usage: run_wine_tests.sh <source dir> <build dir for the MinGW tree>
set -uo pipefail
src=${1:?source dir}
build=${2:?build dir}
SKIP=77

skip() { echo "SKIPPED: $*"; exit $SKIP; }

command -v x86_64-w64-mingw32-g++ >/dev/null || skip "x86_64-w64-mingw32-g++ not installed"
command -v wine >/dev/null || skip "wine not installed"
command -v Xvfb >/dev/null || skip "Xvfb not installed"

work=$(mktemp -d "${TMPDIR:-/tmp}/lumicue-wine.XXXXXX")
xvfb_pid=
cleanup() {
    if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
        wineserver -k >/dev/null 2>&1 || true
    fi
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# Can the cross compiler build anything at all?
echo 'int main() { return 0; }' > "$work/probe.cpp"
x86_64-w64-mingw32-g++ -static "$work/probe.cpp" -o "$work/probe.exe" >/dev/null 2>&1 ||
    skip "x86_64-w64-mingw32-g++ cannot build a program"

# From here on a failure is a test failure.
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$src" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_TOOLCHAIN_FILE="$src/cmake/mingw-w64-x86_64.cmake" \
        -DLUMICUE_BUILD_GUI=OFF -DLUMICUE_BUILD_BENCH=OFF -DLUMICUE_BUILD_TESTS=ON ||
        { echo "FAILED: MinGW configure"; exit 1; }
fi
cmake --build "$build" --target win32_backend_test || { echo "FAILED: MinGW build"; exit 1; }
exe=$build/tests/win32/win32_backend_test.exe
[ -f "$exe" ] || { echo "FAILED: $exe not built"; exit 1; }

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
for _ in $(seq 50); do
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

timeout 180 wineboot -i >"$work/wineboot.log" 2>&1 || skip "Wine cannot start: $(tail -n 5 "$work/wineboot.log")"

timeout 120 wine "$exe"
rc=$?
if [ $rc -ne 0 ]; then
    echo "FAILED: the Windows backend test exited with $rc"
    exit 1
fi
