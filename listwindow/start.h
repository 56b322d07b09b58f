// SPDX-License-Identifier: GPL-3.0-or-later
// The program's start: the installed rule sets read, the window shown, and the list named
// on the command line opened.
#pragma once

#include <QStringList>

namespace yas::listwindow {

// Runs the window until it is closed; `arguments` as QCoreApplication gives them.
int Run(const QStringList& arguments);

}  // namespace yas::listwindow
