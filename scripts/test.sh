#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, and runs every test: the unit and window tests (ctest),
# the end-to-end suite in eight regional settings, Kayıt Listesi driven through its
# accessibility interface and reading a million rows, the Debian package installed and driven,
# the whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer, and a
# bounded fuzz run (FUZZ_SECONDS, 90 by default, shared by the targets).
set -euo pipefail
cd "$(dirname "$0")/.."
SETUP=test bash scripts/build.sh
ctest --test-dir build --output-on-failure -j"$(nproc)"
bash scripts/e2e.sh
bash scripts/e2e-kayitlistesi.sh
bash scripts/e2e-long-load.sh
bash scripts/package-check.sh
bash scripts/sanitize.sh
bash scripts/fuzz.sh
echo "test.sh: every test passed"
