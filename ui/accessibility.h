// SPDX-License-Identifier: GPL-3.0-or-later
// What screen readers see of the window: its role as a frame, the status bar's role,
// the calendar choice as one group, a date picker that refuses what is not a date, and
// announcements of new results that leave the focus where it is.
#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace yas {

// Speaks a text to screen readers without moving the focus. The window's accessible
// face lists it as a notification; each announcement shows it anew, which is when
// screen readers read a notification's text.
class Announcer final : public QObject {
 public:
  explicit Announcer(QWidget* window);

  QWidget* Window() const;
  const QString& Text() const { return text_; }
  void Announce(const QString& text);

 private:
  QString text_;
};

// Gives Qt the accessible faces of the window's own classes: the window an Announcer is
// made for (a frame with the announcer among its children), StatusBar (a status bar),
// the calendar group (a grouping) and DatePicker (a spin box whose text is entered
// through EnterText). Installed once; later calls do nothing. The window makes its
// announcer before it first asks for these faces.
void InstallAccessibleFaces();

}  // namespace yas
