// SPDX-License-Identifier: GPL-3.0-or-later
// The program entry: the application, the window F1 and the message loop.
#include <QLocale>

#include "ui/Unit1.h"
#include "ui/application.h"
#include "ui/qt_dates.h"

int main(int argc, char* argv[]) {
  if (!yas::ChooseDisplay("YasHesap")) return 1;
  yas::Application app(argc, argv);
  yas::InstallQtTranslations(app);
  const yas::QtClock clock;
  yas::TF1 window(clock, yas::DateSettingsFrom(QLocale::system()));
  yas::F1 = &window;
  window.show();
  return app.exec();
}
