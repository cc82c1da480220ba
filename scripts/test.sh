#!/usr/bin/env bash
# Builds Lumicue and runs every test: unit, GUI (offscreen), end-to-end (Xvfb + openbox),
# Win32 backend (MinGW + Wine), the same suites again under ASan/UBSan, and the whole Windows
# build under Wine (its Qt is cross-built once into ~/.cache/lumicue: about half an hour).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

# The unit and GUI suites again under ASan/UBSan. Kept lean for CI: no benchmarks, -O1, and
# only the test programs are built.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 \
    -DLUMICUE_SANITIZE=ON -DLUMICUE_BUILD_BENCH=OFF
mapfile -t asan_tests < <(ninja -C build-asan -t targets all |
    sed -nE 's#^tests/((unit|gui)_[A-Za-z0-9_]*_test): .*#\1#p')
cmake --build build-asan -j "$jobs" --target "${asan_tests[@]}"
for t in "${asan_tests[@]}"; do
    echo "== $t (ASan/UBSan)"
    QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "build-asan/tests/$t" --gtest_brief=1
done

# Every fuzzer for about 10 s from its seeds (clang, libFuzzer with ASan/UBSan).
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DLUMICUE_FUZZ=ON -DLUMICUE_BUILD_TESTS=OFF -DLUMICUE_BUILD_BENCH=OFF
cmake --build build-fuzz -j "$jobs" --target fuzzers
fuzz/run.sh build-fuzz 10

# The Windows build: Qt cross-built once (cached), the program, its zip and its tests under Wine.
rc=0
tests/win32/run_windows_suite.sh build-mingw || rc=$?
if [ $rc -eq 77 ]; then
    echo "Windows suite SKIPPED (no MinGW, Xvfb or Wine here)"
elif [ $rc -ne 0 ]; then
    exit $rc
fi
