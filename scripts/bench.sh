#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds the benchmarks in Release in build-bench/, runs them
# with repetitions, and prints the medians and the two ratios the targets are set on:
# one date through Hijri, Rumi and the breakdown against one std::chrono conversion
# (at most 15), and ICU's whole-range sweep against ours (at least 20). The CSV reader and
# writer over a million rows are timed alongside, without a target.
# BENCH_REPETITIONS sets the repetitions (default 5). Fails when a target is missed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh test
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DYAS_BUILD_BENCH=ON -DYAS_BUILD_GUI=OFF \
  -DYAS_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench -j"$(nproc)" --target bench_core bench_sweep bench_csv

results=build-bench/results
mkdir -p "$results"
repetitions="${BENCH_REPETITIONS:-5}"
for bench in bench_core bench_sweep bench_csv; do
  "build-bench/bench/$bench" --benchmark_repetitions="$repetitions" \
    --benchmark_report_aggregates_only=true \
    --benchmark_out="$results/$bench.json" --benchmark_out_format=json
done

python3 - "$repetitions" "$results/bench_core.json" "$results/bench_sweep.json" \
  "$results/bench_csv.json" <<'PY'
import json
import sys

medians = {}  # name -> (real, cpu, unit)
for path in sys.argv[2:]:
    for b in json.load(open(path))["benchmarks"]:
        if b.get("aggregate_name") == "median":
            medians[b["run_name"]] = (b["real_time"], b["cpu_time"], b["time_unit"])

print()
print(f"Medians of {sys.argv[1]} repetitions (Release):")
print(f"| {'Benchmark':<28} | {'Time':>12} | {'CPU':>12} |")
print(f"|{'-' * 30}|{'-' * 14}|{'-' * 14}|")
for name, (real, cpu, unit) in medians.items():
    print(f"| {name:<28} | {real:>9.1f} {unit:<2} | {cpu:>9.1f} {unit:<2} |")

# Ratios of median CPU times, measured in the same run.
three = medians["ThreeConversions"][1] / medians["ChronoFloor"][1]
sweep = medians["IcuSweep"][1] / medians["OurSweep"][1]
print()
print("| Ratio (median CPU times)                        | Measured | Target |")
print("|-------------------------------------------------|----------|--------|")
print(f"| three conversions / std::chrono floor           | {three:>7.1f}x | <= 15x |")
print(f"| ICU sweep / our sweep (1601-9999, Hijri + Rumi) | {sweep:>7.1f}x | >= 20x |")
missed = [what for what, ok in (("three conversions", three <= 15), ("sweep", sweep >= 20)) if not ok]
if missed:
    print("target missed: " + ", ".join(missed))
    sys.exit(1)
print("both targets met")
PY
