#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the end-to-end suite: the built program, started as a person would start it, in a
# virtual X server with a window manager and a session bus, driven only through the
# accessibility interface, once for each regional setting. PROGRAM overrides the executable
# (e.g. /usr/bin/YasHesap for the installed one); arguments choose locales (default: all).
set -euo pipefail
cd "$(dirname "$0")/.."
program="${PROGRAM:-$PWD/build/app/YasHesap}"
locales=("$@")
[ ${#locales[@]} -gt 0 ] || locales=(tr_TR de_DE en_US fr_FR ja_JP ar_SA fa_IR C)
args=()
for locale in "${locales[@]}"; do args+=(--locale "$locale"); done
# Debian's python3, which has the accessibility bindings.
exec bash scripts/desktop-session.sh /usr/bin/python3 tests/e2e/yashesap_e2e.py \
  --program "$program" "${args[@]}"
