#!/usr/bin/env bash
# Builds Lumicue and runs every test: unit, GUI (offscreen), end-to-end (Xvfb + window managers
# and terminals, Wayland compositors, Chromium), Win32 backend (MinGW + Wine), the unit and GUI
# suites again under ASan/UBSan, the fuzzers, the Debian package (built, linted, installed,
# started, removed) and the whole Windows build under Wine (its Qt is cross-built once into
# ~/.cache/lumicue: about half an hour). Each phase prints its time; a table closes the run.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

phase_times=()
phase_name="packages"
phase_start() {
    phase_name=$1
    phase_t0=$SECONDS
    echo "=== $phase_name [${SECONDS}s]"
}
phase_end() {
    local took=$((SECONDS - phase_t0))
    phase_times+=("$(printf '%-28s %6d s' "$phase_name" "$took")")
    echo "=== $phase_name: ${took} s"
}
print_times() {
    local status=$?
    echo "=== phase times"
    [ ${#phase_times[@]} -gt 0 ] && printf '%s\n' "${phase_times[@]}"
    [ $status -ne 0 ] && echo "(stopped in: $phase_name)"
    printf '%-28s %6d s\n' "total" "$SECONDS"
}
trap print_times EXIT

phase_start "packages"
scripts/install-deps.sh test
phase_end

jobs=$(nproc)
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    # Paths relative to the clone, so another clone (CI's) hits the same cache entries.
    export CCACHE_BASEDIR=$repo CCACHE_NOHASHDIR=1
fi

phase_start "build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug "${launcher[@]}"
cmake --build build -j "$jobs"
phase_end

phase_start "ctest"
ctest --test-dir build --output-on-failure -j "$jobs"
phase_end

# The unit and GUI suites again under ASan/UBSan. Kept lean for CI: no benchmarks, -O1, and
# only the test programs are built.
phase_start "ASan/UBSan unit and GUI"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 \
    -DLUMICUE_SANITIZE=ON -DLUMICUE_BUILD_BENCH=OFF "${launcher[@]}"
mapfile -t asan_tests < <(ninja -C build-asan -t targets all |
    sed -nE 's#^tests/((unit|gui)_[A-Za-z0-9_]*_test): .*#\1#p')
cmake --build build-asan -j "$jobs" --target "${asan_tests[@]}"
for t in "${asan_tests[@]}"; do
    echo "== $t (ASan/UBSan)"
    QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "build-asan/tests/$t" --gtest_brief=1
done
phase_end

# Every fuzzer for about 10 s from its seeds (clang, libFuzzer with ASan/UBSan).
phase_start "fuzzers"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DLUMICUE_FUZZ=ON -DLUMICUE_BUILD_TESTS=OFF -DLUMICUE_BUILD_BENCH=OFF "${launcher[@]}"
cmake --build build-fuzz -j "$jobs" --target fuzzers
fuzz/run.sh build-fuzz 10
phase_end

# The Debian package as a user gets it (tests/package/run_package_test.sh).
phase_start "Debian package"
rc=0
tests/package/run_package_test.sh build-deb || rc=$?
if [ $rc -eq 77 ]; then
    echo "Debian package test SKIPPED"
elif [ $rc -ne 0 ]; then
    exit $rc
fi
phase_end

# The Windows build: Qt cross-built once (cached), the program, its zip and its tests under Wine.
phase_start "Windows build under Wine"
rc=0
tests/win32/run_windows_suite.sh build-mingw || rc=$?
if [ $rc -eq 77 ]; then
    echo "Windows suite SKIPPED (no MinGW, Xvfb or Wine here)"
elif [ $rc -ne 0 ]; then
    exit $rc
fi
phase_end
