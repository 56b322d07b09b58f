// SPDX-License-Identifier: GPL-3.0-or-later
// The application object, the program's name, and its message boxes.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <exception>
#include <functional>
#include <string_view>
#include <utility>

namespace yas {

// Chooses the platform the window opens on, before the application object exists. A
// platform the user names in QT_QPA_PLATFORM stands. On a Wayland session that also
// offers X11 (DISPLAY set, as XWayland does), X11 comes first, Wayland second: only X11
// lets a program place its windows and shape the start-up signature. With no display
// at all it writes one line to standard error and returns false; and should the chosen
// platform still fail to open, the program ends with one line and exit status 1 rather
// than Qt's abort. Application's constructor ends that watch. Each line starts with
// `program` (UTF-8), the name its users know the program by; it must outlive the watch.
bool ChooseDisplay(const char* program);

// Catches a failure that escapes event handling anywhere else, shows it in the error
// box and carries on with the next event: the last resort behind RunHandler.
class Application final : public QApplication {
 public:
  Application(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// Shows a failure in the error box: the message of a std::exception, or "Beklenmeyen
// bir hata oluştu." for anything else, with the stop icon; returns when it is dismissed.
void ShowFailure(const std::exception_ptr& failure);

// Test seam: called with a handler's name as RunHandler starts it; a test makes that
// handler fail by throwing from it. The program sets none.
void SetHandlerProbe(std::function<void(std::string_view handler)> probe);
void ProbeHandler(std::string_view handler);

// Runs the window's event handler `name`. A failure that escapes it is shown in the
// error box and the program goes on with the next event. Qt's libraries are built
// without exception support, so a failure must not unwind through them: it would skip
// their clean-ups, leaking the event being delivered and leaving their state half
// changed. Every handler is therefore entered through this.
template <class Handler>
void RunHandler(std::string_view name, Handler&& handler) {
  std::exception_ptr failure;
  try {
    ProbeHandler(name);
    std::forward<Handler>(handler)();
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) ShowFailure(failure);
}

// Loads Qt's own Turkish texts ("Tamam" for OK). False when they are not installed;
// Qt's built-in texts stay then.
bool InstallQtTranslations(QCoreApplication& app);

// The file name of an executable without folder and extension, every character after
// the first in lower case: "/usr/bin/YasHesap" gives "Yashesap".
QString ProgramTitleFor(const QString& executablePath);
// The title of every message box: the running executable's ProgramTitleFor.
QString ProgramTitle();

// The top-left corner for a window of `size` on a screen's `available` area: centred
// where it fits, at the area's top-left corner where it does not, so that the window's
// start (its title, the option box) is on the screen.
QPoint PlaceOnScreen(QSize size, const QRect& available);

// Shows a modal box centred on the screen with the program's title, the text (a carriage
// return, alone or before a line feed, breaks the line) and an OK button; returns when
// it is dismissed. Timers keep firing meanwhile.
void ShowMessageBox(QWidget* parent, const QString& text,
                    QMessageBox::Icon icon = QMessageBox::NoIcon);

// "\r\n" and a lone "\r" become "\n": how Qt's labels break a line.
QString WithLineBreaks(QString text);

}  // namespace yas
