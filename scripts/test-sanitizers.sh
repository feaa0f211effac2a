#!/bin/sh
# Builds with a sanitizer and runs the tests under it, each kind in a folder
# of its own. Optimised a little, as the sanitizers advise, with line tables
# as the only debug information: a report names file and line, and the test
# executables link in half the time. The benchmark is left out.
# Usage: scripts/test-sanitizers.sh [address|thread] [build|run]
#   (no kind: both; no step: build, then run)
# - address, in build-asan/: AddressSanitizer and UndefinedBehaviorSanitizer,
#   the program and every test, CTest's whole run, leak checks included.
# - thread, in build-tsan/: ThreadSanitizer, the suites that split their work
#   over two threads (opening a large project, taking back a large change),
#   the hostile files, and the recovery record written from a thread of its
#   own; only those suites are built. Any report fails the run.
set -eu
cd "$(dirname "$0")/.."
export QT_QPA_PLATFORM=offscreen
threaded="tst_documentloading tst_undo tst_hostilefiles tst_recoveryrecord"

configure() {
    cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" \
        -DTASKMERE_WERROR=ON "$2" >/dev/null
}

build_address() {
    configure build-asan -DTASKMERE_SANITIZE=ON
    cmake --build build-asan
}

run_address() {
    export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    # The crash loops spend most of their time starting processes, so two
    # more suites run beside them.
    (cd build-asan && ctest --output-on-failure -j4)
}

build_thread() {
    configure build-tsan -DTASKMERE_SANITIZE_THREAD=ON
    # shellcheck disable=SC2086 # one target a word
    cmake --build build-tsan --target $threaded
}

run_thread() {
    # The first report ends the test with exit code 66, which fails it. The
    # longest history keeps both stacks of a report.
    export TSAN_OPTIONS="history_size=7:halt_on_error=1:exitcode=66:second_deadlock_stack=1:suppressions=$(pwd)/scripts/tsan.supp"
    (cd build-tsan && ctest --output-on-failure -j2 -R "^($(echo $threaded | tr ' ' '|'))\$")
}

usage() {
    echo "usage: $0 [address|thread] [build|run]" >&2
    exit 2
}

case "${1:-}" in
    "") kinds="address thread" ;;
    address | thread) kinds=$1 ;;
    *) usage ;;
esac
case "${2:-}" in
    "") steps="build run" ;;
    build | run) steps=$2 ;;
    *) usage ;;
esac
for kind in $kinds; do
    for step in $steps; do
        "${step}_${kind}"
    done
done
