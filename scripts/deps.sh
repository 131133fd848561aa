#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, when
# any is missing. Runs apt-get update only when something must be installed.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev libgl-dev libsecret-1-dev libgtest-dev libsimdjson-dev
  curl python3 python3-pyftpdlib python3-openssl openssl
  dbus gnome-keyring
  xvfb xauth trayer imagemagick openbox adwaita-icon-theme hicolor-icon-theme fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = installed ] || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
