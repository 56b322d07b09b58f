#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# yasliste against a short Python script doing the same month count and lookup, side by
# side in one hyperfine run over a generated list of LIST_ROWS rows (1,000,000 by
# default); then yasliste's peak memory for that list and for 1,000 rows. Builds in
# Release in build-bench/. Fails when a target is missed: at least 20x less processor time
# than the script (the wall-clock medians are printed beside it), at most 1.5x the memory
# of the small list.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh test
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DYAS_BUILD_GUI=ON -DYAS_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench -j"$(nproc)" --target yasliste
yasliste=build-bench/app/yasliste
rows="${LIST_ROWS:-1000000}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Lists like a school's export.
python3 bench/make_list.py "$rows" "$work/big.csv"
python3 bench/make_list.py 1000 "$work/small.csv"
echo "list-bench: $rows rows, $(du -h "$work/big.csv" | cut -f1)"

# Both must agree before either is timed.
"$yasliste" --year 2025 --output "$work/ours.csv" "$work/big.csv"
python3 bench/list_reference.py enrolment/rules/2019.json 2025 "$work/big.csv" "$work/theirs.csv"
cmp "$work/ours.csv" "$work/theirs.csv" \
  || { echo "list-bench: yasliste and the Python script disagree" >&2; exit 1; }

hyperfine --warmup 1 --runs "${BENCH_RUNS:-5}" --export-json "$work/hyperfine.json" \
  -n yasliste "$yasliste --year 2025 --output $work/ours.csv $work/big.csv" \
  -n python "python3 bench/list_reference.py enrolment/rules/2019.json 2025 $work/big.csv $work/theirs.csv"

peak() { /usr/bin/time -f '%M' "$yasliste" --year 2025 --output "$work/out.csv" "$1" 2>&1 >/dev/null | tail -1; }
big_kb=$(peak "$work/big.csv")
small_kb=$(peak "$work/small.csv")

python3 - "$work/hyperfine.json" "$big_kb" "$small_kb" "$rows" <<'PY'
import json, sys
runs = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
ours, theirs = runs["yasliste"], runs["python"]
cpu = lambda r: r["user"] + r["system"]
wall = theirs["median"] / ours["median"]
speed = cpu(theirs) / cpu(ours)
big, small = int(sys.argv[2]), int(sys.argv[3])
memory = big / small
print()
print(f"| {sys.argv[4]} rows | wall, median | CPU (user + system), mean |")
print("|---|---|---|")
print(f"| yasliste | {ours['median'] * 1000:.0f} ms | {cpu(ours) * 1000:.0f} ms |")
print(f"| Python csv + datetime | {theirs['median'] * 1000:.0f} ms | {cpu(theirs) * 1000:.0f} ms |")
print(f"| speed-up | {wall:.1f}x | {speed:.1f}x (target >= 20x) |")
print(f"| peak RSS, this list / 1,000 rows | {big} KB / {small} KB = {memory:.2f}x (target <= 1.5x) | |")
# On a shared machine the wall clock also measures the neighbours; the processor time each
# program used is what the target is judged on.
missed = [w for w, ok in (("speed", speed >= 20), ("memory", memory <= 1.5)) if not ok]
if missed:
    print("target missed: " + ", ".join(missed))
    sys.exit(1)
print("both targets met")
PY
