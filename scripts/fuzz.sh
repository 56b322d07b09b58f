#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each for a bounded
# time (FUZZ_SECONDS each, 30 by default) from the committed seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh
CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DYAS_FUZZ=ON \
  -DYAS_BUILD_GUI=OFF -DYAS_BUILD_TESTS=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzz_short_date
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build-fuzz/fuzz/fuzz_short_date -max_total_time="${FUZZ_SECONDS:-30}" -max_len=256 \
  -print_final_stats=1 -artifact_prefix="$work/" "$work" fuzz/corpus/short_date
cmake --build build-fuzz -j"$(nproc)" --target fuzz_xlsx
mkdir -p "$work/xlsx"
build-fuzz/fuzz/fuzz_xlsx -max_total_time="${FUZZ_SECONDS:-30}" -max_len=20000 -timeout=10 \
  -print_final_stats=1 -artifact_prefix="$work/" "$work/xlsx" fuzz/corpus/xlsx
echo "fuzz: no crash, no sanitizer finding"
