#!/usr/bin/env bash
# Builds the Debian package of Lumicue: a Release build for /usr with Debian's hardening flags,
# packed by CPack (dependencies from dpkg-shlibdeps).
# Usage: scripts/package-deb.sh [build dir]     (default: build-deb)
# Prints the package's full path as its last line.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$repo/build-deb}")

for tool in dpkg-buildflags dpkg-shlibdeps help2man rsvg-convert file; do
    command -v "$tool" >/dev/null || {
        echo "package-deb: $tool is missing (scripts/install-deps.sh test installs it)" >&2
        exit 1
    }
done

# The flags Debian builds its own packages with (stack protector, fortify, relro).
eval "$(dpkg-buildflags --export=sh)"
export CXXFLAGS="$CXXFLAGS $CPPFLAGS"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" \
    -DCMAKE_INSTALL_PREFIX=/usr -DLUMICUE_PACKAGE_DEB=ON \
    -DLUMICUE_BUILD_TESTS=OFF -DLUMICUE_BUILD_BENCH=OFF >&2
cmake --build "$build" --parallel "${LUMICUE_JOBS:-$(nproc)}" >&2
rm -f "$build"/lumicue_*.deb
(cd "$build" && cpack -G DEB) >&2
debs=("$build"/lumicue_*.deb)
[ -f "${debs[0]}" ] || { echo "package-deb: cpack made no package" >&2; exit 1; }
echo "${debs[0]}"
