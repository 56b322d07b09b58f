// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the class-list window's tests offscreen under one application object with Qt's
// Turkish texts, and checks at the end that no window is left open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdio>
#include <optional>

#include "ui/application.h"

int main(int argc, char** argv) {
  // Test discovery runs this too, without a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  std::optional<QTemporaryDir> runtimeDir;  // created with mode 0700, as Qt wants it
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
    runtimeDir.emplace();
    qputenv("XDG_RUNTIME_DIR", runtimeDir->path().toLocal8Bit());
  }
  yas::Application app(argc, argv);
  yas::InstallQtTranslations(app);
  testing::InitGoogleTest(&argc, argv);
  int result = RUN_ALL_TESTS();
  for (const QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->isVisible()) {
      std::fprintf(stderr, "listwindow_test: window '%s' is still open\n", qPrintable(widget->objectName()));
      result = 1;
    }
  }
  return result;
}
