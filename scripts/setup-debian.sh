#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages a task needs: `run` (build and start the programs, the
# default) or `test` (that, and everything the tests, benchmarks and package checks use).
# Finds what is missing first: with nothing missing it needs no root and changes nothing.
# What is missing is installed as root, or through sudo where there is sudo; otherwise
# the one apt-get line to run is printed and the script stops.
set -euo pipefail

# Names that differ by release: Debian 13 moved Qt's SVG icon engine (it draws the icons
# at build time) out of libqt6svg6, and clang's sanitizer and libFuzzer runtime follows
# the release's default clang.
case "$(cut -d. -f1 /etc/debian_version 2>/dev/null)" in
  12) qt_svg=libqt6svg6 clang_rt=libclang-rt-14-dev ;;
  *) qt_svg=qt6-svg-plugins clang_rt=libclang-rt-19-dev ;;
esac
run_packages=(
  # build
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools "$qt_svg" qt6-translations-l10n
  # the window's X11 hints (no window buttons, no taskbar entry for the signature)
  libxcb1-dev
  # class lists: rule files, workbooks in and out; the draw's SHA-256 (nettle)
  nlohmann-json3-dev libzip-dev libexpat1-dev libminizip-dev zlib1g-dev nettle-dev
  # web pages' tables ("Excel'e aktar" files)
  libxml2-dev
  # Excel 97-2003 (.xls) workbooks
  libfreexl-dev
  # fonts the windows and the printed lists are laid out for
  fonts-liberation fonts-wine fonts-dejavu-core
)
test_packages=(
  # unit tests, references and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev libicu-dev
  clang "$clang_rt"
  python3-openpyxl python3-odf python3-xlwt poppler-utils
  # real windows, screenshots and end-to-end driving
  xvfb xauth x11-utils x11-apps imagemagick xdotool openbox
  dbus at-spi2-core python3 python3-pyatspi python3-gi
  faketime libfaketime
  # measurement and packaging checks
  hyperfine time desktop-file-utils appstream dpkg-dev file lintian
)

case "${1:-run}" in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: setup-debian.sh [run|test]" >&2; exit 2 ;;
esac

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

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "setup-debian.sh: these packages are missing; as root, run:" >&2
  echo "  apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi

echo "setup-debian.sh: installing ${missing[*]}"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
