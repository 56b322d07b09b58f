#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the class-list window's end-to-end test: the built KayitListesi started with a
# list in a virtual X server with a window manager and a session bus, driven only through
# the accessibility interface. PROGRAM overrides the executable.
set -euo pipefail
cd "$(dirname "$0")/.."
program="${PROGRAM:-$PWD/build/app/KayitListesi}"

if [ "${E2E_INSIDE:-}" != 1 ]; then
  E2E_INSIDE=1 PROGRAM="$program" exec xvfb-run -a -s "-screen 0 1024x768x24" \
    dbus-run-session -- bash "$0" "$@"
fi

openbox --sm-disable >/dev/null 2>&1 &
wm=$!
trap 'kill "$wm" 2>/dev/null || true' EXIT
sleep 0.5
# Debian's python3, which has the accessibility bindings.
/usr/bin/python3 tests/e2e/kayitlistesi_e2e.py --program "$program"
