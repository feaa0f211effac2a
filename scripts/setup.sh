#!/bin/sh
# Installs the Debian 12 packages Taskmere needs to build, run and test.
# Safe to run again: it installs only what is missing.
set -eu

PACKAGES="build-essential cmake ninja-build pkg-config qt6-base-dev qt6-svg-dev libqt6svg6 \
libgl-dev libpugixml-dev zlib1g-dev libbenchmark-dev poppler-utils cups printer-driver-cups-pdf xvfb xauth xdotool openbox \
x11-utils desktop-file-utils clang libclang-rt-14-dev fonts-dejavu-core \
qt6-qpa-plugins util-linux python3 x11-apps dpkg-dev lintian appstream passwd \
dbus-daemon at-spi2-core python3-pyatspi"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ -z "$missing" ]; then
    echo "setup: all packages present"
    exit 0
fi

echo "setup: installing:$missing"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing
