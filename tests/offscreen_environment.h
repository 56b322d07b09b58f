// SPDX-License-Identifier: GPL-3.0-or-later
// The setting every Qt test program's main() makes before its application object.
#pragma once

#include <QTemporaryDir>
#include <optional>

namespace yas {

// Test discovery runs the test programs too, without a display: they draw offscreen unless
// a platform is chosen, in a runtime folder of their own unless one is set. Lives until
// the application object is gone.
class OffscreenTestEnvironment {
 public:
  OffscreenTestEnvironment() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
      runtimeDir_.emplace();  // created with mode 0700, as Qt wants it
      qputenv("XDG_RUNTIME_DIR", runtimeDir_->path().toLocal8Bit());
    }
  }

 private:
  std::optional<QTemporaryDir> runtimeDir_;
};

}  // namespace yas
