#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the class-list window's end-to-end test: the built KayitListesi started with a
# list in a virtual X server with a window manager and a session bus, driven only through
# the accessibility interface: its tree, its actions and the keys it presses (Tab round the
# window, the context menu's keys); then a pre-school draw held in it and compared with
# yasliste kura's, the yasliste beside the program. PROGRAM overrides the executable.
set -euo pipefail
cd "$(dirname "$0")/.."
program="${PROGRAM:-$PWD/build/app/KayitListesi}"
# Debian's python3, which has the accessibility bindings.
exec bash scripts/desktop-session.sh /usr/bin/python3 tests/e2e/kayitlistesi_e2e.py \
  --program "$program"
