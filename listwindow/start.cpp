// SPDX-License-Identifier: GPL-3.0-or-later
#include "listwindow/start.h"

#include <QApplication>
#include <QDate>
#include <QMessageBox>

#include "classlist/list_files.h"
#include "listwindow/list_window.h"

namespace yas::listwindow {

// Reads the rules before any window exists, because ListWindow takes them over in its constructor,
// then hands control to the event loop and returns its exit code. Unreadable rules end the run
// with 2 after a message box without a parent. A QApplication must already exist.
int Run(const QStringList& arguments) {
  QGuiApplication::setDesktopFileName(QStringLiteral("org.example.KayitListesi"));
  auto loaded = classlist::LoadRuleFolder(classlist::InstalledRulesFolder());
  if (auto* why = std::get_if<std::string>(&loaded)) {
    QMessageBox::critical(nullptr, QStringLiteral("Kayıt Listesi"),
                          QStringLiteral("Kayıt kuralları okunamadı; program kurulumu eksik ya da bozuk.\n\n%1")
                              .arg(QString::fromStdString(*why)));
    return 2;
  }
  // Never empty: a folder without rule files is the error above.
  auto& rules = std::get<std::vector<enrolment::RuleSet>>(loaded);
  const QDate today = QDate::currentDate();
  const std::chrono::year_month_day day{std::chrono::year{today.year()},
                                        std::chrono::month{static_cast<unsigned>(today.month())},
                                        std::chrono::day{static_cast<unsigned>(today.day())}};
  ListWindow window(std::move(rules), day);
  window.show();
  // The first argument is the program's own name, so a list is opened only from the second;
  // further ones are ignored.
  if (arguments.size() > 1) window.OpenFile(arguments.at(1));
  return QApplication::exec();
}

}  // namespace yas::listwindow
