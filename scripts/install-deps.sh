#!/usr/bin/env bash
# Installs what building, running and testing Tessik needs on Debian 12.
# Safe to run again: it only installs what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config
  libgtk-3-dev libwebkit2gtk-4.1-dev nlohmann-json3-dev libicu-dev libplist-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth dbus dbus-x11 iproute2 openbox dunst xdotool wmctrl xclip x11-utils imagemagick openssl python3
  # dunstctl reads the daemon's history through busctl
  systemd
  python3-gi
  # GNOME's window manager, which refuses the focus to windows the user did
  # not ask for: the end-to-end tests of the focus handed over run under it
  mutter
  # gdbus, for the developer build's test actions
  libglib2.0-bin
  # a dictionary for the spell checker's end-to-end test
  hunspell-en-us
  desktop-file-utils
  # the Debian package: dpkg-shlibdeps computes its dependencies, appstreamcli
  # checks its AppStream data
  dpkg-dev appstream
)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  missing+=(nodejs npm)
fi
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi

# npm packages the tests use as reference oracles.
for folder in web/oracle; do
  if [ -f "$folder/package.json" ] && [ ! -d "$folder/node_modules" ]; then
    (cd "$folder" && npm ci --no-audit --no-fund --loglevel=error)
  fi
done
