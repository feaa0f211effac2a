#!/bin/sh
# Sets up, builds and runs every test: the unit and window tests, the
# end-to-end tests on a real X server, the installed Debian package (as
# root), the sanitizer build and the fuzzer.
set -eu
cd "$(dirname "$0")/.."
./scripts/setup.sh test
./scripts/build.sh
(cd build && ctest --output-on-failure -j2)
for suite in scripts/test-e2e.sh scripts/test-package.sh scripts/test-sanitizers.sh scripts/test-fuzz.sh; do
    if [ -x "$suite" ]; then
        echo "== $suite"
        "$suite"
    fi
done
echo "All tests passed."
