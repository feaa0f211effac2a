#!/bin/sh
# Configures and builds Taskmere into ./build (program in ./build/bin).
# Usage: scripts/build.sh [TARGET]...   (no target: the program and its tests)
# TASKMERE_BUILD_BENCH=ON adds the benchmark executable to the build.
set -eu
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTASKMERE_WERROR=ON \
    -DTASKMERE_BUILD_BENCH="${TASKMERE_BUILD_BENCH:-OFF}" >/dev/null
if [ $# -eq 0 ]; then
    cmake --build build
else
    for target in "$@"; do
        cmake --build build --target "$target"
    done
fi
