#!/usr/bin/env bash
# Builds Lumicue and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh run
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DLUMICUE_BUILD_TESTS=OFF -DLUMICUE_BUILD_BENCH=OFF
cmake --build build-release --target lumicue
exec build-release/src/lumicue "$@"
