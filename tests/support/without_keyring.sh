#!/bin/sh
# Usage: without_keyring.sh CMD ARGS...
# Runs the command on a private D-Bus session bus without a Secret Service:
# a fresh home and runtime folder, and a bus whose only service folder is
# empty, so that no keyring daemon is running and none can be started on
# demand (the standard session service folders always include the
# system's, where the keyring's activation files live). Refuses to run the
# command if the bus still offers org.freedesktop.secrets.
set -eu

tmp=$(mktemp -d "${TMPDIR:-/tmp}/corvane-no-keyring.XXXXXX")
trap 'rm -rf "$tmp"' EXIT INT TERM
mkdir -m 700 "$tmp/home" "$tmp/run" "$tmp/services"
cat >"$tmp/session.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:dir=$tmp/run</listen>
  <auth>EXTERNAL</auth>
  <servicedir>$tmp/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF

status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS \
    HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/run" XDG_DATA_DIRS="$tmp/services" \
    XDG_DATA_HOME="$tmp/home/.local/share" XDG_CONFIG_HOME="$tmp/home/.config" XDG_CACHE_HOME="$tmp/home/.cache" \
    dbus-run-session --config-file="$tmp/session.conf" -- sh -c '
        for call in ListActivatableNames ListNames; do
            if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
                   org.freedesktop.DBus.$call | grep -q "\"org.freedesktop.secrets\""; then
                echo "without_keyring.sh: the bus still offers a Secret Service" >&2
                exit 1
            fi
        done
        exec "$@"' sh "$@" || status=$?
exit "$status"
