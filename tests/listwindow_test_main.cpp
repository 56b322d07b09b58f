// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the class-list window's tests offscreen under one application object with Qt's
// Turkish texts, and checks at the end that no window is left open.
#include <gtest/gtest.h>

#include "tests/offscreen_environment.h"
#include "tests/window_test_support.h"
#include "ui/application.h"

int main(int argc, char** argv) {
  const yas::OffscreenTestEnvironment environment;
  yas::Application app(argc, argv);
  yas::InstallQtTranslations(app);
  testing::InitGoogleTest(&argc, argv);
  return yas::FailOnOpenWindows("listwindow_test", RUN_ALL_TESTS());
}
