#!/usr/bin/env bash
# Makes the portable Windows folder and its zip, lumicue-<version>-win64.zip: the two programs
# cross-built with MinGW-w64 against the Qt of scripts/build-qt-mingw.sh (built once, then
# reused from the cache) with the overlay page's server, the Qt and MinGW runtime DLLs, the
# Windows platform and style plugins, Qt's Japanese translations (Debian's qt6-translations-l10n:
# .qm files are the same on every system), the sample side files and a README.txt in Japanese
# for users. Unzip anywhere and start lumicue.exe.
#
# Usage: scripts/make-windows-zip.sh [build dir]     (default: build-mingw)
# Prints the zip's full path as its last line.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$repo/build-mingw}")
jobs=${LUMICUE_JOBS:-$(nproc)}

qt=$("$repo/scripts/build-qt-mingw.sh" | tail -n1)
[ -f "$qt/bin/Qt6Core.dll" ] || { echo "make-windows-zip: no Qt in $qt" >&2; exit 1; }

# Configured every time: a folder made before the Qt had the overlay's modules finds them now.
# An existing folder keeps its other choices (the Windows suite's has the tests on).
if [ -f "$build/CMakeCache.txt" ]; then
    cmake -S "$repo" -B "$build" -DLUMICUE_MINGW_QT="$qt" >&2
else
    generator=()
    command -v ninja >/dev/null && generator=(-G Ninja)
    cmake -S "$repo" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-x86_64.cmake" -DLUMICUE_MINGW_QT="$qt" \
        -DLUMICUE_BUILD_BENCH=OFF -DLUMICUE_BUILD_TESTS="${LUMICUE_WINDOWS_TESTS:-OFF}" >&2
fi
cmake --build "$build" --parallel "$jobs" --target lumicue lumicue-script >&2
# The overlay is in, unless the folder was configured without it on purpose.
imports=$(x86_64-w64-mingw32-objdump -p "$build/src/lumicue.exe")
if ! grep -qx 'LUMICUE_OVERLAY:BOOL=OFF' "$build/CMakeCache.txt" &&
    ! grep -q 'DLL Name: Qt6HttpServer.dll' <<<"$imports"; then
    echo "make-windows-zip: lumicue.exe was built without the overlay (no Qt6HttpServer.dll import;" \
        "is Qt HTTP Server in $qt?). -DLUMICUE_OVERLAY=OFF builds a zip without it." >&2
    exit 1
fi

version=$(sed -n 's/^set(LUMICUE_FILE_VERSION "\(.*\)")$/\1/p' "$repo/CMakeLists.txt")
name=lumicue-$version-win64
stage=$build/package/$name
rm -rf "$build/package"
mkdir -p "$stage/platforms" "$stage/styles" "$stage/translations"

cp "$build/src/lumicue.exe" "$build/tools/lumicue-script/lumicue-script.exe" "$stage/"
cp "$qt/plugins/platforms/qwindows.dll" "$stage/platforms/"
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$stage/styles/"
# Every DLL the folder's programs and plugins import, one name a line.
imported_dlls() {
    find "$stage" -name '*.exe' -o -name '*.dll' | xargs x86_64-w64-mingw32-objdump -p |
        sed -n 's/^\s*DLL Name: //p' | sort -u
}
# The Qt DLLs they import, and those these import in turn (Network with the hand-over,
# WebSockets with HTTP Server).
while :; do
    added=0
    for dll in $(imported_dlls | grep -i '^qt6'); do
        if [ ! -f "$stage/$dll" ] && [ -f "$qt/bin/$dll" ]; then
            cp "$qt/bin/$dll" "$stage/"
            added=1
        fi
    done
    [ $added -eq 1 ] || break
done
# The C++ runtime as DLLs, shared by the programs and Qt.
gcc_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
cp "$gcc_dir/libstdc++-6.dll" "$gcc_dir/libgcc_s_seh-1.dll" \
    "$(x86_64-w64-mingw32-g++-posix -print-file-name=libwinpthread-1.dll)" "$stage/"
cp "$repo/examples/lumicue.info" "$repo/examples/lumicue.def" "$stage/"
# Qt's own dialogs and context menus in Japanese; the program looks in translations\ beside it.
qm=/usr/share/qt6/translations/qtbase_ja.qm
[ -f "$qm" ] || { echo "make-windows-zip: $qm is missing (package qt6-translations-l10n)" >&2; exit 1; }
cp "$qm" "$stage/translations/"
# For Notepad on every Windows version: UTF-8 with a byte-order mark, CR LF.
{ printf '\xef\xbb\xbf'; sed 's/$/\r/' "$repo/packaging/windows/README.txt"; } >"$stage/README.txt"
find "$stage" -name '*.exe' -o -name '*.dll' | xargs x86_64-w64-mingw32-strip --strip-unneeded

# Every DLL a program or plugin imports is in the folder or part of Windows.
missing=$(imported_dlls | while read -r dll; do
    case "${dll,,}" in
    qt6* | libstdc++* | libgcc* | libwinpthread*) [ -f "$stage/$dll" ] || echo "$dll" ;;
    esac
done)
if [ -n "$missing" ]; then
    echo "make-windows-zip: the folder lacks: $missing" >&2
    exit 1
fi

zip=$build/$name.zip
rm -f "$zip"
(cd "$build/package" && cmake -E tar cf "$zip" --format=zip "$name")
echo "$zip"
