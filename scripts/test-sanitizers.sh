#!/bin/sh
# Two sanitizer builds, each in a folder of its own; Debug compiles fastest,
# and the benchmark is left out, as CTest never runs it.
# - build-asan/: AddressSanitizer and UndefinedBehaviorSanitizer, the whole
#   CTest suite, leak checks included.
# - build-tsan/: ThreadSanitizer, the suites that split their work over two
#   threads (opening a large project, taking back a large change), the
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

threaded="tst_documentloading tst_undo tst_hostilefiles tst_recoveryrecord"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTASKMERE_SANITIZE_THREAD=ON -DTASKMERE_WERROR=ON >/dev/null
# shellcheck disable=SC2086 # one target a word
cmake --build build-tsan --target $threaded
# The first report ends the test with exit code 66, which fails it. The
# longest history keeps both stacks of a report, so that a suppression can
# match the one it names.
export TSAN_OPTIONS="history_size=7:halt_on_error=1:exitcode=66:second_deadlock_stack=1:suppressions=$(pwd)/scripts/tsan.supp"
(cd build-tsan && ctest --output-on-failure -j2 -R "^($(echo $threaded | tr ' ' '|'))\$")
