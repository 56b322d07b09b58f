#!/usr/bin/env bash
# Installs every Debian package that building, running and testing the program needs.
# Safe to run again: packages already present are skipped, and nothing is installed twice.
set -euo pipefail

packages=(
  # build
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6svg6 qt6-translations-l10n
  # class lists: rule files, workbooks in and out
  nlohmann-json3-dev libzip-dev libexpat1-dev libxlsxwriter-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev libicu-dev
  python3-openpyxl poppler-utils
  clang libclang-rt-14-dev
  # fonts the window and the signature rely on
  fonts-liberation fonts-wine fonts-dejavu-core
  # real windows, screenshots and end-to-end driving
  xvfb xauth x11-utils x11-apps imagemagick xdotool openbox
  dbus at-spi2-core python3 python3-pyatspi python3-gi
  faketime libfaketime
  # measurement and packaging checks
  hyperfine time desktop-file-utils appstream dpkg-dev file
)
# The window's X11 hints (no window buttons, no taskbar entry for the signature) use libxcb.
packages+=(libxcb1-dev)

if [ "$(id -u)" -ne 0 ]; then
  echo "setup-debian.sh: run as root (it installs Debian packages)" >&2
  exit 1
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup-debian.sh: all ${#packages[@]} packages are installed"
  exit 0
fi

echo "setup-debian.sh: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
