#!/usr/bin/env bash
# Builds Lumicue and lumicue-script (with the manual pages and icons that
# `cmake --install build-release` installs) and starts Lumicue.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh run
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" \
    -DLUMICUE_BUILD_TESTS=OFF -DLUMICUE_BUILD_BENCH=OFF
cmake --build build-release
exec build-release/src/lumicue "$@"
