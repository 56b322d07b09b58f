#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian package into a freshly bootstrapped Debian 12 (minbase) with apt, as
# on a new machine, and starts the installed program there in a virtual X server: the
# package's dependencies alone must be enough. Needs network access to Debian's mirror and
# about 500 MB; not part of scripts/test.sh. ROOT overrides the folder (default: a temp dir).
set -euo pipefail
cd "$(dirname "$0")/.."
deb=$(ls build/yashesap_*.deb 2>/dev/null | head -n1 || true)
if [ -z "$deb" ]; then
  bash scripts/build.sh
  (cd build && cpack -G DEB >/dev/null)
  deb=$(ls build/yashesap_*.deb | head -n1)
fi
command -v debootstrap >/dev/null || apt-get install -y -qq debootstrap >/dev/null

root="${ROOT:-$(mktemp -d /tmp/yashesap-fresh-XXXXXX)}"
if [ ! -x "$root/usr/bin/apt-get" ]; then
  debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian >/dev/null
fi
cleanup() { umount "$root/proc" 2>/dev/null || true; }
trap cleanup EXIT
mount -t proc proc "$root/proc"
cp "$deb" "$root/tmp/"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"; }
in_root apt-get update -qq
in_root apt-get install -y -qq "/tmp/$(basename "$deb")" >/dev/null
# Xvfb and xdotool only to look at the window; the program itself needs nothing more.
in_root apt-get install -y -qq --no-install-recommends xvfb xauth xdotool >/dev/null
in_root mkdir -p -m 0700 /tmp/runtime
in_root timeout 60 xvfb-run -a -s "-screen 0 1024x768x24" sh -c '
  LANG=tr_TR.UTF-8 XDG_RUNTIME_DIR=/tmp/runtime YasHesap & pid=$!
  xdotool search --sync --name Orvak >/dev/null && kill -0 $pid || exit 1
  echo "fresh-deb-check: the installed program shows its window"
  kill $pid'
