#!/bin/sh
# Sets up, builds the program alone (no tests) and starts Taskmere.
set -eu
cd "$(dirname "$0")/.."
./scripts/setup.sh run
BUILD_TESTING=OFF ./scripts/build.sh taskmere
exec ./build/bin/taskmere
