// SPDX-License-Identifier: GPL-3.0-or-later
// The program's start-up as the program entry does it (application object, Qt's
// Turkish texts, the system's clock and date settings, TF1 shown), able to quit after
// the first paint or after idling a while for the start-up and idle benchmarks.
#include <QLocale>

#include "bench/startup_probe.h"
#include "ui/Unit1.h"
#include "ui/application.h"
#include "ui/qt_dates.h"

int main(int argc, char* argv[]) {
  const auto mode = yas::bench::ParseStartupMode(argc, argv);
  if (!mode) return 2;
  yas::Application app(argc, argv);
  yas::InstallQtTranslations(app);
  const yas::QtClock clock;
  yas::TF1 window(clock, yas::DateSettingsFrom(QLocale::system()));
  yas::F1 = &window;
  yas::bench::QuitAfterFirstPaint(window, *mode);
  window.show();
  return app.exec();
}
