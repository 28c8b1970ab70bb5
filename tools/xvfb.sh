# shellcheck shell=bash
# Sourced by the scripts that need a private X server (the Windows tests,
# the benchmarks): the one way this tree starts Xvfb.
#
#   xvfb_start   starts Xvfb on a display number it picks itself (-displayfd:
#                the server writes the number once it accepts clients),
#                exports DISPLAY and sets XVFB_PID; fails, with no server
#                left running, when none answered within 10 s
#   xvfb_stop    ends the server xvfb_start started

xvfb_start() {
  local fd_file
  fd_file="$(mktemp)"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fd_file" >/dev/null 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 100); do
    [ -s "$fd_file" ] && break
    sleep 0.1
  done
  if [ ! -s "$fd_file" ]; then
    echo "Xvfb did not start within 10 s" >&2
    rm -f "$fd_file"
    xvfb_stop
    return 1
  fi
  DISPLAY=":$(head -n1 "$fd_file")"
  export DISPLAY
  rm -f "$fd_file"
}

xvfb_stop() {
  if [ -n "${XVFB_PID:-}" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=
  fi
}
