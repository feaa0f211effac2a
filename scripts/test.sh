#!/bin/sh
# Sets up, builds and runs every test. Each kind of build compiles the
# program once, and every test runs in one of them:
# - build-asan/: the program and every test with AddressSanitizer and
#   UndefinedBehaviorSanitizer; CTest runs the unit and window tests there.
# - build-tsan/: ThreadSanitizer, the suites that work on two threads.
# - build-deb/: the program as the Debian package holds it (hardened,
#   optimised); the end-to-end tests drive it on a real X server, then the
#   package is installed and used (as root).
# - build-fuzz/: clang's fuzzer on the project loader.
# Each step says how long it took.
set -eu
cd "$(dirname "$0")/.."

step() {
    echo "== $*"
    started=$(date +%s)
    "$@"
    echo "== $* took $(($(date +%s) - started)) s"
}

./scripts/setup.sh test
step ./scripts/test-sanitizers.sh address
step ./scripts/package.sh
step ./scripts/test-e2e.sh build-deb
step ./scripts/test-package.sh
step ./scripts/test-sanitizers.sh thread
step ./scripts/test-fuzz.sh
echo "All tests passed."
