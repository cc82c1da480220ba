#!/usr/bin/env bash
# Installs the Debian packages Lumicue needs to build, run and test.
# Usage: scripts/install-deps.sh [run|test]
set -euo pipefail
mode=${1:-test}

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n
    qt6-httpserver-dev qt6-websockets-dev
    libxcb1-dev libxcb-xtest0-dev libxcb-xinput-dev libxcb-xkb-dev libatspi2.0-dev at-spi2-core
    libwayland-dev libxkbcommon-dev xkb-data qt6-wayland
    fonts-ipafont-gothic
    librsvg2-bin help2man
    qt6-l10n-tools qt6-tools-dev
)
if [ "$mode" = test ]; then
    packages+=(
        libgtest-dev libgmock-dev libbenchmark-dev
        xvfb openbox x11-utils xdotool
        xfwm4 kwin-x11 mutter dbus-daemon xterm python3-gi gir1.2-gtk-3.0
        sway foot kwin-wayland
        clang libclang-rt-14-dev
        chromium firefox-esr
        g++-mingw-w64-x86-64 wine locales googletest dpkg-dev perl
        ccache desktop-file-utils appstream lintian file qt6-translations-l10n
        rxvt-unicode xfce4-terminal alacritty kitty konsole gnome-terminal
    )
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=""
    [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
    $sudo_cmd apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${missing[@]}"
fi
