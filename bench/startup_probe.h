// SPDX-License-Identifier: GPL-3.0-or-later
// What the start-up benchmarks share: their command line, quitting right after the
// window's first paint, and idling for a while with the window's timers running.
#pragma once

#include <optional>

class QWidget;

namespace yas::bench {

struct StartupMode {
  // Quit as soon as the window has been painted once.
  bool firstPaint = false;
  // Otherwise: run this long after the first paint and a second of settling, then quit.
  int idleSeconds = 0;
};

// "--first-paint" or "--idle SECONDS"; prints the usage and gives nothing otherwise.
std::optional<StartupMode> ParseStartupMode(int argc, char** argv);

// Watches `window` for its first paint and then quits the application's event loop:
// at once, or after one second of settling and then the idle time. Idling, it writes
// to standard error the CPU time (user and system, all threads) that the process used
// in the settling second ("settle-cpu-seconds: X": the timers' first ticks, which lay
// out their first texts, and whatever else follows the first paint once) and in the
// idle time after it ("idle-cpu-seconds: X").
void QuitAfterFirstPaint(QWidget& window, const StartupMode& mode);

}  // namespace yas::bench
