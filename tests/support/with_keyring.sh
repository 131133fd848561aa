#!/bin/sh
# Usage: with_keyring.sh CMD ARGS...
# Runs the command against a private, unlocked Secret Service: a fresh home
# and runtime folder, its own D-Bus session and a gnome-keyring daemon in it.
# Nothing of the user's own keyring is touched; everything goes afterwards.
set -eu

tmp=$(mktemp -d "${TMPDIR:-/tmp}/corvane-keyring.XXXXXX")
trap 'rm -rf "$tmp"' EXIT INT TERM
mkdir -m 700 "$tmp/home" "$tmp/run"

status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS \
    HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/run" \
    XDG_DATA_HOME="$tmp/home/.local/share" XDG_CONFIG_HOME="$tmp/home/.config" XDG_CACHE_HOME="$tmp/home/.cache" \
    dbus-run-session -- sh -c 'printf %s test-keyring | gnome-keyring-daemon --unlock --components=secrets >/dev/null; exec "$@"' \
    sh "$@" || status=$?
exit "$status"
