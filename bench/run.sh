#!/usr/bin/env bash
# Builds Corvane optimised and runs the benchmarks: every bench/<name> with a
# CMakeLists.txt, or only the names given (scan, save, upload, compare, ...).
# Those that talk to a server run against their own unthrottled loopback FTP
# fixture. Builds into build-release/ (or $CORVANE_BUILD_DIR) as Release
# (or $CORVANE_BUILD_TYPE).
#
#   bench/run.sh [NAME...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export CORVANE_BUILD_DIR=${CORVANE_BUILD_DIR:-$root/build-release}
export CORVANE_BUILD_TYPE=${CORVANE_BUILD_TYPE:-Release}

# Benchmarks that need the FTP fixture, and those that also need an X
# display (a virtual one, with a window manager).
with_server=" upload compare download picker shell burst startup memory "
with_display=" shell burst startup memory "

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for dir in "$root"/bench/*/; do
    [ -f "$dir/CMakeLists.txt" ] && names+=("$(basename "$dir")")
  done
fi

"$root/scripts/build.sh" >&2

failed=()
for name in "${names[@]}"; do
  program=$CORVANE_BUILD_DIR/bench/$name/bench_$name
  if [ ! -x "$program" ]; then
    echo "bench/run.sh: no benchmark named $name" >&2
    failed+=("$name")
    continue
  fi
  echo "== $name"
  status=0
  command=("$program")
  if [[ $with_display == *" $name "* ]]; then
    command=(xvfb-run -a -s "-screen 0 1400x1000x24" sh -c 'openbox >/dev/null 2>&1 & sleep 0.5; "$0"' "$program")
  fi
  if [[ $with_server == *" $name "* ]]; then
    "$root/tests/fixture/with_fixture.sh" --no-throttle -- "${command[@]}" || status=$?
  else
    "${command[@]}" || status=$?
  fi
  [ "$status" -eq 0 ] || failed+=("$name")
  echo
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "bench/run.sh: failed: ${failed[*]}" >&2
  exit 1
fi
