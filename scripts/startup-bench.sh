#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up and idle cost of the real window against a bare Qt window, in one run under
# Xvfb: start to first paint (hyperfine), peak RSS and start-up CPU (/usr/bin/time -v),
# and the CPU used over 10 s of idling with both timers. Prints medians and the ratios
# window ÷ bare, and leaves the raw figures in $BUILD_DIR/startup-bench/.
#
# Settings (environment): BUILD_DIR (build-startup), ROUNDS (10) of RUNS (5) hyperfine
# runs each after WARMUP (2), RSS_RUNS (11), IDLE_RUNS (7), IDLE_SECONDS (10).
#
# The two programs take turns throughout (hyperfine in short rounds, the other runs one
# of each at a time), so that a change in the machine's load falls on both alike; the
# median of the rounds' own ratios is printed beside the ratio of the overall medians.
#
# Idle CPU: each program counts its own CPU time (getrusage: user and system, all
# threads) from one second after its first paint to IDLE_SECONDS later, so that neither
# the start-up nor the timers' first ticks, which lay out their first texts, count as
# idling; that settling second is shown apart. Beside it: /usr/bin/time's user+system
# for the whole idle run, and the same less the median start-up CPU (both in 10 ms steps).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build-startup}"

if [ "${1:-}" != --inside-xvfb ]; then
  bash scripts/setup-debian.sh test
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DYAS_BUILD_BENCH=ON -DYAS_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" -j"$(nproc)" --target startup_bare startup_window
  # A session bus, as on a desktop: without one, Qt's D-Bus client tries to start one
  # through dbus-launch at every start, a cost that swamps the difference between them.
  exec xvfb-run -a -s "-screen 0 1024x768x24" dbus-run-session -- bash "$0" --inside-xvfb
fi

rounds="${ROUNDS:-10}"
runs="${RUNS:-5}"
warmup="${WARMUP:-2}"
rss_runs="${RSS_RUNS:-11}"
idle_runs="${IDLE_RUNS:-7}"
idle_seconds="${IDLE_SECONDS:-10}"
out="$build/startup-bench"
rm -rf "$out"
mkdir -p "$out"

# Both programs run as the program would in Turkey, with the same environment.
runtime=$(mktemp -d)  # mode 0700, as Qt wants its runtime folder
trap 'rm -rf "$runtime"' EXIT
unset LC_ALL LC_TIME
export LANG=tr_TR.UTF-8 XDG_RUNTIME_DIR="$runtime"
bare="$build/bench/startup_bare"
window="$build/bench/startup_window"
declare -A programs=([bare]="$bare" [window]="$window")

echo "startup-bench.sh: start to first paint, $rounds rounds of $runs runs each"
for round in $(seq "$rounds"); do
  hyperfine --shell=none --warmup "$warmup" --runs "$runs" --style basic \
    --export-json "$out/first-paint-$round.json" \
    -n bare "$bare --first-paint" -n window "$window --first-paint"
done

# Peak RSS and CPU of a run to the first paint, the two programs taking turns.
echo "startup-bench.sh: peak RSS, $rss_runs runs each"
for i in $(seq "$rss_runs"); do
  for name in bare window; do
    /usr/bin/time -v -o "$out/rss-$name-$i.txt" "${programs[$name]}" --first-paint
  done
done

# Idling: the whole run by /usr/bin/time, and the program's own count from its first
# paint to its end (idle-cpu-seconds on standard error).
echo "startup-bench.sh: ${idle_seconds}-s idle runs, $idle_runs each"
for i in $(seq "$idle_runs"); do
  for name in bare window; do
    /usr/bin/time -v -o "$out/idle-$name-$i.txt" "${programs[$name]}" --idle "$idle_seconds" \
      2>"$out/idle-$name-$i.err"
  done
done

/usr/bin/python3 - "$out" "$idle_seconds" <<'PY'
import glob, json, re, statistics, sys

out, idle_seconds = sys.argv[1], float(sys.argv[2])

def time_v(path):
    text = open(path).read()
    field = lambda name: float(re.search(re.escape(name) + r":\s*([0-9.]+)", text).group(1))
    return {"rss_mb": field("Maximum resident set size (kbytes)") / 1024,
            "cpu_s": field("User time (seconds)") + field("System time (seconds)")}

def median_time_v(pattern, key):
    return statistics.median(time_v(p)[key] for p in glob.glob(pattern))

def median_own(pattern, name):
    return statistics.median(
        float(re.search(name + r": ([0-9.]+)", open(p).read()).group(1)) for p in glob.glob(pattern))

first_paint = {"bare": [], "window": []}
round_ratios = []
for path in glob.glob(f"{out}/first-paint-*.json"):
    medians = {}
    for result in json.load(open(path))["results"]:
        first_paint[result["command"]] += result["times"]
        medians[result["command"]] = statistics.median(result["times"])
    round_ratios.append(medians["window"] / medians["bare"])

idle = f"idle CPU, {idle_seconds:g} s after settling (ms)"
rows = []
for name in ("bare", "window"):
    startup_cpu = median_time_v(f"{out}/rss-{name}-*.txt", "cpu_s")
    whole_run = median_time_v(f"{out}/idle-{name}-*.txt", "cpu_s")
    rows.append({
        "start to first paint (ms)": statistics.median(first_paint[name]) * 1000,
        "peak RSS (MB)": median_time_v(f"{out}/rss-{name}-*.txt", "rss_mb"),
        "start-up CPU, /usr/bin/time (ms)": startup_cpu * 1000,
        "settling second's CPU (ms)": median_own(f"{out}/idle-{name}-*.err", "settle-cpu-seconds") * 1000,
        idle: median_own(f"{out}/idle-{name}-*.err", "idle-cpu-seconds") * 1000,
        "idle run's CPU, /usr/bin/time (ms)": whole_run * 1000,
        "  the same less start-up CPU (ms)": (whole_run - startup_cpu) * 1000,
    })

targets = {"start to first paint (ms)": 1.15, "peak RSS (MB)": 1.15, idle: 1.2}
print(f"\nmedians of {len(first_paint['bare'])} runs to the first paint, "
      f"{len(glob.glob(f'{out}/rss-bare-*.txt'))} for RSS and start-up CPU, "
      f"{len(glob.glob(f'{out}/idle-bare-*.txt'))} idle runs")
print(f"{'':<40}{'bare':>9}{'window':>9}{'ratio':>7}  target")
for key in rows[0]:
    bare, window = rows[0][key], rows[1][key]
    ratio = window / bare if bare > 0 else float("nan")
    target = targets.get(key)
    verdict = f"<= {target}  {'met' if ratio <= target else 'MISSED'}" if target else ""
    print(f"{key:<40}{bare:>9.1f}{window:>9.1f}{ratio:>7.2f}  {verdict}")
print(f"start to first paint, the rounds' own ratios: median {statistics.median(round_ratios):.2f}, "
      f"from {min(round_ratios):.2f} to {max(round_ratios):.2f} over {len(round_ratios)} rounds")
for name, row in zip(("bare", "window"), rows):
    print(f"idle, {name}: {row[idle] / idle_seconds / 10:.2f} % of one core")
PY
