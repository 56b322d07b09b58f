#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package and checks it without touching the system: lintian (no errors,
# no warnings), the package unpacked into a throwaway folder, its desktop entry and
# AppStream metainfo validated there, and the unpacked programs driven: the end-to-end
# suites against YasHesap (Turkish settings) and KayitListesi, and yasliste finding its
# rule files from wherever it lies.
set -euo pipefail
cd "$(dirname "$0")/.."
SETUP=test bash scripts/build.sh
rm -f build/yashesap_*.deb
(cd build && cpack -G DEB >/dev/null)
deb=$(ls build/yashesap_*.deb)
echo "package-check: $deb"
dpkg-deb --field "$deb" Depends Recommends

# lintian prints E: and W: lines for errors and warnings; there must be none.
lintian_out=$(lintian --info --tag-display-limit 0 "$deb" 2>&1 || true)
echo "$lintian_out" | grep -E '^(E|W): ' && { echo "package-check: lintian found the above" >&2; exit 1; }
echo "package-check: lintian: no errors, no warnings"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
for app in YasHesap KayitListesi; do
  desktop-file-validate "$root/usr/share/applications/org.example.$app.desktop"
  appstreamcli validate --no-net "$root/usr/share/metainfo/org.example.$app.metainfo.xml"
done
for f in usr/share/icons/hicolor/scalable/apps/org.example.YasHesap.svg \
         usr/share/icons/hicolor/scalable/apps/org.example.KayitListesi.svg \
         usr/bin/KayitListesi usr/share/man/man1/KayitListesi.1.gz \
         usr/share/yasliste/rules/2019.json usr/share/yasliste/rules/2013.json \
         usr/share/man/man1/yasliste.1.gz usr/share/man/man1/YasHesap.1.gz \
         usr/share/doc/yashesap/copyright usr/share/doc/yashesap/changelog.gz; do
  test -f "$root/$f" || { echo "package-check: $f is missing from the package" >&2; exit 1; }
done

"$root/usr/bin/yasliste" --ranges --year 2025 | grep -q '^ILKOKUL;69;71;01.10.2019;31.12.2019;' \
  || { echo "package-check: the unpacked yasliste did not give the 2025 ranges" >&2; exit 1; }
PROGRAM="$root/usr/bin/YasHesap" bash scripts/e2e.sh tr_TR
PROGRAM="$root/usr/bin/KayitListesi" bash scripts/e2e-kayitlistesi.sh
echo "package-check: the unpacked programs passed"
