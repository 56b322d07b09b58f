#!/usr/bin/env bash
# Start-up and idle cost of the real window against a bare Qt window, in one run under
# Xvfb: start to first paint (hyperfine), peak RSS and start-up CPU (/usr/bin/time -v),
# and the CPU used over 10 s of idling with both timers. Prints medians and the ratios
# window ÷ bare, and leaves the raw figures in $BUILD_DIR/startup-bench/.
#
# Settings (environment): BUILD_DIR (build-startup), RUNS (hyperfine runs, 30),
# WARMUP (5), RSS_RUNS (11), IDLE_RUNS (5), IDLE_SECONDS (10).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build-startup}"

if [ "${1:-}" != --inside-xvfb ]; then
  bash scripts/setup-debian.sh
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DYAS_BUILD_BENCH=ON -DYAS_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" -j"$(nproc)" --target startup_bare startup_window
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" --inside-xvfb
fi

runs="${RUNS:-30}"
warmup="${WARMUP:-5}"
rss_runs="${RSS_RUNS:-11}"
idle_runs="${IDLE_RUNS:-5}"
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

echo "startup-bench.sh: start to first paint, $runs runs each after $warmup warm-ups"
hyperfine --shell=none --warmup "$warmup" --runs "$runs" --style basic \
  --export-json "$out/first-paint.json" \
  -n bare "$bare --first-paint" -n window "$window --first-paint"

# Peak RSS and CPU of a run to the first paint, the two programs taking turns.
echo "startup-bench.sh: peak RSS, $rss_runs runs each"
for i in $(seq "$rss_runs"); do
  for name in bare window; do
    program=$bare
    [ "$name" = window ] && program=$window
    /usr/bin/time -v -o "$out/rss-$name-$i.txt" "$program" --first-paint
  done
done

# Idling: the whole run by /usr/bin/time, and the program's own count from its first
# paint to its end (idle-cpu-seconds on standard error).
echo "startup-bench.sh: ${idle_seconds}-s idle runs, $idle_runs each"
for i in $(seq "$idle_runs"); do
  for name in bare window; do
    program=$bare
    [ "$name" = window ] && program=$window
    /usr/bin/time -v -o "$out/idle-$name-$i.txt" "$program" --idle "$idle_seconds" \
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

def median_of(pattern, key):
    return statistics.median(time_v(p)[key] for p in glob.glob(pattern))

results = {r["command"]: r for r in json.load(open(f"{out}/first-paint.json"))["results"]}
rows = []
for name in ("bare", "window"):
    startup_cpu = median_of(f"{out}/rss-{name}-*.txt", "cpu_s")
    idle_total = median_of(f"{out}/idle-{name}-*.txt", "cpu_s")
    own = statistics.median(
        float(re.search(r"idle-cpu-seconds: ([0-9.]+)", open(p).read()).group(1))
        for p in glob.glob(f"{out}/idle-{name}-*.err"))
    rows.append({
        "first paint (ms)": results[name]["median"] * 1000,
        "peak RSS (MB)": median_of(f"{out}/rss-{name}-*.txt", "rss_mb"),
        "start-up CPU (ms)": startup_cpu * 1000,
        f"{idle_seconds:g}-s run CPU, /usr/bin/time (ms)": idle_total * 1000,
        "  minus start-up CPU (ms)": (idle_total - startup_cpu) * 1000,
        "idle CPU from first paint (ms)": own * 1000,
    })

targets = {"first paint (ms)": 1.15, "peak RSS (MB)": 1.15, "idle CPU from first paint (ms)": 1.2}
print(f"\n{'median':<36}{'bare':>10}{'window':>10}{'ratio':>8}  target")
for key in rows[0]:
    bare, window = rows[0][key], rows[1][key]
    ratio = window / bare if bare > 0 else float("nan")
    target = targets.get(key)
    verdict = f"<= {target}  {'met' if ratio <= target else 'MISSED'}" if target else ""
    print(f"{key:<36}{bare:>10.1f}{window:>10.1f}{ratio:>8.2f}  {verdict}")
print(f"idle CPU from first paint, % of one core: bare {rows[0]['idle CPU from first paint (ms)'] / idle_seconds / 10:.2f}, "
      f"window {rows[1]['idle CPU from first paint (ms)'] / idle_seconds / 10:.2f}")
PY
