// SPDX-License-Identifier: GPL-3.0-or-later
// The class-list window opening a list offscreen: quits once the table has painted its
// first rows (--first-rows) or once the whole list is read (--whole), for
// scripts/list-window-bench.sh. Usage: listwindow_open MODE LIST
#include <QApplication>
#include <QTableView>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "classlist/list_files.h"
#include "listwindow/list_model.h"
#include "listwindow/list_window.h"

int main(int argc, char* argv[]) {
  if (argc != 3 || (std::strcmp(argv[1], "--first-rows") != 0 && std::strcmp(argv[1], "--whole") != 0)) {
    std::fprintf(stderr, "usage: listwindow_open --first-rows|--whole LIST\n");
    return 2;
  }
  const bool whole = std::strcmp(argv[1], "--whole") == 0;
  QApplication app(argc, argv);
  auto rules = yas::classlist::LoadRuleFolder(yas::classlist::InstalledRulesFolder());
  if (!std::holds_alternative<std::vector<yas::enrolment::RuleSet>>(rules)) return 2;
  using namespace std::chrono;
  yas::listwindow::ListWindow window(std::get<std::vector<yas::enrolment::RuleSet>>(std::move(rules)),
                                     2025y / March / 5);
  window.show();
  window.OpenFile(QString::fromLocal8Bit(argv[2]));
  auto* table = window.findChild<QTableView*>(QStringLiteral("table"));
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    const auto* model = window.model();
    const bool ready = whole ? model != nullptr && !window.loading() : model != nullptr && model->rowCount() > 0;
    if (!ready) return;
    table->viewport()->repaint();  // the rows on screen, painted before the clock stops
    std::fprintf(stderr, "rows: %d\n", model->rowCount());
    QApplication::quit();
  });
  poll.start(1);
  return QApplication::exec();
}
