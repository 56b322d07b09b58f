#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes docs/screenshot.png from the real program under Xvfb: Turkish settings, the clock
# at 5 March 2024, a birth date of 15 March 2018 entered and "Hesapla" clicked. Then it
# clicks "Çıkış" and checks that the program and its windows are gone.
# Needs xvfb, xauth, x11-apps, imagemagick, xdotool and faketime (scripts/setup-debian.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" != --inside-xvfb ]; then
  build="${BUILD_DIR:-build}"
  if [ ! -x "$build/app/YasHesap" ]; then
    cmake -S . -B "$build" >/dev/null
    cmake --build "$build" -j"$(nproc)" --target YasHesap
  fi
  mkdir -p docs
  export YAS_PROGRAM="$PWD/$build/app/YasHesap"
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" --inside-xvfb
fi

# A full-screen backdrop, so that the shaped signature shows against something.
xlogo -geometry 1024x768+0+0 -bg '#3a6ea5' &
backdrop=$!
trap 'kill "$backdrop" 2>/dev/null || true' EXIT
xdotool search --sync --name '^xlogo$' >/dev/null

runtime=$(mktemp -d)  # mode 0700, as Qt wants its runtime folder
trap 'kill "$backdrop" 2>/dev/null || true; rm -rf "$runtime"' EXIT
env -u LC_ALL -u LC_TIME LANG=tr_TR.UTF-8 XDG_RUNTIME_DIR="$runtime" faketime '2024-03-05 12:00:00' "$YAS_PROGRAM" &
program=$!
window=$(xdotool search --sync --name '^  Orvak' | head -n1)
sleep 1

# Points are in window coordinates, taken from the form's layout.
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; sleep 0.2; }
# A click on "Doğum Tarihiniz" makes the window active and leaves the focus on "Hesapla";
# Tab selects the picker's day; a full day moves on to the month, a space to the year.
click 40 48
xdotool key Tab
xdotool type --delay 80 '15 2018'
click 444 79
sleep 1.5

import -window root docs/screenshot.png
echo "screenshot.sh: wrote docs/screenshot.png"

click $((2 + 555 + 37)) $((2 + 9 + 10))
for _ in $(seq 50); do
  kill -0 "$program" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$program" 2>/dev/null; then
  echo "screenshot.sh: the program did not end after Çıkış" >&2
  kill "$program"
  exit 1
fi
wait "$program"
if xdotool search --name 'Orvak|Kemrit' >/dev/null 2>&1; then
  echo "screenshot.sh: a window was left behind" >&2
  exit 1
fi
echo "screenshot.sh: the program ended after Çıkış and left no window"
