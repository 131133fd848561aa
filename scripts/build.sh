#!/usr/bin/env bash
# Configures and builds into build/ (or $CORVANE_BUILD_DIR).
# CORVANE_SANITIZE=thread|address builds with that sanitizer;
# CORVANE_BUILD_TYPE sets the CMake build type (Release, Debug, ...).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${CORVANE_BUILD_DIR:-$root/build}

"$root/scripts/deps.sh"
cmake -S "$root" -B "$build" -DCORVANE_SANITIZE="${CORVANE_SANITIZE:-}" \
  ${CORVANE_BUILD_TYPE:+"-DCMAKE_BUILD_TYPE=$CORVANE_BUILD_TYPE"} >/dev/null
cmake --build "$build" -j "$(nproc)"
