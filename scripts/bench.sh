#!/bin/sh
# Sets up, builds and runs the benchmark: a markdown table of the figures,
# then one line per target. Exit status 0 only when every target holds.
# The figures are wall-clock medians: run it on an otherwise idle machine.
set -eu
cd "$(dirname "$0")/.."
# Only the report goes to standard output.
./scripts/setup.sh >&2
./scripts/build.sh >&2
exec ./build/bin/taskmere-bench
