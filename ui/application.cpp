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

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& failure) {
    ShowMessageBox(nullptr, QString::fromUtf8(failure.what()), QMessageBox::Critical);
  } catch (...) {
    ShowMessageBox(nullptr, u"Beklenmeyen bir hata oluştu."_s, QMessageBox::Critical);
  }
  return false;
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
