#!/usr/bin/env bash
# Builds Corvane and starts it; arguments go to the application.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" >&2
exec "${CORVANE_BUILD_DIR:-$root/build}/corvane" "$@"
