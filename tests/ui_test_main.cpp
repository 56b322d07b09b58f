// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the window's tests offscreen under one application object, with Turkish regional
// settings and Qt's Turkish texts, and checks at the end that no window is left open.
#include <gtest/gtest.h>

#include <QLocale>
#include <cstdio>

#include "tests/offscreen_environment.h"
#include "tests/window_test_support.h"
#include "ui/application.h"

int main(int argc, char** argv) {
  const yas::OffscreenTestEnvironment environment;
  yas::Application app(argc, argv);
  QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
  const bool turkish = yas::InstallQtTranslations(app);
  testing::InitGoogleTest(&argc, argv);
  if (!turkish) std::fprintf(stderr, "ui_test: Qt's Turkish translations are not installed\n");
  return yas::FailOnOpenWindows("ui_test", RUN_ALL_TESTS());
}
