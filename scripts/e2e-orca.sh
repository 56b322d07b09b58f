#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Listens to the programs through Orca, the GNOME screen reader: in a virtual X server
# with a window manager and a session bus, Orca runs headless and writes every utterance
# to its debug log.
# YasHesap: the script enters a birth date with the keyboard, presses "Hesapla" and checks
# that Orca spoke the new results (age, time lived, advice, in that order) while the focus
# stayed on the button; then it asks Orca to read the status bar (Insert+KP_Enter twice)
# and checks that both panels were spoken.
# Kayıt Listesi: started with the sample class, the list has the focus; the year's box
# (Alt+E) is spoken with its value, on focus and by where-am-I; Down on it speaks the new
# year and the new counts; Tab into the search field speaks its label; what is typed there
# has its counts spoken once typing stops; the status bar read by Orca has the error count.
# Slow (about a minute) and needs orca, so it is not part of scripts/test.sh. The argument
# chooses yashesap, kayitlistesi or all (the default). PROGRAM and LIST_PROGRAM override
# the executables; ORCA_LOG keeps Orca's log at that path.
set -euo pipefail
cd "$(dirname "$0")/.."
which="${1:-all}"
case "$which" in
  yashesap | kayitlistesi | all) ;;
  *) echo "usage: e2e-orca.sh [yashesap|kayitlistesi|all]" >&2; exit 2 ;;
esac
program="${PROGRAM:-$PWD/build/app/YasHesap}"
list_program="${LIST_PROGRAM:-$PWD/build/app/KayitListesi}"
if ! command -v orca >/dev/null; then
  echo "e2e-orca: needs Orca: apt-get install --no-install-recommends orca" >&2
  exit 2
fi

if [ "${E2E_INSIDE:-}" != 1 ]; then
  E2E_INSIDE=1 PROGRAM="$program" LIST_PROGRAM="$list_program" exec xvfb-run -a \
    -s "-screen 0 1024x768x24" dbus-run-session -- bash "$0" "$@"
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

# Starts a program (its arguments after the window title to wait for) with Turkish
# settings, accessibility on and the clock at $today; sets program_pid.
start() {
  local title=$1
  shift
  env -u LC_ALL -u LC_TIME LANG=tr_TR.UTF-8 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
    QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work" faketime "$today" "$@" &
  program_pid=$!
  pids+=("$program_pid")
  window=$(xdotool search --sync --name "$title" | head -n1)
  xdotool windowactivate --sync "$window"
  sleep 2
}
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
# Runs a step (a command and its arguments) from a fresh start time, kept in $before.
step() {
  sleep 1
  pump
  before=$(now)
  "$@"
}
# Waits for the program to end after $1.
ended() {
  for _ in $(seq 50); do kill -0 "$program_pid" 2>/dev/null || return 0; sleep 0.1; done
  echo "e2e-orca: FAIL: the program did not end after $1" >&2
  exit 1
}

