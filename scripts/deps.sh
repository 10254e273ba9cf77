#!/usr/bin/env bash
# Installs what building and testing need on Debian 12, only what is missing. Safe to run again.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(
  build-essential cmake ninja-build ccache pkg-config
  libcurl4-openssl-dev libarchive-dev libssl-dev zlib1g-dev libbrotli-dev libtbb-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libsecret-1-dev libcpp-httplib-dev
  googletest libgtest-dev libgmock-dev
  nodejs npm
)
if [ "${OSTREL_TEST_DEPS:-0}" = 1 ]; then
  packages+=(xvfb xauth dbus dbus-x11 xcompmgr gnome-keyring x11-apps x11-utils imagemagick xdotool chromium fonts-noto-color-emoji default-jdk-headless curl nginx-light)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
# Node.js may come from outside Debian's packages; it only has to be there.
if command -v node >/dev/null && command -v npm >/dev/null; then
  filtered=()
  for p in "${missing[@]}"; do [ "$p" = nodejs ] || [ "$p" = npm ] || filtered+=("$p"); done
  missing=("${filtered[@]+"${filtered[@]}"}")
fi
if [ "${#missing[@]}" -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" = 0 ] || sudo_cmd=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi

# Front-end packages: reinstalled only when the lock file changed.
cd "$here/ui"
stamp=node_modules/.ostrel-lock-stamp
if [ ! -f "$stamp" ] || ! cmp -s package-lock.json "$stamp"; then
  npm ci --no-audit --no-fund
  cp package-lock.json "$stamp"
fi
