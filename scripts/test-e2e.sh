#!/bin/sh
# End-to-end tests: starts Taskmere on a private X server (Xvfb on a free
# display, openbox as window manager) and drives it with real key presses and
# mouse clicks. Screenshots of every window go to build/e2e-screenshots.
# The run has a private session bus of its own, on which the screen reader
# cases read the accessibility tree over AT-SPI and run Orca, the screen
# reader, which writes what it speaks into its debug log.
# Usage: scripts/test-e2e.sh [BUILD_DIR] [-k NAME_PART]...
set -eu
cd "$(dirname "$0")/.."
build=build
case "${1:-}" in
    -*|"") ;;
    *) build=$1; shift ;;
esac
for tool in Xvfb openbox xdotool xmodmap xwd xwininfo xprop pdftotext desktop-file-validate dbus-run-session orca; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "test-e2e: $tool is missing; run ./scripts/setup.sh" >&2
        exit 2
    fi
done
# Debian's own Python, which holds the AT-SPI bindings (python3-pyatspi).
python=/usr/bin/python3
if ! "$python" -c "import pyatspi" 2>/dev/null; then
    echo "test-e2e: python3-pyatspi is missing; run ./scripts/setup.sh" >&2
    exit 2
fi
exec dbus-run-session -- "$python" tests/e2e/run_e2e.py "$build" "$build/e2e-screenshots" "$@"
