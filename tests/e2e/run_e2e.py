#!/usr/bin/env python3
"""Runs the end-to-end suite on a private X server and cleans up after it.

Usage: run_e2e.py BUILD_DIR [SCREENSHOT_DIR] [-k PATTERN]
"""

import argparse
import os
import shutil
import signal
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
# Keeps the source tree free of compiled files.
sys.dont_write_bytecode = True

from e2e_case import Context  # noqa: E402
from taskmere_app import stop_all  # noqa: E402
from xsession import XSession  # noqa: E402

# Seconds after which the whole run ends, so that a hang cannot hold up CI.
WHOLE_RUN_LIMIT = 600


def _stop(signum, _frame):
    # unittest records other exceptions and goes on with the next case.
    raise KeyboardInterrupt(f"end-to-end suite stopped by signal {signum}")


def _cases(suite):
    for item in suite:
        if isinstance(item, unittest.TestSuite):
            yield from _cases(item)
        else:
            yield item


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build_dir")
    parser.add_argument("shots_dir", nargs="?")
    parser.add_argument("-k", dest="patterns", action="append", help="run only cases whose name holds this")
    args = parser.parse_args()

    build_dir = os.path.abspath(args.build_dir)
    Context.build_dir = build_dir
    Context.binary = os.path.join(build_dir, "bin", "taskmere")
    Context.guide = os.path.join(build_dir, "bin", "TaskmereGuide.html")
    Context.shots_dir = os.path.abspath(args.shots_dir or os.path.join(build_dir, "e2e-screenshots"))
    for path in (Context.binary, Context.guide):
        if not os.path.isfile(path):
            print(f"e2e: {path} is missing; build first (./scripts/build.sh)", file=sys.stderr)
            return 2
    shutil.rmtree(Context.shots_dir, ignore_errors=True)
    os.makedirs(Context.shots_dir)

    signal.signal(signal.SIGTERM, _stop)
    signal.signal(signal.SIGINT, _stop)
    signal.signal(signal.SIGALRM, _stop)
    signal.alarm(WHOLE_RUN_LIMIT)

    suite = unittest.TestSuite()
    for case in _cases(unittest.TestLoader().discover(HERE, pattern="test_*.py", top_level_dir=HERE)):
        if not args.patterns or any(p.lower() in case.id().lower() for p in args.patterns):
            suite.addTest(case)

    started = time.monotonic()
    Context.tmp_root = tempfile.mkdtemp(prefix="taskmere-e2e.")
    try:
        Context.session = XSession(width=1600, height=1200)
        print(f"e2e: X display {Context.session.display}, screenshots in {Context.shots_dir}", flush=True)
        result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
    except KeyboardInterrupt as stop:
        print(f"e2e: {stop}", file=sys.stderr)
        return 1
    finally:
        signal.alarm(0)
        stop_all()
        if Context.session:
            Context.session.close()
        shutil.rmtree(Context.tmp_root, ignore_errors=True)
    failed = len(result.failures) + len(result.errors) + len(result.unexpectedSuccesses)
    known = len(result.expectedFailures)
    passed = result.testsRun - failed - len(result.skipped) - known
    print(f"e2e: {time.monotonic() - started:.0f} s")
    if known:
        print(f"e2e: {known} known fault(s) still present, marked as expected failures")
    print(f"{passed} passed, {failed} failed" + (f", {len(result.skipped)} skipped" if result.skipped else ""))
    return 0 if failed == 0 and result.testsRun > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
