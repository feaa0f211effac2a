#!/bin/sh
# Configures and builds Taskmere into ./build (program in ./build/bin).
set -eu
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTASKMERE_WERROR=ON >/dev/null
cmake --build build
