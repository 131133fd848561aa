#!/usr/bin/env bash
# Builds Corvane and runs every test with ctest: unit tests, the password
# store against a private Secret Service, the transport against a loopback
# FTP fixture, the self-test and the integration test.
# CORVANE_SANITIZE=thread|address runs the same tests under that sanitizer
# (in build-thread/ or build-address/). Every compiler warning is an error
# unless CORVANE_WERROR=OFF.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ -n "${CORVANE_SANITIZE:-}" ]; then
  export CORVANE_BUILD_DIR=${CORVANE_BUILD_DIR:-$root/build-$CORVANE_SANITIZE}
fi
if [ "${CORVANE_SANITIZE:-}" = thread ]; then
  # Qt and GLib are not instrumented: see the file for what it leaves out.
  export TSAN_OPTIONS="suppressions=$root/tests/support/tsan.supp ${TSAN_OPTIONS:-}"
fi
build=${CORVANE_BUILD_DIR:-$root/build}
# The tests build with every warning an error, as continuous integration
# does; CORVANE_WERROR=OFF builds without.
export CORVANE_WERROR=${CORVANE_WERROR:-ON}

"$root/scripts/build.sh"
cd "$build"
ctest --output-on-failure --no-tests=error -j "$(nproc)" "$@"
