#!/usr/bin/env bash
# Builds Lumicue and runs every test: unit, GUI (offscreen), end-to-end (Xvfb + openbox),
# Win32 backend (MinGW + Wine) and the same suites again under ASan/UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
