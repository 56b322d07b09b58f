#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/
# and runs the whole test suite there; then the engine and the list window under
# ThreadSanitizer in build-tsan/. Any finding fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh test
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DYAS_SANITIZE=ON >/dev/null
cmake --build build-asan -j"$(nproc)"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Qt and fontconfig keep some caches until exit on purpose; the suppressions name them.
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
ctest --test-dir build-asan --output-on-failure -j"$(nproc)"

# The list window's loader thread and the engine under ThreadSanitizer: their own tests.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DYAS_SANITIZE_THREAD=ON >/dev/null
cmake --build build-tsan -j"$(nproc)" --target classlist_test listwindow_test
export TSAN_OPTIONS="halt_on_error=1:die_after_fork=0:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan.supp"
build-tsan/tests/classlist_test --gtest_brief=1
# The window's tests that load, cancel and export lists (printing runs Qt's own threads,
# whose races the suppressions cannot tell from the program's).
XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}" QT_QPA_PLATFORM=offscreen build-tsan/tests/listwindow_test --gtest_brief=1 \
  --gtest_filter='ListPipeline.*:ListWindowTest.*Open*:ListWindowTest.ALong*:ListWindowTest.Cancelling*:ListWindowTest.BadFiles*:ListWindowTest.ReadsAReport*:ListWindowTest.AsksWhere*:ListWindowTest.Exports*'

