#!/bin/sh
# Two sanitizer builds, each in a folder of its own; Debug compiles fastest,
# and the benchmark is left out, as CTest never runs it.
# - build-asan/: AddressSanitizer and UndefinedBehaviorSanitizer, the whole
#   CTest suite, leak checks included.
# - build-tsan/: ThreadSanitizer, the suites that split their work over two
#   threads (opening a large project) and the
#   hostile files, and the recovery record written from a thread of its
#   own; only those suites are built. Any report fails the run.
set -eu
cd "$(dirname "$0")/.."
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTASKMERE_SANITIZE=ON -DTASKMERE_WERROR=ON >/dev/null
cmake --build build-asan --target tests/all
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd build-asan && ctest --output-on-failure -j2)

# tst_undo is left out for now: its windows' scroll bars are painted by Qt's
# raster engine, which splits a large fill over Qt's own thread pool, and
# Debian's Qt is neither built with ThreadSanitizer nor shipped with symbols,
# so those hand-overs inside Qt are reported as races and no suppression can
# name them without also hiding Qt calls made for our own threads.
threaded="tst_documentloading tst_hostilefiles tst_recoveryrecord"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTASKMERE_SANITIZE_THREAD=ON -DTASKMERE_WERROR=ON >/dev/null
# shellcheck disable=SC2086 # one target a word
cmake --build build-tsan --target $threaded
# The first report ends the test with exit code 66, which fails it.
# Fusion hands large smooth scales (its group box frame) to Qt's thread
# pool, whose locks inside Qt the sanitizer cannot see; the Windows style
# draws frames with lines. Its scroll bar track is still a pattern fill,
# which the raster engine splits over the same pool once it is about a
# hundred pixels tall (tst_undo's large project).
export QT_STYLE_OVERRIDE=Windows
export TSAN_OPTIONS="halt_on_error=1:exitcode=66:second_deadlock_stack=1:suppressions=$(pwd)/scripts/tsan.supp"
(cd build-tsan && ctest --output-on-failure -j2 -R "^($(echo $threaded | tr ' ' '|'))\$")
