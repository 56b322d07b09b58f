// SPDX-License-Identifier: GPL-3.0-or-later
// Small pieces the class-list window's files share: its title, counts and years as the
// window writes them, how its controls are named and labelled, the size it opens at, and
// the status bar's counts.
#pragma once

#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QScreen>
#include <QSize>
#include <QString>
#include <QWidget>
#include <cstddef>
#include <string>

class QLineEdit;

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

// Room for a window manager's title bar and borders, which are not known before a window
// is first shown.
inline const QSize kFrameRoom(16, 40);

// The size a window opens at: `wanted`, or less where the screen's free area is smaller,
// as it often is with a large scale factor or large letters.
inline QSize FittedSize(QSize wanted, const QWidget& window) {
  return wanted.boundedTo(window.screen()->availableGeometry().size() - kFrameRoom);
}

// A line edit that, given the focus by Tab or by its label's letter, tells a screen reader
// of the focus before the selection of its text: QLineEdit selects first, and Orca then
// takes the field as already presented and says nothing of it.
void SelectAfterFocus(QLineEdit* edit);

// The status bar's counts. The label's text is the whole line, which screen readers read;
// where the bar is too narrow it is drawn shortened in the middle, so that its end, the
// error count, is always seen.
class SummaryLabel final : public QLabel {
 public:
  using QLabel::QLabel;

  // `kept`: the end of `text` that is never shortened away. Whether the label's narrowest
  // width changed, that is whether `kept` did.
  bool SetSummary(const QString& text, const QString& kept);
  // The line as drawn at the label's width.
  QString Shown() const;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString kept_;
};

}  // namespace yas::listwindow
