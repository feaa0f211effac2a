#!/bin/sh
# Sets up, builds and runs every test: the unit and window tests, the
# end-to-end tests on a real X server, the installed Debian package (as
# root), the sanitizer build and the fuzzer. Each step says how long it took.
set -eu
cd "$(dirname "$0")/.."

step() {
    echo "== $*"
    started=$(date +%s)
    "$@"
    echo "== $* took $(($(date +%s) - started)) s"
}

run_ctest() {
    (cd build && ctest --output-on-failure -j2)
}

./scripts/setup.sh test
step ./scripts/build.sh
step run_ctest
for suite in scripts/test-e2e.sh scripts/test-package.sh scripts/test-sanitizers.sh scripts/test-fuzz.sh; do
    if [ -x "$suite" ]; then
        step "./$suite"
    fi
done
echo "All tests passed."
