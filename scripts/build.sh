#!/usr/bin/env bash
# Configures and builds into build/ (or $CORVANE_BUILD_DIR).
# CORVANE_SANITIZE=thread|address builds with that sanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${CORVANE_BUILD_DIR:-$root/build}

"$root/scripts/deps.sh"
cmake -S "$root" -B "$build" -DCORVANE_SANITIZE="${CORVANE_SANITIZE:-}" >/dev/null
cmake --build "$build" -j "$(nproc)"
