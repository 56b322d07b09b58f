// SPDX-License-Identifier: GPL-3.0-or-later
// The class-list table for those who work it from the keyboard.
#pragma once

class QTableView;

namespace yas::listwindow {

// Tab and Shift+Tab leave `table` for the controls around it (the arrow keys move between
// its cells), and its context menu (Shift+F10, the Menu key, the right button) says the
// current row's status code, the model's Qt::UserRole, and copies it.
void SetUpTableKeys(QTableView* table);

}  // namespace yas::listwindow
