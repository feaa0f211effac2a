#!/bin/sh
# Sets up, builds and runs the benchmark twice: from the RelWithDebInfo build
# in ./build and from a Release build in ./build-release, which is what users
# run. Each run prints the figures as markdown tables, then one line per
# target. Exit status 0 only when every target holds in both runs, else the
# worse of the two (1: a target failed, 2: a step could not be measured).
# The figures are wall-clock medians: run it on an otherwise idle machine.
set -eu
cd "$(dirname "$0")/.."
# Only the reports go to standard output.
./scripts/setup.sh run >&2
TASKMERE_BUILD_BENCH=ON ./scripts/build.sh taskmere-bench >&2
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTASKMERE_WERROR=ON \
    -DTASKMERE_BUILD_BENCH=ON >/dev/null
cmake --build build-release --target taskmere-bench >&2

worst=0
for build in build build-release; do
    case $build in
        build) echo "## RelWithDebInfo build" ;;
        *) echo "## Release build" ;;
    esac
    echo
    status=0
    "./$build/bin/taskmere-bench" || status=$?
    [ "$status" -gt "$worst" ] && worst=$status
    echo
done
exit "$worst"
