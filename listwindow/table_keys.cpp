// SPDX-License-Identifier: GPL-3.0-or-later
#include "listwindow/table_keys.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QTableView>

namespace yas::listwindow {

namespace {

// The menu of the current row at `at` (the viewport's coordinates): a right click makes
// its row current first, the keyboard keeps the row it is on.
void ShowMenu(QTableView* table, const QPoint& at) {
  const QString code = table->currentIndex().data(Qt::UserRole).toString();
  if (code.isEmpty()) return;
  QMenu menu(table);
  menu.setObjectName(QStringLiteral("tableMenu"));
  QAction* copy = menu.addAction(QStringLiteral("Durum &kodunu kopyala: %1").arg(code));
  copy->setObjectName(QStringLiteral("copyStatusCode"));
  QObject::connect(copy, &QAction::triggered, [code] { QGuiApplication::clipboard()->setText(code); });
  menu.exec(table->viewport()->mapToGlobal(at));
}

}  // namespace

void SetUpTableKeys(QTableView* table) {
  // A table view moves between cells on Tab by default, which keeps the focus in a long list.
  table->setTabKeyNavigation(false);
  table->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(table, &QWidget::customContextMenuRequested, table,
                   [table](const QPoint& at) { ShowMenu(table, at); });
  // Qt's X11 platform opens context menus on the Menu key alone; Shift+F10 is the other
  // key for them in desktops and screen readers' guides.
  auto* menuKey = new QAction(table);
  menuKey->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10));
  menuKey->setShortcutContext(Qt::WidgetShortcut);
  table->addAction(menuKey);
  QObject::connect(menuKey, &QAction::triggered, table,
                   [table] { ShowMenu(table, table->visualRect(table->currentIndex()).center()); });
}

}  // namespace yas::listwindow
