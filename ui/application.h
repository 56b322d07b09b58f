// The application object, the program's name, and its message boxes.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QString>

namespace yas {

// Catches a failure that escapes an event handler, shows it in the error box and
// carries on with the next event.
class Application final : public QApplication {
 public:
  Application(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// Loads Qt's own Turkish texts ("Tamam" for OK). False when they are not installed;
// Qt's built-in texts stay then.
bool InstallQtTranslations(QCoreApplication& app);

// The file name of an executable without folder and extension, every character after
// the first in lower case: "/usr/bin/YasHesap" gives "Yashesap".
QString ProgramTitleFor(const QString& executablePath);
// The title of every message box: the running executable's ProgramTitleFor.
QString ProgramTitle();

// Shows a modal box centred on the screen with the program's title, the text (a carriage
// return, alone or before a line feed, breaks the line) and an OK button; returns when
// it is dismissed. Timers keep firing meanwhile.
void ShowMessageBox(QWidget* parent, const QString& text,
                    QMessageBox::Icon icon = QMessageBox::NoIcon);

// "\r\n" and a lone "\r" become "\n": how Qt's labels break a line.
QString WithLineBreaks(QString text);

}  // namespace yas
