#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The class-list window against yasliste on a generated list of LIST_ROWS rows (100,000 by
# default), side by side in one hyperfine run, offscreen: the window (its own start-up
# included) until its table has painted the first rows, and until the whole list is read;
# yasliste writing the same list as CSV. Then peak memory: the window with the whole list
# read, above a bare Qt window's (bench/startup_bare), against the CSV file's size.
# Builds in Release in BENCH_DIR (build-bench/). Fails when a target is missed (first rows
# within 2x yasliste's time; memory above the bare window at most 8x the file).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh test
dir="${BENCH_DIR:-build-bench}"
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DYAS_BUILD_GUI=ON -DYAS_BUILD_TESTS=OFF -DYAS_BUILD_BENCH=ON >/dev/null
cmake --build "$dir" -j"$(nproc)" --target yasliste listwindow_open startup_bare
rows="${LIST_ROWS:-100000}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work"

python3 bench/make_list.py "$rows" "$work/list.csv"
bytes=$(stat -c %s "$work/list.csv")
echo "list-window-bench: $rows rows, $bytes bytes"

# Each must have done its work before it is timed.
"$dir/bench/listwindow_open" --whole "$work/list.csv" 2>&1 | grep -q "^rows: $rows$" \
  || { echo "list-window-bench: the window did not show every row" >&2; exit 1; }
"$dir/app/yasliste" --year 2025 --output "$work/out.csv" "$work/list.csv" || [ $? -eq 1 ]

hyperfine --warmup 2 --runs "${BENCH_RUNS:-15}" -i --export-json "$work/hyperfine.json" \
  -n yasliste "$dir/app/yasliste --year 2025 --output $work/out.csv $work/list.csv" \
  -n window-first-rows "$dir/bench/listwindow_open --first-rows $work/list.csv" \
  -n window-whole "$dir/bench/listwindow_open --whole $work/list.csv" \
  -n bare-window "$dir/bench/startup_bare --first-paint"

peak() { /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -1; }
median_peak() {
  local values=()
  for _ in 1 2 3 4 5; do values+=("$(peak "$@")"); done
  printf '%s\n' "${values[@]}" | sort -n | sed -n 3p
}
window_kb=$(median_peak "$dir/bench/listwindow_open" --whole "$work/list.csv")
bare_kb=$(median_peak "$dir/bench/startup_bare" --first-paint)

python3 - "$work/hyperfine.json" "$window_kb" "$bare_kb" "$bytes" "$rows" <<'PY'
import json, sys
runs = {r["command"]: r["median"] for r in json.load(open(sys.argv[1]))["results"]}
window_kb, bare_kb, size, rows = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
first, whole, cli, bare = (runs[k] for k in ("window-first-rows", "window-whole", "yasliste", "bare-window"))
above = (window_kb - bare_kb) * 1024
print()
print(f"| {rows} rows, {size / 1e6:.1f} MB CSV | median |")
print("|---|---|")
print(f"| yasliste writing CSV | {cli * 1000:.0f} ms |")
print(f"| window, first rows painted (start-up included) | {first * 1000:.0f} ms ({first / cli:.2f}x yasliste) |")
print(f"| window, whole list read (start-up included) | {whole * 1000:.0f} ms ({whole / cli:.2f}x yasliste) |")
print(f"| bare Qt window, first paint | {bare * 1000:.0f} ms |")
print(f"| window's first rows without the bare window's start-up | {(first - bare) * 1000:.0f} ms ({(first - bare) / cli:.2f}x yasliste) |")
print(f"| peak memory, whole list / bare window | {window_kb / 1024:.1f} MB / {bare_kb / 1024:.1f} MB |")
print(f"| above the bare window | {above / 1e6:.1f} MB = {above / size:.2f}x the CSV (target <= 8x) |")
ok = first <= 2 * cli and above <= 8 * size
print("list-window-bench: " + ("targets met" if ok else "TARGET MISSED"))
sys.exit(0 if ok else 1)
PY
