#!/bin/sh
# Configures and builds Taskmere into ./build (program in ./build/bin).
# Usage: scripts/build.sh [TARGET]...   (no target: the program and its tests)
# TASKMERE_BUILD_BENCH=ON adds the benchmark executable to the build;
# BUILD_TESTING=OFF leaves the tests out of it;
# TASKMERE_BUILD_DIR names another build folder (default: build).
set -eu
cd "$(dirname "$0")/.."
dir="${TASKMERE_BUILD_DIR:-build}"
# ccache, when installed, is used by CMakeLists.txt itself.
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTASKMERE_WERROR=ON \
    -DTASKMERE_BUILD_BENCH="${TASKMERE_BUILD_BENCH:-OFF}" -DBUILD_TESTING="${BUILD_TESTING:-ON}" >/dev/null
if [ $# -eq 0 ]; then
    cmake --build "$dir"
else
    cmake --build "$dir" --target "$@"
fi
