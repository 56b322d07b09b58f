#!/usr/bin/env bash
# Builds the Debian package, installs it with apt as a user would, validates the installed
# desktop entry and AppStream metainfo, runs the end-to-end suite against the installed
# program (Turkish settings), and removes the package again.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
rm -f build/yashesap_*.deb
(cd build && cpack -G DEB >/dev/null)
deb=$(ls build/yashesap_*.deb)
echo "package-check: $deb"
dpkg-deb --field "$deb" Depends Recommends

export DEBIAN_FRONTEND=noninteractive
apt-get install -y -qq "./$deb" >/dev/null
trap 'apt-get remove -y -qq yashesap >/dev/null || true' EXIT

desktop-file-validate /usr/share/applications/org.example.YasHesap.desktop
appstreamcli validate --no-net /usr/share/metainfo/org.example.YasHesap.metainfo.xml
test -f /usr/share/icons/hicolor/scalable/apps/org.example.YasHesap.svg
PROGRAM=/usr/bin/YasHesap bash scripts/e2e.sh tr_TR
echo "package-check: the installed program passed"
