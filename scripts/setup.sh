#!/bin/sh
# Installs the Debian 12 packages Taskmere needs. Safe to run again: it
# installs only what is missing.
# Usage: scripts/setup.sh [run|test]
#   run   what building and running the program needs (scripts/run.sh)
#   test  that, and what the tests need (scripts/test.sh); the default
set -eu

# Building the program, and what it needs at run time beyond the libraries'
# own dependencies: the X platform plugin and a font.
RUN_PACKAGES="build-essential cmake ninja-build pkg-config qt6-base-dev qt6-svg-dev libqt6svg6 libgl-dev \
libpugixml-dev zlib1g-dev qt6-qpa-plugins fonts-dejavu-core xdg-utils"

# The print server and PDF tools, the private X server and its tools, the
# screen reader's bus, clang for the fuzzer and sanitizers, the Debian
# package's tools, and ccache to rebuild quickly.
TEST_PACKAGES="ccache poppler-utils cups printer-driver-cups-pdf xvfb xauth xdotool x11-xserver-utils openbox x11-utils x11-apps \
desktop-file-utils clang libclang-rt-14-dev util-linux python3 dpkg-dev lintian appstream passwd \
dbus-daemon at-spi2-core python3-pyatspi orca libfile-mimeinfo-perl shared-mime-info"

case "${1:-test}" in
    run) PACKAGES="$RUN_PACKAGES" ;;
    test) PACKAGES="$RUN_PACKAGES $TEST_PACKAGES" ;;
    *)
        echo "usage: $0 [run|test]" >&2
        exit 2
        ;;
esac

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
