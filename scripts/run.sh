#!/usr/bin/env bash
# Builds the corvane program alone and starts it; arguments go to the
# application. The build is silent when it succeeds; when it fails, its
# whole output is shown and nothing starts.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
log=$(mktemp "${TMPDIR:-/tmp}/corvane-build.XXXXXXXX")
if ! "$root/scripts/build.sh" corvane >"$log" 2>&1; then
  cat "$log" >&2
  rm -f "$log"
  exit 1
fi
rm -f "$log"
exec "${CORVANE_BUILD_DIR:-$root/build}/corvane" "$@"
