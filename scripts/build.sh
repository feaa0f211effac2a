#!/bin/sh
# Configures and builds Taskmere into ./build (program in ./build/bin).
# Usage: scripts/build.sh [TARGET]...   (no target: the program and its tests)
# TASKMERE_BUILD_BENCH=ON adds the benchmark executable to the build;
# TASKMERE_BUILD_DIR names another build folder (default: build).
set -eu
cd "$(dirname "$0")/.."
dir="${TASKMERE_BUILD_DIR:-build}"
launcher=""
if command -v ccache >/dev/null 2>&1; then
    launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
    # Worktrees and clones in other folders share one cache.
    CCACHE_BASEDIR="$(pwd)"
    export CCACHE_BASEDIR
fi
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTASKMERE_WERROR=ON $launcher \
    -DTASKMERE_BUILD_BENCH="${TASKMERE_BUILD_BENCH:-OFF}" >/dev/null
if [ $# -eq 0 ]; then
    cmake --build "$dir"
else
    cmake --build "$dir" --target "$@"
fi
