#!/usr/bin/env bash
# Builds Lumicue and lumicue-script (with the manual pages and icons that
# `cmake --install build-release` installs) and starts Lumicue, once it knows there is a
# desktop to start on.
set -euo pipefail
cd "$(dirname "$0")/.."
# No desktop: say so now, not after the build (--help and --version need none).
case " $* " in
*" --help "* | *" -h "* | *" --version "* | *" -v "*) ;;
*) scripts/check-display.sh || exit 1 ;;
esac
scripts/install-deps.sh run
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" \
    -DLUMICUE_BUILD_TESTS=OFF -DLUMICUE_BUILD_BENCH=OFF
cmake --build build-release
exec build-release/src/lumicue "$@"
