#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets with clang in build-fuzz/ and runs them one after another
# from the committed seed corpora, FUZZ_SECONDS in all (90 by default) shared evenly.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh test
# target, corpus folder, longest input
targets=(
  "fuzz_short_date short_date 256"
  "fuzz_csv csv 4096"
  "fuzz_xlsx xlsx 20000"
  "fuzz_ods ods 20000"
  "fuzz_xls xls 65536"
  "fuzz_html html 4096"
  "fuzz_kura kura 8192"
)
CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DYAS_FUZZ=ON \
  -DYAS_BUILD_GUI=OFF -DYAS_BUILD_TESTS=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzz_short_date fuzz_csv fuzz_xlsx fuzz_ods fuzz_xls \
  fuzz_html fuzz_kura
seconds=$(( ${FUZZ_SECONDS:-90} / ${#targets[@]} ))
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for entry in "${targets[@]}"; do
  read -r target corpus max_len <<<"$entry"
  mkdir -p "$work/$target"
  "build-fuzz/fuzz/$target" -max_total_time="$(( seconds > 0 ? seconds : 1 ))" \
    -max_len="$max_len" -timeout=10 -print_final_stats=1 -artifact_prefix="$work/$target/" \
    "$work/$target" "fuzz/corpus/$corpus"
done
echo "fuzz: no crash, no sanitizer finding"
