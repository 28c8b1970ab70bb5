"""The one way the Python test harnesses (black-box scenarios, icon checks) skip.

skip(reason) exits 77, which ctest counts as skipped; under CI=true it fails
instead (exit 1), as the fault suites do, since a check that skips on the CI
machine proves nothing there.
"""
import os
import sys

SKIP = 77


def skip(reason):
    if os.environ.get("CI") == "true":
        print("FAIL: %s (CI=true: a check that cannot run fails)" % reason, file=sys.stderr)
        sys.exit(1)
    print("SKIP: " + reason)
    sys.exit(SKIP)
