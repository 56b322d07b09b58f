#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Listens to the program through Orca, the GNOME screen reader: in a virtual X server
# with a window manager and a session bus, Orca runs headless and writes every utterance
# to its debug log. The script enters a birth date with the keyboard, presses "Hesapla"
# and checks that Orca spoke the new results (age, time lived, advice, in that order)
# while the focus stayed on the button; then it asks Orca to read the status bar
# (Insert+KP_Enter twice) and checks that both panels were spoken. Slow (about half a minute)
# and needs orca, so it is not part of scripts/test.sh. PROGRAM overrides the executable;
# ORCA_LOG keeps Orca's log at that path.
set -euo pipefail
cd "$(dirname "$0")/.."
program="${PROGRAM:-$PWD/build/app/YasHesap}"
if ! command -v orca >/dev/null; then
  echo "e2e-orca: needs Orca: apt-get install --no-install-recommends orca" >&2
  exit 2
fi

if [ "${E2E_INSIDE:-}" != 1 ]; then
  E2E_INSIDE=1 PROGRAM="$program" exec xvfb-run -a -s "-screen 0 1024x768x24" \
    dbus-run-session -- bash "$0" "$@"
fi

work=$(mktemp -d)  # mode 0700: Orca's settings, the program's runtime folder, the log
log="${ORCA_LOG:-$work/orca.log}"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
sleep 0.5
mkdir -p "$work/orca"
orca --replace --disable braille --debug-file "$log" -u "$work/orca" >/dev/null 2>&1 &
pids+=($!)
sleep 6

env -u LC_ALL -u LC_TIME LANG=tr_TR.UTF-8 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
  QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work" \
  faketime '2024-03-05 12:00:00' "$program" &
program_pid=$!
pids+=("$program_pid")
window=$(xdotool search --sync --name 'Orvak' | head -n1)
xdotool windowactivate --sync "$window"
sleep 2

# What Orca said from time $1 (HH:MM:SS.ffffff, as its log stamps its lines) on.
spoken() { grep -a "SPEECH OUTPUT:" "$log" | awk -v from="$1" 'substr($0, 1, 15) >= from'; }
now() { date +%H:%M:%S.%6N; }
fail() {
  echo "e2e-orca: FAIL: $1" >&2
  echo "--- what Orca said after the step:" >&2
  spoken "$2" >&2
  exit 1
}
# Orca writes its log through a buffer that it flushes only when full: a few presses of
# Shift, which Orca logs at length and the program ignores, push what it said to the file.
pump() {
  for _ in $(seq 8); do xdotool key shift; done
  sleep 0.3
}
# The lines spoken from time $1 on that contain every later argument.
matching() {
  local out
  out=$(spoken "$1")
  shift
  for want in "$@"; do out=$(grep -aF -- "$want" <<<"$out" || true); done
  printf '%s' "$out"
}
# Waits up to about 10 s for such a line.
heard() {
  for _ in $(seq 10); do
    pump
    [ -n "$(matching "$@")" ] && return 0
    sleep 0.5
  done
  return 1
}

# Focus starts on "Hesapla". Tab to the picker's day, type 15, move on to the year with a
# space, type 2018: 15 March 2018. Shift+Tab back to "Hesapla" and press it with Space.
xdotool key Tab
xdotool type --delay 80 '15 2018'
xdotool key shift+Tab
sleep 1
pump
before=$(now)
xdotool key space

# The age, the time lived and the advice, as the labels show them (5 March 2024).
age="6 YAŞINDASINIZ.."
lived="5 Yıl 11 Ay 21  Gün Yaşadınız"
advice="71  Aylıksınız..ve du duruma göre :"
heard "$before" "$age" "$lived" || fail "the results were not spoken after Hesapla" "$before"
line=$(matching "$before" "$age" "$lived" | head -n1)
[[ $line == *"$advice"* ]] || fail "the advice was not spoken with the age" "$before"
rest=${line#*"$age"}
[[ $rest == *"$lived"*"$advice"* ]] || fail "not in the order age, time lived, advice" "$before"
echo "e2e-orca: results spoken: $line"

sleep 1
pump
before=$(now)
# Insert+KP_Enter twice in quick succession: "speak status bar" (once: the title).
xdotool keydown Insert key --delay 120 KP_Enter KP_Enter keyup Insert
panel0="......!!..orvak@example.org..!......"
panel1="5.03.2024 tarihi için değerlendirilir"
heard "$before" "$panel0" || fail "status panel 0 was not spoken" "$before"
heard "$before" "$panel1" || fail "status panel 1 was not spoken" "$before"
echo "e2e-orca: status bar spoken:"
matching "$before" "$panel0"
echo
matching "$before" "$panel1"
echo

# The focus stayed on "Hesapla": Orca's where-am-I (KP_Enter) names it.
pump
before=$(now)
xdotool key KP_Enter
heard "$before" "Hesapla" || fail "the focus left Hesapla" "$before"
echo "e2e-orca: focus still on: $(matching "$before" Hesapla | head -n1)"

# Tab to "Çıkış" and press it: the program ends.
xdotool key Tab Tab Tab space
for _ in $(seq 50); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$program_pid" 2>/dev/null; then
  echo "e2e-orca: FAIL: the program did not end after Çıkış" >&2
  exit 1
fi
echo "e2e-orca: PASS"
