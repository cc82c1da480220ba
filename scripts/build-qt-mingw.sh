#!/usr/bin/env bash
# Cross-builds the Qt that the Windows build of Lumicue links against: Debian's own qtbase
# sources, configured for win32-g++ with the posix-thread MinGW-w64 compilers and the host
# Qt tools from /usr. Only what Lumicue uses is built (Core, Gui, Widgets, Network for the
# single-instance hand-over, Test, the Windows platform plugin; no OpenGL), at -O2 as Debian
# builds its own Qt, so it fits a CI run. Then Qt WebSockets and Qt HTTP Server for the overlay
# page, installed into the same prefix with their own stamp (a cached qtbase only gains them).
#
# Usage: scripts/build-qt-mingw.sh            # prints the install prefix last
#        scripts/build-qt-mingw.sh --check    # exit 0 when that Qt is built already
# Exit 3: the compile failed (see fail below).
# Environment: LUMICUE_CACHE (default ~/.cache/lumicue), LUMICUE_QT_JOBS (default nproc),
#   LUMICUE_QT_MODULE_SOURCES: a folder with qtwebsockets-6.4.2.tar.xz and qthttpserver-6.4.2.tar.xz,
#   used when apt-get source cannot fetch the modules (default ../shared/qt-sources beside the
#   clone, when it exists); their hashes are pinned below.
#
# Safe to run again at any time: a finished install is marked by a stamp and the script does
# nothing more; an interrupted build continues in its build folder. A build folder made with
# other options, or whose configure or build failed, is thrown away and built afresh from
# freshly unpacked sources: a folder configured again in place over an older recipe's build
# and source fixes once failed to compile the Windows plugin, and every run after it the same way.
set -euo pipefail

qt_version=6.4.2
cache=${LUMICUE_CACHE:-$HOME/.cache/lumicue}
prefix=$cache/qt-$qt_version-mingw
stamp=$prefix/.lumicue-complete
src_root=$cache/qt-src
build=$cache/qt-build-mingw
log=$cache/qt-build-mingw.log
jobs=${LUMICUE_QT_JOBS:-$(nproc)}
repo=$(cd "$(dirname "$0")/.." && pwd)
# Used from the cache, so a clone elsewhere finds the same fingerprint.
toolchain=$cache/mingw-w64-x86_64-qt.cmake
mkdir -p "$cache"
cmp -s "$repo/cmake/mingw-w64-x86_64-qt.cmake" "$toolchain" 2>/dev/null ||
    cp "$repo/cmake/mingw-w64-x86_64-qt.cmake" "$toolchain"

# Off: what Lumicue does not use (tabletevent: the Debian source lacks the wintab header).
# OpenGL goes too: the windows paint through the raster engine.
off=(sql dbus printsupport concurrent xml vulkan opengl tabletevent testlib_selfcover
    direct2d freetype jpeg gif textodfwriter textmarkdownreader textmarkdownwriter
    graphicsview mdiarea calendarwidget datetimeedit dial lcdnumber undoview colordialog
    fontdialog wizard syntaxhighlighter keysequenceedit columnview errormessage splashscreen
    toolbox fontcombobox)
