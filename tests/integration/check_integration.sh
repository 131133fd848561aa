#!/usr/bin/env bash
# Runs the integration test against the fixture that with_fixture.sh started
# and requires its contract: exit status 0, nothing on standard error,
# COUNT "PASS" lines, "COUNT integration checks passed." as the last line,
# and no temporary folder left behind.
#
#   with_fixture.sh -- check_integration.sh PROGRAM COUNT
set -uo pipefail

if [ $# -ne 2 ] || [ -z "${FTP_FIXTURE_PORT:-}" ]; then
  echo "usage: with_fixture.sh -- $0 PROGRAM COUNT" >&2
  exit 2
fi
program=$1
count=$2

work=$(mktemp -d "${TMPDIR:-/tmp}/integration-check.XXXXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/tmp"

status=0
TMPDIR=$work/tmp "$program" --integration-test "$FTP_FIXTURE_PORT" >"$work/out" 2>"$work/err" || status=$?
cat "$work/out"
cat "$work/err" >&2

problems=()
[ "$status" -eq 0 ] || problems+=("exit status $status, expected 0")
[ ! -s "$work/err" ] || problems+=("standard error was not empty")
last=$(tail -n 1 "$work/out")
expected="$count integration checks passed."
[ "$last" = "$expected" ] || problems+=("last line is \"$last\", expected \"$expected\"")
passes=$(grep -c '^PASS ' "$work/out" || true)
[ "$passes" -eq "$count" ] || problems+=("$passes PASS lines, expected $count")
leftovers=$(ls -A "$work/tmp")
[ -z "$leftovers" ] || problems+=("left in the temporary folder: $leftovers")

if [ ${#problems[@]} -gt 0 ]; then
  printf 'check_integration.sh: %s\n' "${problems[@]}" >&2
  exit 1
fi
