// SPDX-License-Identifier: GPL-3.0-or-later
// Announcements to screen readers that leave the focus where it is, for both windows:
// the Announcer, and the window it speaks for seen as a frame that lists it.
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

// Gives Qt the accessible faces of an Announcer (a notification) and of the window one
// is made for (a frame with the announcer among its children). Installed once; later
// calls do nothing. The window makes its announcer before it first asks for these faces.
void InstallAnnouncerFaces();

}  // namespace yas