yashesap() {
  today='2024-03-05 12:00:00'
  start 'Orvak' "$program"

  # Focus starts on "Hesapla". Tab to the picker's day, type 15, move on to the year with a
  # space, type 2018: 15 March 2018. Shift+Tab back to "Hesapla" and press it with Space.
  xdotool key Tab
  xdotool type --delay 80 '15 2018'
  xdotool key shift+Tab
  step xdotool key space

  # The age, the time lived and the advice, as the labels show them (5 March 2024).
  local age="6 YAŞINDASINIZ.." lived="5 Yıl 11 Ay 21  Gün Yaşadınız"
  local advice="71  Aylıksınız..ve du duruma göre :" line rest
  heard "$before" "$age" "$lived" || fail "the results were not spoken after Hesapla" "$before"
  line=$(matching "$before" "$age" "$lived" | head -n1)
  [[ $line == *"$advice"* ]] || fail "the advice was not spoken with the age" "$before"
  rest=${line#*"$age"}
  [[ $rest == *"$lived"*"$advice"* ]] || fail "not in the order age, time lived, advice" "$before"
  echo "e2e-orca: results spoken: $line"

  # Insert+KP_Enter twice in quick succession: "speak status bar" (once: the title).
  step xdotool keydown Insert key --delay 120 KP_Enter KP_Enter keyup Insert
  local panel0="......!!..orvak@example.org..!......"
  local panel1="5.03.2024 tarihi için değerlendirilir"
  heard "$before" "$panel0" || fail "status panel 0 was not spoken" "$before"
  heard "$before" "$panel1" || fail "status panel 1 was not spoken" "$before"
  echo "e2e-orca: status bar spoken:"
  matching "$before" "$panel0"
  echo
  matching "$before" "$panel1"
  echo

  # The focus stayed on "Hesapla": Orca's where-am-I (KP_Enter) names it.
  step xdotool key KP_Enter
  heard "$before" "Hesapla" || fail "the focus left Hesapla" "$before"
  echo "e2e-orca: focus still on: $(matching "$before" Hesapla | head -n1)"

  # Tab to "Çıkış" and press it: the program ends.
  xdotool key Tab Tab Tab space
  ended "Çıkış"
}

kayitlistesi() {
  # The sample class for 2025–2026 under the 2019 rules; one row has a wrong date.
  today='2025-03-05 12:00:00'
  before=$(now)
  start 'ornek-sinif.csv' "$list_program" tests/data/ornek-sinif.csv
  heard "$before" "Sınıf listesi" || fail "the list did not have the focus at the start" "$before"
  echo "e2e-orca: first focus: $(matching "$before" "Sınıf listesi" | head -n1)"

  # The year's box by its label's letter: its value is spoken after its label and role.
  step xdotool key alt+e
  heard "$before" "Eğitim öğretim yılı:" || fail "the year's box was not spoken" "$before"
  heard "$before" "2025–2026" || fail "the year's value was not spoken on focus" "$before"
  echo "e2e-orca: year on focus: $(spoken "$before" | grep -aF -e "Eğitim öğretim" -e "2025–2026" | tr '\n' ' ')"
  step xdotool key KP_Enter
  heard "$before" "2025–2026" || fail "where-am-I did not say the year" "$before"
  echo "e2e-orca: where-am-I: $(matching "$before" "2025–2026" | head -n1)"

  # The next year: the new year and the new counts, error count and all.
  local counts="30 çocuk — İlkokul, zorunlu: 26 · İlkokul: 1 · Okul öncesi, öncelikli: 2 · Hatalı satır: 1"
  step xdotool key Down
  heard "$before" "2026–2027. $counts" || fail "the new year's counts were not spoken" "$before"
  echo "e2e-orca: after Down: $(matching "$before" "$counts" | head -n1)"

  # Tab from the year's box past the rules and the tabs into the search field: its label.
  xdotool key Tab Tab
  step xdotool key Tab
  heard "$before" "Ara: text" || fail "Tab into the search field said nothing of it" "$before"
  echo "e2e-orca: search on Tab: $(matching "$before" "Ara: text" | head -n1)"

  # Typing: the counts of what is found, once typing stops.
  step xdotool type --delay 120 'Kaya'
  heard "$before" "30 çocuk (" "gösteriliyor) — " || fail "the search's counts were not spoken" "$before"
  echo "e2e-orca: after typing: $(matching "$before" "gösteriliyor) — " | head -n1)"

  # Orca's "speak status bar": the counts with the error count.
  step xdotool keydown Insert key --delay 120 KP_Enter KP_Enter keyup Insert
  heard "$before" "Hatalı satır: 1" || fail "the status bar was not spoken with the error count" "$before"
  echo "e2e-orca: status bar: $(matching "$before" "Hatalı satır: 1" | tail -n1)"

  xdotool key ctrl+q
  ended "Ctrl+Q"
}

case "$which" in
  yashesap) yashesap ;;
  kayitlistesi) kayitlistesi ;;
  all) yashesap; kayitlistesi ;;
esac
echo "e2e-orca: PASS"
