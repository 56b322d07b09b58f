// SPDX-License-Identifier: GPL-3.0-or-later
// The floor for a command-line run: a C++ program that loads the C++ library, as yasliste
// does, and exits (scripts/startup-list-bench.sh).
#include <iostream>

int main() {
  std::ios::sync_with_stdio(false);
  return 0;
}
