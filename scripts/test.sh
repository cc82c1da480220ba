#!/usr/bin/env bash
# Builds Lumicue and runs every test: unit, GUI (offscreen), end-to-end (Xvfb + window managers
# and terminals, Wayland compositors, Chromium, Firefox), all of them in one build with
# ASan/UBSan; then the fuzzers, the Debian package (built, linted, installed, started,
# removed) and the whole Windows build under Wine (its Qt is cross-built once into
# ~/.cache/lumicue: about half an hour, started in the background at the lowest priority so that
# it uses what the Linux phases leave idle). Each phase prints its time; a table closes the run.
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
    [ -n "${qt_pid:-}" ] && { kill -- "-$qt_pid" 2>/dev/null || true; }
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

# The Windows Qt, when this machine has none yet: started now, it builds while the phases below
# wait on servers, browsers and single-threaded fuzzers; the Windows phase waits for it.
qt_pid=
if ! scripts/build-qt-mingw.sh --check >/dev/null 2>&1; then
    qt_log=$(mktemp "${TMPDIR:-/tmp}/lumicue-qt-build.XXXXXX")
    echo "=== Windows Qt: building in the background (log: $qt_log)"
    # Its own process group, so a run that stops early takes the whole build down with it (the
    # next run resumes it). Not its own session: the kernel shares the CPU between sessions
    # evenly, whatever their nice value.
    set -m
    nice -n 19 scripts/build-qt-mingw.sh >"$qt_log" 2>&1 &
    qt_pid=$!
    set +m
fi

# One build runs every suite, with ASan/UBSan (-O1 keeps the sanitized suites quick; -g1 keeps
# file and line in their reports at a fraction of full debug information's cost). A leak, an
# invalid access or undefined behaviour in any test process fails that test.
phase_start "build (ASan/UBSan)"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
    -DLUMICUE_SANITIZE=ON "${launcher[@]}"
cmake --build build-asan -j "$jobs"
phase_end

# win32_backend_wine is left to the Windows phase, which runs the same backend test under Wine.
phase_start "ctest (ASan/UBSan)"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
    LSAN_OPTIONS=suppressions=$repo/tests/support/lsan.supp \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure -j "$jobs" -E '^win32_backend_wine$'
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
if [ -n "$qt_pid" ]; then
    # A failed download or configure is tried once more by the suite's own call; a failed
    # compile is not, as that would start the whole Qt build again inside this run.
    qt_rc=0
    wait "$qt_pid" || qt_rc=$?
    qt_pid=
    if [ $qt_rc -ne 0 ]; then
        echo "=== background Windows Qt build failed (exit $qt_rc):"
        tail -n 40 "$qt_log"
        [ $qt_rc -eq 3 ] && exit 1
    else
        rm -f "$qt_log" # its whole log stays in the cache folder
    fi
fi
rc=0
tests/win32/run_windows_suite.sh build-mingw || rc=$?
if [ $rc -eq 77 ]; then
    echo "Windows suite SKIPPED (no MinGW, Xvfb or Wine here)"
elif [ $rc -ne 0 ]; then
    exit $rc
fi
phase_end
