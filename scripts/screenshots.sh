#!/usr/bin/env bash
# Renders the windows into docs/screenshots/ (or the folder given): builds the
# screen programs, then runs each on a virtual X screen with a window manager,
# a private keyring and a fresh loopback FTP fixture.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${CORVANE_BUILD_DIR:-$root/build}
out=$(realpath -m "${1:-$root/docs/screenshots}")

"$root/scripts/build.sh" >/dev/null
cmake --build "$build" --target screenshots -j "$(nproc)" >/dev/null
mkdir -p "$out"

status=0
for program in "$build"/screens/*_screens; do
  [ -x "$program" ] || continue
  "$root/tests/support/with_keyring.sh" \
    "$root/tests/fixture/with_fixture.sh" --no-throttle -- \
    xvfb-run -a -s "-screen 0 1400x1000x24" \
    sh -c 'openbox >/dev/null 2>&1 & sleep 0.5; LANG=C.UTF-8 "$0" "$1"' "$program" "$out" || status=1
done
exit "$status"
