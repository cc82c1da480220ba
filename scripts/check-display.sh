#!/usr/bin/env bash
# Exit 0 when Lumicue's window has a desktop to open on here; otherwise says in Japanese what
# is missing and exits 1 (scripts/run.sh asks before it spends minutes building).
# An X display on another host (DISPLAY=host:0) and a QT_QPA_PLATFORM chosen by hand are taken
# as they are.
set -uo pipefail

[ -n "${QT_QPA_PLATFORM:-}" ] && exit 0

problems=()
if [ -n "${WAYLAND_DISPLAY:-}" ]; then
    socket=$WAYLAND_DISPLAY
    [ "${socket#/}" = "$socket" ] && socket=${XDG_RUNTIME_DIR:-/run/user/$(id -u)}/$socket
    [ -S "$socket" ] && exit 0
    problems+=("WAYLAND_DISPLAY=$WAYLAND_DISPLAY の Wayland の画面がありません（$socket が見つかりません）。")
fi
if [ -n "${DISPLAY:-}" ]; then
    case $DISPLAY in
    :*)
        number=${DISPLAY#:}
        number=${number%%.*}
        socket=/tmp/.X11-unix/X$number
        [ -S "$socket" ] && exit 0
        problems+=("DISPLAY=$DISPLAY の X の画面がありません（$socket が見つかりません。X サーバーが動いていないか、別の番号です）。")
        ;;
    *) exit 0 ;;
    esac
fi
[ ${#problems[@]} -eq 0 ] &&
    problems+=("ルミキューを表示する画面が見つかりません（DISPLAY も WAYLAND_DISPLAY も設定されていません）。")

{
    printf '%s\n' "${problems[@]}"
    echo "ルミキューはデスクトップの画面にウィンドウを開くプログラムです。デスクトップにログインし、その中の端末から実行してください。"
    echo "SSH で接続しているときは、ssh -X で接続し直すと手元の画面に表示できます。"
} >&2
exit 1
