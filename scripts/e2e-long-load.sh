#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Kayıt Listesi reading a list of a million rows (ROWS) on a desktop: the window must
# answer the accessibility bus within 200 ms all the while, and Esc must stop the load.
# PROGRAM overrides the executable.
set -euo pipefail
cd "$(dirname "$0")/.."
program="${PROGRAM:-$PWD/build/app/KayitListesi}"
exec bash scripts/desktop-session.sh /usr/bin/python3 tests/e2e/kayitlistesi_long_load.py \
  --program "$program" --rows "${ROWS:-1000000}"
