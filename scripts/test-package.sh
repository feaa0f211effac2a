#!/bin/sh
# Builds the Debian package (./scripts/package.sh), checks it with lintian,
# desktop-file-validate and appstreamcli, installs it with apt-get and uses it
# on a private X server as an unprivileged user made for the test, then
# removes the package and the user. Screenshots go to build-deb/package-screenshots.
# It installs a package and adds a user, so it runs only as root.
set -eu
cd "$(dirname "$0")/.."
if [ "$(id -u)" -ne 0 ]; then
    echo "test-package: SKIPPED: the installed-package test needs root (it installs the package and adds a user)"
    exit 0
fi
if dpkg-query -W -f='${Status}' taskmere 2>/dev/null | grep -q "install ok installed"; then
    echo "test-package: SKIPPED: a taskmere package is installed on this machine already; the test would remove it"
    exit 0
fi
for tool in lintian appstreamcli desktop-file-validate useradd setpriv Xvfb openbox xdotool xwd xwininfo python3 \
        xdg-open xdg-mime mimetype; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "test-package: $tool is missing; run ./scripts/setup.sh" >&2
        exit 2
    fi
done
deb=$(./scripts/package.sh | tail -n 1)
exec python3 tests/package/test_installed_package.py "$deb"
