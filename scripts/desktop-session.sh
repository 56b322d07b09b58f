#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command as on a desktop: in a virtual X server (1024 x 768, 24 bits) with a window
# manager (openbox) and a session bus, which the accessibility interface needs. Exits with
# the command's status.
set -euo pipefail
if [ "${DESKTOP_SESSION_INSIDE:-}" != 1 ]; then
  DESKTOP_SESSION_INSIDE=1 exec xvfb-run -a -s "-screen 0 1024x768x24" \
    dbus-run-session -- bash "$0" "$@"
fi
unset DESKTOP_SESSION_INSIDE
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
trap 'kill "$wm" 2>/dev/null || true' EXIT
sleep 0.5
"$@"
