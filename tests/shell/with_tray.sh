#!/bin/sh
# Usage: with_tray.sh CMD ARGS...
# Runs the command on a virtual X screen with a system-tray host (trayer)
# and a window manager, so that a tray icon has somewhere to go.
set -eu
exec xvfb-run -a -s "-screen 0 1400x1000x24" sh -c '
  openbox >/dev/null 2>&1 &
  trayer --edge top --align right --widthtype request --height 24 >/dev/null 2>&1 &
  status=0
  "$@" || status=$?
  kill $(jobs -p) 2>/dev/null || true
  exit $status
' sh "$@"
