#!/usr/bin/env bash
# Builds the Windows backend test with MinGW-w64 and runs it under Wine on a private Xvfb with
# a fresh Wine prefix. Exit 77 (skipped) only when MinGW, Xvfb or Wine cannot start.
# Usage: run_wine_tests.sh <source dir> <build dir for the MinGW tree>
set -uo pipefail
src=${1:?source dir}
build=${2:?build dir}
SKIP=77

skip() { echo "SKIPPED: $*"; exit $SKIP; }

command -v x86_64-w64-mingw32-g++-posix >/dev/null || skip "x86_64-w64-mingw32-g++-posix not installed"
command -v wine >/dev/null || skip "wine not installed"
command -v Xvfb >/dev/null || skip "Xvfb not installed"

work=$(mktemp -d "${TMPDIR:-/tmp}/lumicue-wine.XXXXXX")
cleanup() {
    wine_session_stop
    rm -rf "$work"
}
trap cleanup EXIT
# shellcheck source=wine_session.sh
. "$src/tests/win32/wine_session.sh"

# Can the cross compiler build anything at all?
echo 'int main() { return 0; }' > "$work/probe.cpp"
x86_64-w64-mingw32-g++-posix -static "$work/probe.cpp" -o "$work/probe.exe" >/dev/null 2>&1 ||
    skip "x86_64-w64-mingw32-g++-posix cannot build a program"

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

wine_session_start

timeout 120 wine "$exe"
rc=$?
if [ $rc -ne 0 ]; then
    echo "FAILED: the Windows backend test exited with $rc"
    exit 1
fi
