#!/usr/bin/env bash
# The Debian package as a user gets it: built by scripts/package-deb.sh, checked by lintian,
# installed with apt-get on this machine, its programs started from /usr/bin (the GUI up to
# its first paint on a private Xvfb), its metadata validated, and removed again.
# Exit 0 passed, 1 failed, 77 skipped (no root, Xvfb missing, or a lumicue package that this
# test did not install is present: it is never replaced).
# Usage: run_package_test.sh [build dir]   (default: build-deb in the source tree)
set -uo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath -m "${1:-$src/build-deb}")
SKIP=77
skip() {
    echo "SKIPPED: $*"
    exit $SKIP
}
failures=()
fail() {
    echo "FAILED: $*"
    failures+=("$*")
}

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo -n true 2>/dev/null || skip "installing a package needs root or sudo without a password"
    sudo_cmd=(sudo -n)
fi
command -v Xvfb >/dev/null || skip "Xvfb not installed"
if dpkg-query -W -f='${Status}' lumicue 2>/dev/null | grep -q "install ok installed"; then
    skip "a lumicue package is already installed here; remove it to run this test"
fi

echo "== building the package [${SECONDS}s]"
deb=$("$src/scripts/package-deb.sh" "$build" | tail -n1) || { echo "FAILED: scripts/package-deb.sh"; exit 1; }
echo "package: $deb ($(du -k "$deb" | cut -f1) KiB)"
version=$(sed -n 's/^set(LUMICUE_FILE_VERSION "\(.*\)")$/\1/p' "$src/CMakeLists.txt")
app_id=$(sed -n 's/^set(LUMICUE_APP_ID "\(.*\)")$/\1/p' "$src/CMakeLists.txt")

echo "== lintian [${SECONDS}s]"
if command -v lintian >/dev/null; then
    # Errors fail the test; the deliberate warnings are listed in docs/packaging.md.
    lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian reports errors"
else
    fail "lintian not installed"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/lumicue-package.XXXXXX")
installed=0
cleanup() {
    local status=$?
    [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null
    if [ $installed -eq 1 ]; then
        if ! DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 remove -y --purge lumicue \
            >"$work/remove.log" 2>&1; then
            echo "FAILED: apt-get remove lumicue: $(tail -n 5 "$work/remove.log")"
            status=1
        elif [ -e /usr/bin/lumicue ] || [ -e /usr/share/applications/lumicue.desktop ]; then
            echo "FAILED: files of lumicue are left behind after its removal"
            status=1
        fi
    fi
    rm -rf "$work"
    exit $status
}
trap cleanup EXIT

echo "== apt-get install $deb [${SECONDS}s]"
installed=1
if ! DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "$deb" \
    >"$work/install.log" 2>&1; then
    tail -n 20 "$work/install.log"
    echo "FAILED: apt-get install"
    exit 1
fi

check_output() { # name expected command...
    local name=$1 expected=$2
    shift 2
    local got
    got=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" 2>&1)
    [ "$got" = "$expected" ] || fail "$name printed '$got', not '$expected'"
}
check_output "lumicue-script --version" "lumicue-script $version" /usr/bin/lumicue-script --version
check_output "lumicue --version" "lumicue $version" /usr/bin/lumicue --version
for page in lumicue lumicue-script; do
    man_text=$(MANWIDTH=80 man -P cat "$page" 2>/dev/null) || fail "man $page"
    grep -q "$version" <<<"$man_text" || fail "man $page does not give the version"
done

echo "== first paint of /usr/bin/lumicue on a private Xvfb [${SECONDS}s]"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
done
if [ -s "$work/display" ]; then
    paint=$(cd "$work" && env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=":$(head -n1 "$work/display")" \
        HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state" \
        LUMICUE_EXIT_AFTER_FIRST_PAINT=1 timeout 60 /usr/bin/lumicue 2>"$work/lumicue.log")
    rc=$?
    if [ $rc -ne 0 ] || ! grep -q '^first-paint rss_kb=[0-9]' <<<"$paint"; then
        fail "the installed lumicue did not paint its window (exit $rc): $(tail -n 5 "$work/lumicue.log")"
    else
        echo "$paint"
    fi
else
    fail "Xvfb did not start: $(cat "$work/xvfb.log")"
fi

echo "== installed metadata [${SECONDS}s]"
desktop=/usr/share/applications/lumicue.desktop
grep -qx 'Exec=/usr/bin/lumicue %f' "$desktop" || fail "$desktop does not start /usr/bin/lumicue with a file"
out=$(desktop-file-validate "$desktop" 2>&1)
[ $? -eq 0 ] && [ -z "$out" ] || fail "desktop-file-validate: $out"
appstreamcli validate --no-net "/usr/share/metainfo/$app_id.metainfo.xml" || fail "appstreamcli validate"
[ -f /usr/share/icons/hicolor/256x256/apps/lumicue.png ] || fail "no 256x256 icon"
# The shared MIME database (rebuilt by its dpkg trigger) knows .lrc files.
if command -v update-mime-database >/dev/null; then
    grep -q '^text/x-lrc:\*\.lrc$' /usr/share/mime/globs 2>/dev/null || fail "the MIME database lacks *.lrc"
fi

if [ ${#failures[@]} -gt 0 ]; then
    echo "package test: ${#failures[@]} failed"
    exit 1
fi
echo "package test: passed [${SECONDS}s]"
