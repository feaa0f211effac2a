#!/bin/sh
# Sets up, builds and starts Taskmere.
set -eu
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh
exec ./build/bin/taskmere
