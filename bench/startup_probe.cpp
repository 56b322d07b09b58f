// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/startup_probe.h"

#include <sys/resource.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace yas::bench {
namespace {

// Whole seconds plus microseconds over a million, so 1 s and 250000 µs give 1.25; user and system
// time are added. The total runs from process start, so callers subtract two readings.
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Sees the window's first paint event; the paint itself goes on as usual.
class FirstPaintWatch final : public QObject {
 public:
  // The window becomes the QObject parent and deletes this watch with itself.
  FirstPaintWatch(QWidget& window, StartupMode mode) : QObject(&window), mode_{mode} {
    window.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint) return false;
    // Removed at the first paint, so that later repaints cannot start a second set of timers.
    watched->removeEventFilter(this);
    // A zero timer fires once this paint, its children's and the flush to the screen
    // are done.
    if (mode_.firstPaint) {
      QTimer::singleShot(0, qApp, &QCoreApplication::quit);
      return false;
    }
    // Read before the window handles the event, so the first paint's own cost counts towards
    // settling.
    const double atFirstPaint = CpuSeconds();
    const int idleMilliseconds = mode_.idleSeconds * 1000;
    // Captured by value: eventFilter has returned long before the timer fires.
    QTimer::singleShot(1000, qApp, [atFirstPaint, idleMilliseconds] {
      const double settled = CpuSeconds();
      std::fprintf(stderr, "settle-cpu-seconds: %.6f\n", settled - atFirstPaint);
      QTimer::singleShot(idleMilliseconds, qApp, [settled] {
        std::fprintf(stderr, "idle-cpu-seconds: %.6f\n", CpuSeconds() - settled);
        QCoreApplication::quit();
      });
    });
    return false;
  }

 private:
  StartupMode mode_;
};

}  // namespace

std::optional<StartupMode> ParseStartupMode(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--first-paint") == 0) return StartupMode{true, 0};
  if (argc == 3 && std::strcmp(argv[1], "--idle") == 0) {
    int seconds = 0;
    const char* end = argv[2] + std::strlen(argv[2]);
    const auto [rest, error] = std::from_chars(argv[2], end, seconds);
    // Requiring the number to reach the end rejects "5s"; an overflowing, zero or negative count
    // also falls through to the usage line.
    if (error == std::errc{} && rest == end && seconds > 0) return StartupMode{false, seconds};
  }
  std::fprintf(stderr, "usage: %s --first-paint | --idle SECONDS\n", argv[0]);
  return std::nullopt;
}

// Call this before the event loop delivers the window's first paint, or a later one is taken for
// it.
void QuitAfterFirstPaint(QWidget& window, const StartupMode& mode) {
  new FirstPaintWatch(window, mode);
}

}  // namespace yas::bench
