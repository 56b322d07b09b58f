#include "ui/application.h"

#include <QFileInfo>
#include <QLibraryInfo>
#include <QScreen>
#include <QTranslator>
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
    QRect frame = frameGeometry();
    frame.moveCenter(screen()->availableGeometry().center());
    move(frame.topLeft());
  }
};

std::function<void(std::string_view)>& HandlerProbe() {
  static std::function<void(std::string_view)> probe;
  return probe;
}

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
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
    std::rethrow_exception(failure);
  } catch (const std::exception& known) {
    text = QString::fromUtf8(known.what());
  } catch (...) {  // anything else keeps the text above
  }
  ShowMessageBox(nullptr, text, QMessageBox::Critical);
}

void SetHandlerProbe(std::function<void(std::string_view)> probe) {
  HandlerProbe() = std::move(probe);
}

void ProbeHandler(std::string_view handler) {
  if (const auto& probe = HandlerProbe()) probe(handler);
}

bool InstallQtTranslations(QCoreApplication& app) {
  auto* translator = new QTranslator(&app);
  if (!translator->load(u"qtbase_tr"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}

QString ProgramTitleFor(const QString& executablePath) {
  const QString name = QFileInfo(executablePath).completeBaseName();
  return name.left(1) + name.mid(1).toLower();
}

QString ProgramTitle() { return ProgramTitleFor(QCoreApplication::applicationFilePath()); }

void ShowMessageBox(QWidget* parent, const QString& text, QMessageBox::Icon icon) {
  CentredMessageBox box(icon, ProgramTitle(), WithLineBreaks(text), QMessageBox::Ok, parent);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

QString WithLineBreaks(QString text) {
  return text.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
}

}  // namespace yas
