#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The README's picture of a draw's record: the sample applicants (tests/data/kura) drawn
# with the sample plan and seed, the record's first page rendered by pdftoppm into
# docs/kura-tutanak.png. The clock is set so that the page's footer does not change.
# Needs faketime and poppler-utils; BUILD_DIR names the build (build/ by default).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"
[ -x "$build/app/yasliste" ] || cmake --build "$build" -j"$(nproc)" --target yasliste
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
faketime '2027-06-15 10:45:00' "$build/app/yasliste" kura --plan tests/data/kura/kura_plan.json \
  --seed "3 6 1 4 2" --seed-how "Velilerin attığı beş zar, sırayla" --place "Okul konferans salonu" \
  --date 15.06.2027 --time 10:30 tests/data/kura/basvurular.xlsx --output "$work/tutanak.pdf" 2>/dev/null
pdftoppm -r 70 -f 1 -l 1 -png -singlefile "$work/tutanak.pdf" docs/kura-tutanak
echo "docs/kura-tutanak.png"
