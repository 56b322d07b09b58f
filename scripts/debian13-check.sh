#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the committed tree in a Debian 13 (trixie: g++ 14, Qt 6.8) chroot and runs the
# tests there, as on a Pardus 25 machine. As root; needs Debian's mirror and about 3 GB.
# The chroot is made once and reused (ROOT, default /var/tmp/deb13); every run takes a
# fresh clone of HEAD and installs through scripts/setup-debian.sh as a new machine would.
# The stages are those of scripts/test.sh: ctest, the end-to-end suites (Xvfb, openbox and
# AT-SPI work in a chroot) and the package check; FULL=1 adds the sanitizer and fuzz runs,
# each a whole build of its own. OVERLAY="path ..." copies those files of the working
# tree over the clone, to try a change before it is committed. Not part of the test run.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
root=${ROOT:-/var/tmp/deb13}
jobs=2  # the machines are shared

if [ "$(id -u)" -ne 0 ]; then
  echo "debian13-check: run as root (debootstrap, chroot, mount)" >&2
  exit 2
fi
case "$(realpath -m "$root")/" in
  "$repo"/*) echo "debian13-check: keep ROOT outside the repository" >&2; exit 2 ;;
esac

stage_start=$SECONDS
stage() {
  local now=$SECONDS
  [ -n "${stage_name:-}" ] && echo "debian13-check: $stage_name: $((now - stage_start)) s"
  stage_name=$1
  stage_start=$now
}

stage "debootstrap"
if [ ! -x "$root/usr/bin/apt-get" ]; then
  command -v debootstrap >/dev/null || apt-get install -y -qq debootstrap >/dev/null
  debootstrap --variant=minbase trixie "$root" http://deb.debian.org/debian >/dev/null
fi
grep -q '^VERSION_CODENAME=trixie' "$root/etc/os-release" \
  || { echo "debian13-check: $root is not Debian 13" >&2; exit 2; }

mounted=()
cleanup() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount "${mounted[i]}" || umount -l "${mounted[i]}"; done
}
trap cleanup EXIT
mount_in() {  # mount_in TYPE SOURCE TARGET [OPTIONS]
  mkdir -p "$root$3"
  mountpoint -q "$root$3" && return
  mount -t "$1" ${4:+-o "$4"} "$2" "$root$3"
  mounted+=("$root$3")
}
mount_in proc proc /proc
mount_in devpts devpts /dev/pts newinstance,ptmxmode=0666
mount_in tmpfs tmpfs /dev/shm mode=1777
cp -L /etc/resolv.conf "$root/etc/resolv.conf"

# OMP_NUM_THREADS bounds nproc, which the project's own scripts take as their -j.
in_root() {
  chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive XDG_RUNTIME_DIR=/tmp/xdg CCACHE_DIR=/var/cache/ccache \
    OMP_NUM_THREADS="$jobs" "$@"
}

stage "clone"
rm -rf "$root/src/yashesap"
mkdir -p "$root/src"
git -c safe.directory="$repo" clone --quiet --no-local "$repo" "$root/src/yashesap"
echo "debian13-check: HEAD $(git -C "$root/src/yashesap" log -1 --format='%h %s')"
for f in ${OVERLAY:-}; do
  cp "$repo/$f" "$root/src/yashesap/$f"
  echo "debian13-check: from the working tree: $f"
done

stage "setup-debian.sh test"
in_root bash /src/yashesap/scripts/setup-debian.sh test
# ccache is this script's own: the clone is fresh every run, the objects need not be.
in_root sh -c 'command -v ccache >/dev/null || apt-get install -y -qq --no-install-recommends ccache >/dev/null'

stage "configure and build"
in_root sh -c "g++ --version | head -n1; dpkg-query -W -f='Qt \${Version}\n' qt6-base-dev"
in_root cmake -S /src/yashesap -B /src/yashesap/build -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
in_root cmake --build /src/yashesap/build -j"$jobs"

# The later stages run even when one fails, so that one run shows every failure.
failed=()
check() {  # check NAME COMMAND...: one stage inside the chroot, in the clone
  stage "$1"
  in_root sh -c 'mkdir -p -m 0700 /tmp/xdg && cd /src/yashesap && exec "$@"' sh "${@:2}" || failed+=("$1")
}
check "ctest" env QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j"$jobs"
check "e2e.sh" bash scripts/e2e.sh
check "e2e-kayitlistesi.sh" bash scripts/e2e-kayitlistesi.sh
check "package-check.sh" bash scripts/package-check.sh
if [ "${FULL:-0}" = 1 ]; then
  check "sanitize.sh" bash scripts/sanitize.sh
  check "fuzz.sh" bash scripts/fuzz.sh
fi
stage ""
if [ ${#failed[@]} -gt 0 ]; then
  echo "debian13-check: failed on Debian 13: ${failed[*]}" >&2
  exit 1
fi
echo "debian13-check: every stage passed on Debian 13"