bundled=(harfbuzz libpng pcre2 zlib)
args=(
    -G Ninja
    -DCMAKE_TOOLCHAIN_FILE="$toolchain"
    -DQT_HOST_PATH=/usr
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
    -DQT_QMAKE_TARGET_MKSPEC=win32-g++
    -DCMAKE_BUILD_TYPE=Release
    -DQT_USE_DEFAULT_CMAKE_OPTIMIZATION_FLAGS=ON
    "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG"
    -DBUILD_SHARED_LIBS=ON
    -DCMAKE_INSTALL_PREFIX="$prefix"
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
    -DINPUT_opengl=no
    -DFEATURE_gui=ON -DFEATURE_widgets=ON -DFEATURE_testlib=ON
    -DFEATURE_fontconfig=OFF -DFEATURE_icu=OFF
    -DFEATURE_openssl=OFF -DFEATURE_zstd=OFF -DFEATURE_glib=OFF
    -DFEATURE_network=ON
)
for f in "${off[@]}"; do args+=("-DFEATURE_$f=OFF"); done
for f in "${bundled[@]}"; do args+=("-DFEATURE_system_$f=OFF"); done
# Qt 6.4 builds its DirectWrite font database only with Direct2D on, but the Windows platform
# plugin asks for it without looking: make the plugin look (it keeps the GDI font database,
# its default).
source_fix_line='^#if QT_CONFIG(directwrite3)$'
source_fix="s/$source_fix_line/#if QT_CONFIG(directwrite3) \&\& QT_CONFIG(direct2d)/"
source_fix_file=src/plugins/platforms/windows/qwindowsintegration.cpp
# A change to the configure or the toolchain must rebuild: the stamp records this fingerprint.
# Raise recipe to force a build from scratch when neither changes (a cache left broken).
recipe=2
# The fingerprint holds the cache's paths (a build folder cannot move); a second stamp holds one
# without them, so a moved cache keeps its Qt.
fingerprint_of() {
    (echo "$qt_version recipe $recipe"; printf '%s\n' "$@" "$source_fix"; cat "$toolchain") |
        sha256sum | cut -c1-16
}
fingerprint=$(fingerprint_of "${args[@]}")
portable_fingerprint=$(fingerprint_of "${args[@]//"$cache"/<cache>}")
portable_stamp=$prefix/.lumicue-complete-portable
base_done() {
    { [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$fingerprint" ]; } ||
        { [ -f "$portable_stamp" ] && [ "$(cat "$portable_stamp")" = "$portable_fingerprint" ]; }
}

# The overlay's modules, from Qt's own repositories at v6.4.2 where the mirror has no Debian
# source for them. WebSockets comes first: HTTP Server built without it configures and builds
# fine but leaves its WebSocket support out.
modules=(websockets httpserver)
declare -A module_sha256=(
    [websockets]=44118ad922318068cec5f08bb3277ad1f680755c54bb287ee29fd7574a64a8d7
    [httpserver]=139cee9098d28efce40b10431db0f9e8b2b56ca39c9b0c2ea5c7e421254fb55e
)
module_stamp=$prefix/.lumicue-modules
module_src=$cache/qt-module-src
module_build=$cache/qt-module-build
# Through qtbase's own toolchain file, which chainloads the compilers' one: named here, since the
# path qtbase recorded is wrong once the cache has moved.
module_args=(
    -G Ninja
    -DCMAKE_TOOLCHAIN_FILE="$prefix/lib/cmake/Qt6/qt.toolchain.cmake"
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$toolchain"
    -DQT_HOST_PATH=/usr
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
    -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_INSTALL_PREFIX="$prefix"
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
)
module_fingerprint=$( (echo "$portable_fingerprint"; printf '%s\n' "${modules[@]}" \
    "${module_sha256[@]}" "${module_args[@]//"$cache"/<cache>}") | sha256sum | cut -c1-16)
modules_done() { [ -f "$module_stamp" ] && [ "$(cat "$module_stamp")" = "$module_fingerprint" ]; }

if base_done && modules_done; then
    echo "$prefix"
    exit 0
fi
[ "${1:-}" = --check ] && exit 1

exec 9>"$cache/qt-build-mingw.lock"
if ! flock -n 9; then
    echo "build-qt-mingw: another build holds $cache/qt-build-mingw.lock; waiting" >&2
    flock 9
    if base_done && modules_done; then
        echo "$prefix"
        exit 0
    fi
fi

step() { echo "build-qt-mingw: $*" >&2; }
# Exit 1, or 3 when the compile itself failed (the build folder is then cleared: trying again
# means a build from scratch).
fail() {
    echo "build-qt-mingw: FAILED: $1 (log: $log); first errors:" >&2
    # With parallel jobs the error sits far above the log's end, among other jobs' warnings.
    grep -m 20 -E '^FAILED: |error:|CMake Error' "$log" >&2 || true
    echo "build-qt-mingw: last lines:" >&2
    tail -n 15 "$log" >&2 || true
    exit "${2:-1}"
}
sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"

need_pkgs=(dpkg-dev perl g++-mingw-w64-x86-64-posix qt6-base-dev qt6-base-dev-tools cmake ninja-build)
missing=()
for p in "${need_pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    step "installing ${missing[*]}"
    $sudo_cmd apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${missing[@]}"
fi

ensure_deb_src() {
    local suite signed_by
    suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
    apt-get indextargets --format '$(TARGET_OF)' 2>/dev/null | grep -qx deb-src && return 0
    step "adding a deb-src line for $suite"
    # Same Signed-By as the suite's deb line, or apt refuses the pair.
    signed_by=$(sed -n 's/^Signed-By: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n1)
    {
        echo "Types: deb-src"
        echo "URIs: http://deb.debian.org/debian"
        echo "Suites: $suite"
        echo "Components: main"
        [ -n "$signed_by" ] && echo "Signed-By: $signed_by"
    } | $sudo_cmd tee /etc/apt/sources.list.d/lumicue-qt-src.sources >/dev/null
    $sudo_cmd apt-get update >>"$log" 2>&1 || fail "apt-get update"
}

# The module's source folder under $module_src/$1: Debian's source package when the mirror
# serves it, else the pinned tarball of LUMICUE_QT_MODULE_SOURCES.
fetch_module() {
    local name=$1 dir=$module_src/$1 tarball sources version
    rm -rf "$dir"
    mkdir -p "$dir"
    ensure_deb_src
    # apt-get source takes an exact version only.
    version=$(apt-cache showsrc "qt6-$name" 2>/dev/null | sed -n 's/^Version: //p' | grep -m1 "^$qt_version" || true)
    if [ -n "$version" ] && (cd "$dir" && apt-get source -q "qt6-$name=$version") >>"$log" 2>&1; then
        step "qt6-$name: Debian's source"
    else
        sources=${LUMICUE_QT_MODULE_SOURCES:-}
        [ -z "$sources" ] && [ -d "$repo/../shared/qt-sources" ] && sources=$repo/../shared/qt-sources
        [ -n "$sources" ] || fail "apt-get source qt6-$name failed and LUMICUE_QT_MODULE_SOURCES is not set"
        tarball=$sources/qt$name-$qt_version.tar.xz
        [ -f "$tarball" ] || fail "apt-get source qt6-$name failed and $tarball is missing"
        # Checked before anything of it is unpacked.
        [ "$(sha256sum "$tarball" | cut -d' ' -f1)" = "${module_sha256[$name]}" ] ||
            fail "$tarball does not have the pinned SHA-256 ${module_sha256[$name]}"
        step "qt6-$name: $tarball"
        tar -xJf "$tarball" -C "$dir" >>"$log" 2>&1 || fail "unpacking $tarball"
    fi
    find "$dir" -mindepth 2 -maxdepth 2 -name CMakeLists.txt -printf '%h\n' | head -n1
}

# WebSockets and HTTP Server into the prefix, beside the finished qtbase.
build_modules() {
    local name src_dir imports
    rm -f "$module_stamp"
    for name in "${modules[@]}"; do
        src_dir=$(fetch_module "$name")
        [ -n "$src_dir" ] || fail "no qt$name source folder"
        rm -rf "${module_build:?}/$name"
        step "building qt$name (log: $log)"
        cmake -S "$src_dir" -B "$module_build/$name" "${module_args[@]}" >>"$log" 2>&1 ||
            fail "configure qt$name"
        cmake --build "$module_build/$name" --parallel "$jobs" >>"$log" 2>&1 || fail "build qt$name" 3
        cmake --install "$module_build/$name" >>"$log" 2>&1 || fail "install qt$name"
    done
    rm -rf "$module_src" "$module_build"
    # Read whole first: grep -q ending the pipe early would fail it under pipefail.
    imports=$(x86_64-w64-mingw32-objdump -p "$prefix/bin/Qt6HttpServer.dll" 2>/dev/null || true)
    grep -q 'DLL Name: Qt6WebSockets.dll' <<<"$imports" ||
        fail "Qt6HttpServer.dll was built without WebSockets"
    echo "$module_fingerprint" >"$module_stamp"
}

if base_done; then
    echo "=== $(date -u) the overlay's modules" >>"$log"
    step "qtbase is built; adding the overlay's modules"
    echo "$portable_fingerprint" >"$portable_stamp"
    build_modules
    step "done"
    echo "$prefix"
    exit 0
fi

: >"$log"

# 1. Sources: the qtbase that matches the host Qt, from the same Debian suite. Downloaded once;
#    unpacked afresh for every new build folder, so no fix of an older recipe stays in them.
fresh=1
[ -f "$build/.lumicue-configured" ] && [ "$(cat "$build/.lumicue-configured")" = "$fingerprint" ] &&
    fresh=0
find_dsc() { find "$src_root" -maxdepth 1 -name "qt6-base_$qt_version*.dsc" 2>/dev/null | head -n1 || true; }
find_src() { find "$src_root" -maxdepth 1 -type d -name "qt6-base-$qt_version*" 2>/dev/null | head -n1 || true; }
dsc=$(find_dsc)
if [ -z "$dsc" ] || [ ! -f "$src_root/.lumicue-downloaded" ]; then
    ensure_deb_src
    rm -rf "$src_root"
    mkdir -p "$src_root"
    step "fetching qt6-base sources into $src_root"
    (cd "$src_root" && apt-get source -q --download-only "qt6-base=$qt_version*") >>"$log" 2>&1 ||
        (cd "$src_root" && apt-get source -q --download-only qt6-base) >>"$log" 2>&1 ||
        fail "apt-get source qt6-base"
    dsc=$(find_dsc)
    [ -n "$dsc" ] || fail "no qt6-base_$qt_version .dsc after apt-get source"
    touch "$src_root/.lumicue-downloaded"
fi
src=$(find_src)
[ -n "$src" ] && [ -f "$src/.lumicue-unpacked" ] || fresh=1

# 2. Configure in an empty build folder, unless one configured with this fingerprint is there.
if [ $fresh -eq 1 ]; then
    rm -rf "$prefix" "$build"
    find "$src_root" -mindepth 1 -maxdepth 1 -type d -exec rm -rf {} +
    step "unpacking $(basename "$dsc")"
    (cd "$src_root" && dpkg-source -x "$(basename "$dsc")") >>"$log" 2>&1 || fail "dpkg-source -x"
    src=$(find_src)
    [ -n "$src" ] || fail "no qt6-base-$qt_version source folder after dpkg-source -x"
    grep -q "$source_fix_line" "$src/$source_fix_file" ||
        fail "the source fix no longer applies to $source_fix_file"
    sed -i "$source_fix" "$src/$source_fix_file"
    touch "$src/.lumicue-unpacked"
    mkdir -p "$build"
    step "configuring (log: $log)"
    cmake -S "$src" -B "$build" "${args[@]}" >>"$log" 2>&1 || fail "configure"
    echo "$fingerprint" >"$build/.lumicue-configured"
fi

# 3. Build and install; ninja picks up where an interrupted build stopped.
step "building with $jobs jobs (log: $log)"
if ! cmake --build "$build" --parallel "$jobs" >>"$log" 2>&1; then
    # An interrupted build never gets here (the signal ends the script); a failed one starts
    # from scratch next time instead of failing on the same leftovers.
    rm -f "$build/.lumicue-configured"
    fail "build" 3
fi
rm -rf "$prefix"
cmake --install "$build" >>"$log" 2>&1 || fail "install"
[ -f "$prefix/bin/Qt6Widgets.dll" ] && [ -f "$prefix/plugins/platforms/qwindows.dll" ] ||
    fail "install lacks Qt6Widgets.dll or qwindows.dll"
echo "$fingerprint" >"$stamp"
echo "$portable_fingerprint" >"$portable_stamp"
build_modules
step "done"
echo "$prefix"
