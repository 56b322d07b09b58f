#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes docs/kayitlistesi.png from the real program under Xvfb: Turkish settings, the clock
# at 5 March 2025 (school year 2025–2026, the 2019 rules), the sample class of 30 children
# in tests/data/ornek-sinif.csv opened; and docs/kayitlistesi-pdf.png, the first page of
# the same list exported as PDF, through pdftoppm.
# Needs xvfb, xauth, openbox, imagemagick, xdotool, faketime, poppler-utils.
set -euo pipefail
cd "$(dirname "$0")/.."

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
