#!/usr/bin/env bash
# scripts/check-display.sh over a table of environments, and scripts/run.sh stopping on its
# answer before it installs or builds anything.
# Usage: check_display_test.sh SOURCE_DIR
set -uo pipefail
src=$1
check=$src/scripts/check-display.sh
work=$(mktemp -d "${TMPDIR:-/tmp}/lumicue-display-test.XXXXXX")
trap 'rm -rf "$work"; [ -n "${x_socket:-}" ] && rm -f "$x_socket"' EXIT
failures=0

socket() { python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$1"; }
mkdir -p "$work/runtime"
socket "$work/runtime/wayland-live"
socket "$work/absolute-wayland"
# A live-looking X display: a socket of an unused number, when the folder is ours to write.
x_number=
for n in $(seq 6100 6199); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && mkdir -p /tmp/.X11-unix 2>/dev/null && socket "/tmp/.X11-unix/X$n" 2>/dev/null; then
        x_number=$n
        x_socket=/tmp/.X11-unix/X$n
        break
    fi
done

# expected exit | what stderr must hold ("" for nothing) | the environment
cases=(
    "1|DISPLAY も WAYLAND_DISPLAY も設定されていません|"
    "1|DISPLAY=:6099.0 の X の画面がありません|DISPLAY=:6099.0"
    "1|WAYLAND_DISPLAY=wayland-gone の Wayland の画面がありません|WAYLAND_DISPLAY=wayland-gone"
    "1|$work/runtime/wayland-gone が見つかりません|WAYLAND_DISPLAY=wayland-gone DISPLAY=:6099"
    "0||WAYLAND_DISPLAY=wayland-live"
    "0||WAYLAND_DISPLAY=$work/absolute-wayland"
    "0||DISPLAY=remote.example:0"
    "0||QT_QPA_PLATFORM=offscreen"
)
[ -n "$x_number" ] && cases+=("0||DISPLAY=:$x_number" "0||DISPLAY=:$x_number.0 WAYLAND_DISPLAY=wayland-gone")

for c in "${cases[@]}"; do
    IFS='|' read -r want text vars <<<"$c"
    # shellcheck disable=SC2086
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$work/runtime" $vars \
        "$check" >"$work/out" 2>"$work/err"
    got=$?
    if [ "$got" != "$want" ] || { [ -n "$text" ] && ! grep -qF "$text" "$work/err"; } ||
        { [ "$want" = 0 ] && [ -s "$work/err" ]; } || [ -s "$work/out" ]; then
        echo "FAILED: [$vars] exit $got (want $want), stderr: $(cat "$work/err")"
        failures=$((failures + 1))
    fi
    # Every refusal says what to do, in Japanese.
    if [ "$want" = 1 ] && ! grep -q 'デスクトップにログインし' "$work/err"; then
        echo "FAILED: [$vars] no advice: $(cat "$work/err")"
        failures=$((failures + 1))
    fi
done
[ -n "$x_number" ] || echo "note: /tmp/.X11-unix not writable; the live X display cases were left out"

# run.sh asks first: without a desktop it ends at once, before apt-get or cmake.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
    timeout 60 "$src/scripts/run.sh" >"$work/out" 2>"$work/err"
got=$?
if [ "$got" != 1 ] || ! grep -q 'DISPLAY も WAYLAND_DISPLAY も' "$work/err"; then
    echo "FAILED: run.sh without a desktop: exit $got, $(tail -n 5 "$work/err")"
    failures=$((failures + 1))
fi

[ $failures -eq 0 ] && echo "check-display: ${#cases[@]} cases and run.sh passed"
[ $failures -eq 0 ]
