#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# yasliste's start on a short list: a 30-row class list to .csv and to .xlsx, beside the
# Python script doing the same work (bench/list_reference.py, under Debian's python3) and a
# C++ program that only starts and exits (bench/startup_exit.cpp), side by side in one
# hyperfine run. Builds in Release in build-bench/ (or BUILD_DIR). The outputs go to
# OUT_DIR, the build folder on the disk by default: yasliste waits for its file to reach
# the disk and the script does not; /dev/shm, where that costs nothing, shows the rest.
# Fails when a target is missed: .csv and .xlsx each at least 5x faster than the script
# and within 3x of the bare program, by the wall-clock medians.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh test
build=${BUILD_DIR:-build-bench}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DYAS_BUILD_GUI=ON -DYAS_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target yasliste
yasliste=$(realpath "$build")/app/yasliste
python=/usr/bin/python3
rules=$PWD/enrolment/rules/2019.json
mkdir -p "${OUT_DIR:-$build}"
work=$(mktemp -d "$(realpath "${OUT_DIR:-$build}")/startup-list.XXXXXX")
trap 'rm -rf "$work"' EXIT

c++ -O2 -std=c++20 bench/startup_exit.cpp -o "$work/startup_exit"
"$python" bench/make_list.py 30 "$work/list.csv"
echo "startup-list-bench: 30 rows, outputs in $(df --output=fstype "$work" | tail -1) ($work)"

# Both must agree before either is timed.
"$yasliste" --year 2025 --output "$work/ours.csv" "$work/list.csv" 2>/dev/null
"$python" bench/list_reference.py "$rules" 2025 "$work/list.csv" "$work/theirs.csv"
cmp "$work/ours.csv" "$work/theirs.csv" \
  || { echo "startup-list-bench: yasliste and the Python script disagree" >&2; exit 1; }
"$yasliste" --year 2025 --output "$work/ours.xlsx" "$work/list.csv" 2>/dev/null
"$python" -c 'import openpyxl, sys; assert openpyxl.load_workbook(sys.argv[1])["Sınıf Listesi"].max_row == 31' \
  "$work/ours.xlsx" || { echo "startup-list-bench: the workbook does not hold the list" >&2; exit 1; }

hyperfine -N --warmup 10 --runs "${BENCH_RUNS:-300}" --export-json "$work/hyperfine.json" \
  -n csv "$yasliste --year 2025 --output $work/ours.csv $work/list.csv" \
  -n xlsx "$yasliste --year 2025 --output $work/ours.xlsx $work/list.csv" \
  -n python "$python bench/list_reference.py $rules 2025 $work/list.csv $work/theirs.csv" \
  -n bare "$work/startup_exit"

"$python" - "$work/hyperfine.json" <<'PY'
import json, sys
runs = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
cpu = lambda r: (r["user"] + r["system"]) * 1000
python, bare = runs["python"], runs["bare"]
print()
print("| 30 rows | wall, median | CPU (user + system), mean | script / this | this / bare |")
print("|---|---|---|---|---|")
missed = []
for name, label in (("csv", "yasliste to .csv"), ("xlsx", "yasliste to .xlsx"),
                    ("python", "Python csv + datetime"), ("bare", "C++ start and exit")):
    r = runs[name]
    faster = python["median"] / r["median"]
    slower = r["median"] / bare["median"]
    print(f"| {label} | {r['median'] * 1000:.1f} ms | {cpu(r):.1f} ms | {faster:.1f}x | {slower:.1f}x |")
    if name in ("csv", "xlsx"):
        if faster < 5:
            missed.append(f"{name}: {faster:.1f}x faster than the script (target >= 5x)")
        if slower > 3:
            missed.append(f"{name}: {slower:.1f}x the bare program (target <= 3x)")
if missed:
    print("targets missed: " + "; ".join(missed))
    sys.exit(1)
print("all targets met")
PY
