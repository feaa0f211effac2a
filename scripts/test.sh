#!/bin/sh
# Sets up, builds and runs every test. Each kind of build compiles the
# program once, and every test runs in one of them:
# - build-asan/: the program and every test with AddressSanitizer and
#   UndefinedBehaviorSanitizer; CTest runs the unit and window tests there.
# - build-deb/: the program as the Debian package holds it (hardened,
#   optimised); the end-to-end tests drive it on a real X server, then the
#   package is installed and used (as root).
# - build-tsan/: ThreadSanitizer, the suites that work on two threads.
# - build-fuzz/: clang's fuzzer on the project loader.
# The end-to-end tests spend most of their time waiting on a real X server,
# so the last two builds compile meanwhile. Each step says how long it took.
set -eu
cd "$(dirname "$0")/.."

step() {
    echo "== $*"
    started=$(date +%s)
    "$@"
    echo "== $* took $(($(date +%s) - started)) s"
}

# A step beside the ones that follow, its output kept until it has ended.
beside() {
    log=$(mktemp)
    (step "$@") >"$log" 2>&1 &
    beside_pid=$!
    beside_log=$log
}

# Waits for the step started beside, shows its output, fails when it failed.
joined() {
    status=0
    wait "$beside_pid" || status=$?
    beside_pid=""
    cat "$beside_log"
    rm -f "$beside_log"
    return "$status"
}

# A step left running when the script stops is stopped with it.
trap 'if [ -n "${beside_pid:-}" ]; then kill "$beside_pid" 2>/dev/null || true; fi' EXIT

./scripts/setup.sh test
step ./scripts/test-sanitizers.sh address build
step ./scripts/test-sanitizers.sh address run
step ./scripts/package.sh
beside sh -c './scripts/test-sanitizers.sh thread build && ./scripts/test-fuzz.sh build'
step ./scripts/test-e2e.sh build-deb
step ./scripts/test-package.sh
joined
step ./scripts/test-sanitizers.sh thread run
step ./scripts/test-fuzz.sh
echo "All tests passed."
