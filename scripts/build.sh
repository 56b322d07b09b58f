#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, then configures and builds the project in build/. SETUP picks
# the packages (run, the default, or test); the tests are built when GoogleTest is there.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh "${SETUP:-run}"
tests=OFF
if dpkg-query -W -f='${Status}' libgtest-dev 2>/dev/null | grep -q 'install ok installed'; then
  tests=ON
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" -DYAS_BUILD_TESTS="$tests" >/dev/null
cmake --build build -j"$(nproc)"
