#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The workbook readers side by side: one list of LIST_ROWS rows (10,000 by default) as
# .xlsx, Excel 97-2003 .xls and .ods, each written by an independent writer, read by
# yasliste to CSV in one hyperfine run. The three outputs must be the same before any is
# timed. Fails when .xls or .ods takes more than twice the processor time of .xlsx.
# Builds in Release in build-bench/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh test
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DYAS_BUILD_GUI=ON -DYAS_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench -j"$(nproc)" --target yasliste
yasliste=build-bench/app/yasliste
rows="${LIST_ROWS:-10000}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 bench/make_workbooks.py "$rows" "$work"
for kind in xlsx xls ods; do
  "$yasliste" --year 2025 --output "$work/$kind.csv" "$work/list.$kind" 2>/dev/null
done
cmp "$work/xlsx.csv" "$work/xls.csv" || { echo "formats-bench: .xls reads differently" >&2; exit 1; }
cmp "$work/xlsx.csv" "$work/ods.csv" || { echo "formats-bench: .ods reads differently" >&2; exit 1; }
echo "formats-bench: $rows rows; .xlsx $(du -h "$work/list.xlsx" | cut -f1), .xls $(du -h "$work/list.xls" | cut -f1), .ods $(du -h "$work/list.ods" | cut -f1)"

hyperfine --warmup 2 --runs "${BENCH_RUNS:-20}" --export-json "$work/hyperfine.json" \
  -n xlsx "$yasliste --year 2025 --output $work/out-xlsx.csv $work/list.xlsx" \
  -n xls "$yasliste --year 2025 --output $work/out-xls.csv $work/list.xls" \
  -n ods "$yasliste --year 2025 --output $work/out-ods.csv $work/list.ods"

peak() { /usr/bin/time -f '%M' "$yasliste" --year 2025 --output "$work/peak.csv" "$1" 2>&1 >/dev/null | tail -1; }
python3 - "$work/hyperfine.json" "$rows" "$(peak "$work/list.xlsx")" "$(peak "$work/list.xls")" "$(peak "$work/list.ods")" <<'PY'
import json, sys
runs = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
peaks = dict(zip(("xlsx", "xls", "ods"), map(int, sys.argv[3:6])))
cpu = lambda r: r["user"] + r["system"]
base = cpu(runs["xlsx"])
print()
print(f"| {sys.argv[2]} rows to CSV | wall, median | CPU (user + system), mean | CPU ÷ .xlsx | peak RSS |")
print("|---|---|---|---|---|")
for kind in ("xlsx", "xls", "ods"):
    r = runs[kind]
    print(f"| .{kind} | {r['median'] * 1000:.0f} ms | {cpu(r) * 1000:.0f} ms | {cpu(r) / base:.2f} | {peaks[kind]} KB |")
missed = [k for k in ("xls", "ods") if cpu(runs[k]) / base > 2]
if missed:
    print("target missed (at most 2x the .xlsx path): " + ", ".join(missed))
    sys.exit(1)
print("target met: .xls and .ods within 2x the .xlsx path")
PY
