#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes docs/kayitlistesi.png from the real program under Xvfb: Turkish settings, the clock
# at 5 March 2025 (school year 2025–2026, the 2019 rules), the sample class of 30 children
# in tests/data/ornek-sinif.csv opened; and docs/kayitlistesi-pdf.png, the first page of
# the same list exported as PDF, through pdftoppm.
#
# With --sizes DIR it takes, instead, the window and its print preview as they open on
# large scales and letters (QT_SCALE_FACTOR=2 and QT_FONT_DPI=144 on a 1280x1024 screen,
# QT_FONT_DPI=144 on a 1024x768 one) into DIR, and fails if either is larger than the
# screen or placed partly off it.
# Needs xvfb, xauth, openbox, imagemagick, xdotool, x11-utils, faketime, poppler-utils.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = --sizes ]; then
  [ $# -eq 2 ] || { echo "usage: screenshot-kayitlistesi.sh [--sizes DIR]" >&2; exit 2; }
  build="${BUILD_DIR:-build}"
  [ -x "$build/app/KayitListesi" ] || cmake --build "$build" -j"$(nproc)" --target KayitListesi
  mkdir -p "$2"
  export YAS_PROGRAM SHOTS
  YAS_PROGRAM=$(realpath "$build/app/KayitListesi")
  SHOTS=$(realpath "$2")
  status=0
  for setting in scale2:1280x1024:QT_SCALE_FACTOR=2 dpi144:1280x1024:QT_FONT_DPI=144 \
                 dpi144-small:1024x768:QT_FONT_DPI=144; do
    IFS=: read -r name screen variable <<<"$setting"
    SHOT_NAME=$name SHOT_SCREEN=$screen SHOT_VARIABLE=$variable \
      xvfb-run -a -s "-screen 0 ${screen}x24" bash "$0" --inside-xvfb-sizes || status=1
  done
  exit "$status"
fi

# The frame of window $1 (its client area and the window manager's borders) within the
# screen $2 (WIDTHxHEIGHT); says where it is, and fails if any of it is off the screen.
fits() {
  local window=$1 screen_w=${2%x*} screen_h=${2#*x} WINDOW X Y WIDTH HEIGHT SCREEN
  eval "$(xdotool getwindowgeometry --shell "$window")"
  # _NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom
  local extents left right top bottom
  extents=$(xprop -id "$window" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ' ')
  IFS=, read -r left right top bottom <<<"${extents:-0,0,0,0}"
  local x0=$((X - left)) y0=$((Y - top)) x1=$((X + WIDTH + right)) y1=$((Y + HEIGHT + bottom))
  echo "screenshot-kayitlistesi.sh: $SHOT_NAME $3: ${WIDTH}x${HEIGHT} at $X,$Y, frame $x0,$y0 to $x1,$y1 on ${screen_w}x${screen_h}"
  if [ "$x0" -lt 0 ] || [ "$y0" -lt 0 ] || [ "$x1" -gt "$screen_w" ] || [ "$y1" -gt "$screen_h" ]; then
    echo "screenshot-kayitlistesi.sh: FAIL: $SHOT_NAME $3 does not fit the screen" >&2
    return 1
  fi
}

if [ "${1:-}" = --inside-xvfb-sizes ]; then
  openbox --sm-disable >/dev/null 2>&1 &
  wm=$!
  runtime=$(mktemp -d)
  trap 'kill "$wm" 2>/dev/null || true; rm -rf "$runtime"' EXIT
  sleep 0.5
  env -u LC_ALL -u LC_TIME LANG=tr_TR.UTF-8 XDG_RUNTIME_DIR="$runtime" "$SHOT_VARIABLE" \
    faketime '2025-03-05 12:00:00' "$YAS_PROGRAM" tests/data/ornek-sinif.csv &
  program=$!
  window=$(xdotool search --sync --name '^ornek-sinif.csv' | head -n1)
  sleep 2
  status=0
  fits "$window" "$SHOT_SCREEN" window || status=1
  import -window root "$SHOTS/$SHOT_NAME-window.png"
  xdotool windowactivate --sync "$window"
  xdotool key ctrl+p
  preview=$(xdotool search --sync --name '^Bask' | head -n1)
  sleep 2.5
  fits "$preview" "$SHOT_SCREEN" "print preview" || status=1
  import -window root "$SHOTS/$SHOT_NAME-preview.png"
  echo "screenshot-kayitlistesi.sh: wrote $SHOTS/$SHOT_NAME-window.png and -preview.png"
  kill "$program"
  wait "$program" 2>/dev/null || true
  exit "$status"
fi

if [ "${1:-}" != --inside-xvfb ]; then
  build="${BUILD_DIR:-build}"
  [ -x "$build/app/KayitListesi" ] || cmake --build "$build" -j"$(nproc)" --target KayitListesi yasliste
  mkdir -p docs
  build=$(realpath "$build")
  export YAS_PROGRAM="$build/app/KayitListesi" YASLISTE="$build/app/yasliste"
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" --inside-xvfb
fi

openbox --sm-disable >/dev/null 2>&1 &
wm=$!
runtime=$(mktemp -d)  # mode 0700, as Qt wants its runtime folder
trap 'kill "$wm" 2>/dev/null || true; rm -rf "$runtime"' EXIT
sleep 0.5

env -u LC_ALL -u LC_TIME LANG=tr_TR.UTF-8 XDG_RUNTIME_DIR="$runtime" \
  faketime '2025-03-05 12:00:00' "$YAS_PROGRAM" tests/data/ornek-sinif.csv &
program=$!
window=$(xdotool search --sync --name 'ornek-sinif.csv' | head -n1)
# The frame at the top-left; the client area fills the rest of the screen below its title.
xdotool windowmove "$window" 0 0 windowsize "$window" 1024 740
sleep 1.5
import -window root docs/kayitlistesi.png
echo "screenshot-kayitlistesi.sh: wrote docs/kayitlistesi.png"
kill "$program"
wait "$program" 2>/dev/null || true

# The printed pages: the same writer as the window's Yazdır…, through yasliste.
pdf=$(mktemp --suffix=.pdf)
# Exit status 1 only says that the sample has rows with errors, as it is meant to.
faketime '2025-03-05 12:00:00' "$YASLISTE" --output "$pdf" tests/data/ornek-sinif.csv \
  || [ $? -eq 1 ]
pdftoppm -png -r 80 -f 1 -l 1 -singlefile "$pdf" docs/kayitlistesi-pdf
rm -f "$pdf"
echo "screenshot-kayitlistesi.sh: wrote docs/kayitlistesi-pdf.png"
