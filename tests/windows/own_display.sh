#!/usr/bin/env bash
# Runs a check on an X display of its own (tools/xvfb.sh), so that its
# screenshots show its windows alone while other suites run beside it.
#   own_display.sh COMMAND [ARGUMENT...]
set -euo pipefail
# shellcheck source=tools/xvfb.sh
. "$(dirname "$0")/../../tools/xvfb.sh"
xvfb_start
trap xvfb_stop EXIT
status=0
"$@" || status=$?
exit "$status"
