#!/bin/sh
# Builds the libFuzzer target on the project loader with clang into
# build-fuzz/ and runs a short, fixed number of executions from the seed
# corpus (fuzz/corpus). A crash or a broken rule fails the script and leaves
# the input as build-fuzz/crash-*. The README gives the longer run.
# Usage: scripts/test-fuzz.sh [build]   (build: only build the target)
set -eu
cd "$(dirname "$0")/.."
cmake -S fuzz -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz
# `test-fuzz.sh build` stops here.
[ "${1:-}" = build ] && exit 0
# New inputs go to a scratch folder; the committed seeds stay as they are.
found=$(mktemp -d)
trap 'rm -rf "$found"' EXIT
ASAN_OPTIONS=detect_leaks=1 ./build-fuzz/fuzz_load -runs="${FUZZ_RUNS:-1000000}" -max_total_time=60 -timeout=10 \
    -rss_limit_mb=2048 -dict=fuzz/tlx.dict -artifact_prefix=build-fuzz/ -print_final_stats=1 "$found" fuzz/corpus
