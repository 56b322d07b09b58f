// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/application.h"

#include <QFileInfo>
#include <QLibraryInfo>
#include <QScreen>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>
#include <exception>

using namespace Qt::StringLiterals;

namespace yas {
namespace {

// A message box that puts itself in the middle of its screen once it knows its size.
class CentredMessageBox final : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    // Runs after the base class has handled the event, and measures with the window frame
    // included.
    move(PlaceOnScreen(frameGeometry().size(), screen()->availableGeometry()));
  }
};

std::function<void(std::string_view)>& HandlerProbe() {
  static std::function<void(std::string_view)> probe;
  return probe;
}

constexpr const char* kNoDisplay =
    ": ekran bulunamadı; pencere açılamıyor (DISPLAY veya WAYLAND_DISPLAY tanımlı değil)\n";

// Watches the platform's start: Qt ends a program whose platform fails to open with an
// abort; this ends it with one line and exit status 1.
QtMessageHandler previousHandler = nullptr;
// True from ChooseDisplay until Application's constructor, so that an Application made without
// ChooseDisplay leaves the message handler alone.
bool watchingStart = false;
const char* startingProgram = "";

void PlatformStartHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type != QtFatalMsg) {
    if (previousHandler != nullptr) previousHandler(type, context, text);
    return;
  }
  std::fprintf(stderr, "%s: pencere açılamadı: %s\n", startingProgram,
               qPrintable(text.section(u'\n', 0, 0)));
  // _Exit flushes no streams and runs no destructors, so the line is pushed out first. Returning
  // instead would let Qt go on to its abort.
  std::fflush(stderr);
  std::_Exit(1);
}

// A variable set to an empty string counts as not set.
bool Set(const char* name) { return !qEnvironmentVariableIsEmpty(name); }

}  // namespace

bool ChooseDisplay(const char* program) {
  if (!Set("QT_QPA_PLATFORM")) {
    // With only one of the two set, neither branch applies and the choice is left to Qt.
    if (Set("WAYLAND_DISPLAY") && Set("DISPLAY")) {
      qputenv("QT_QPA_PLATFORM", "xcb;wayland");
    } else if (!Set("WAYLAND_DISPLAY") && !Set("DISPLAY")) {
      std::fputs(program, stderr);
      std::fputs(kNoDisplay, stderr);
      return false;
    }
  }
  // Set before the handler is installed, since the handler prints it.
  startingProgram = program;
  previousHandler = qInstallMessageHandler(&PlatformStartHandler);
  watchingStart = true;
  return true;
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
  // The platform is open: failures from here on are Qt's to report as it does.
  if (watchingStart) {
    qInstallMessageHandler(previousHandler);
    watchingStart = false;
  }
}

bool Application::notify(QObject* receiver, QEvent* event) {
  // Carried out of the catch block, so that the box's own event loop runs after the handling of
  // the exception has ended.
  std::exception_ptr failure;
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    failure = std::current_exception();
  }
  ShowFailure(failure);
  return false;
}

void ShowFailure(const std::exception_ptr& failure) {
  QString text = u"Beklenmeyen bir hata oluştu."_s;
  try {
    // Rethrown to sort it by type. `failure` must not be null; both callers get here only after
    // catching something.
    std::rethrow_exception(failure);
  } catch (const std::exception& known) {
    text = QString::fromUtf8(known.what());
  } catch (...) {  // anything else keeps the text above
  }
  ShowMessageBox(nullptr, text, QMessageBox::Critical);
}

QPoint PlaceOnScreen(QSize size, const QRect& available) {
  // One side too large is enough to use the corner, and an exact fit still counts as fitting. A
  // 400x200 window on a 1920x1000 area starting at (0, 40) goes to (760, 440).
  if (size.width() > available.width() || size.height() > available.height()) {
    return available.topLeft();
  }
  return available.topLeft() + QPoint((available.width() - size.width()) / 2,
                                      (available.height() - size.height()) / 2);
}

void SetHandlerProbe(std::function<void(std::string_view)> probe) {
  HandlerProbe() = std::move(probe);
}

void ProbeHandler(std::string_view handler) {
  // An empty probe does nothing. What a probe throws passes through here to RunHandler's catch.
  if (const auto& probe = HandlerProbe()) probe(handler);
}

bool InstallQtTranslations(QCoreApplication& app) {
  // The application owns the translator, because installing it does not take ownership and it must
  // live as long as its texts are used.
  auto* translator = new QTranslator(&app);
  if (!translator->load(u"qtbase_tr"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}

QString ProgramTitleFor(const QString& executablePath) {
  // Only the last extension is dropped: "Yas.Hesap.exe" gives "Yas.hesap".
  const QString name = QFileInfo(executablePath).completeBaseName();
  return name.left(1) + name.mid(1).toLower();
}

QString ProgramTitle() { return ProgramTitleFor(QCoreApplication::applicationFilePath()); }

void ShowMessageBox(QWidget* parent, const QString& text, QMessageBox::Icon icon) {
  CentredMessageBox box(icon, ProgramTitle(), WithLineBreaks(text), QMessageBox::Ok, parent);
  // Keeps Qt from guessing at rich text, so a failure's message with angle brackets shows as
  // written.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

QString WithLineBreaks(QString text) {
  // Pairs go first; otherwise "a\r\nb" would end up with two line breaks.
  return text.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
}

}  // namespace yas
