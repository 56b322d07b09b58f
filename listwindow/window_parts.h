// SPDX-License-Identifier: GPL-3.0-or-later
// Small pieces the class-list window's files share: its title, counts and years as the
// window writes them, and how its controls are named and labelled.
#pragma once

#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QString>
#include <QWidget>
#include <cstddef>
#include <string>

namespace yas::listwindow {

inline const QString kTitle = QStringLiteral("Kayıt Listesi");

inline QString SchoolYearText(int year) { return QStringLiteral("%1–%2").arg(year).arg(year + 1); }

// Thousands grouped the Turkish way: 12.345
inline QString Count(std::size_t n) {
  return QLocale(QLocale::Turkish, QLocale::Turkey).toString(static_cast<qulonglong>(n));
}

inline std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// A control with the object name the tests find it by and the name a screen reader says.
template <typename Control>
Control* Named(Control* control, const char* objectName, const QString& accessibleName) {
  control->setObjectName(QLatin1String(objectName));
  control->setAccessibleName(accessibleName);
  return control;
}

// The label before a control, whose mnemonic moves the focus to it.
inline QLabel* LabelFor(QWidget* control, const QString& text) {
  auto* label = new QLabel(text, control->parentWidget());
  label->setBuddy(control);
  return label;
}

}  // namespace yas::listwindow
