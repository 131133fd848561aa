#!/usr/bin/env bash
# Configures and builds into build/ (or $CORVANE_BUILD_DIR): every target,
# or only the targets given as arguments.
# CORVANE_SANITIZE=thread|address builds with that sanitizer;
# CORVANE_BUILD_TYPE sets the CMake build type (Release, Debug, ...);
# CORVANE_WERROR=ON turns every compiler warning into an error.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${CORVANE_BUILD_DIR:-$root/build}

"$root/scripts/deps.sh"
cmake -S "$root" -B "$build" -DCORVANE_SANITIZE="${CORVANE_SANITIZE:-}" \
  ${CORVANE_WERROR:+"-DCORVANE_WERROR=$CORVANE_WERROR"} \
  ${CORVANE_BUILD_TYPE:+"-DCMAKE_BUILD_TYPE=$CORVANE_BUILD_TYPE"} >/dev/null
targets=()
for target in "$@"; do
  targets+=(--target "$target")
done
cmake --build "$build" -j "$(nproc)" "${targets[@]}"
