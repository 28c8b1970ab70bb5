# shellcheck shell=bash
# Sourced by the packaging and Windows check scripts: the one way they skip.
#   skip REASON   exits 77, which ctest counts as skipped; under CI=true it
#                 fails instead (exit 1), as the fault suites do, since a
#                 check that skips on the CI machine proves nothing there.
skip() {
  if [ "${CI:-}" = true ]; then
    echo "FAIL: $* (CI=true: a check that cannot run fails)" >&2
    exit 1
  fi
  echo "SKIP: $*"
  exit 77
}
