// Helpers for driving the real window: a fixture that opens it with a pinned clock and
// Turkish date settings, and message boxes answered as they open.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "ui/Unit1.h"
#include "ui/qt_dates.h"

namespace yas {

inline DateSettings Turkish() {
  return DateSettingsFrom(QLocale(QLocale::Turkish, QLocale::Turkey));
}

// Opens the real window; at the end checks that it and every other window are closed.
class WindowTest : public testing::Test {
 protected:
  FixedClock clock{std::chrono::year_month_day{std::chrono::year{2024}, std::chrono::March,
                                               std::chrono::day{5}}};
  std::unique_ptr<TF1> window;

  void Open(const DateSettings& settings = Turkish()) {
    window = std::make_unique<TF1>(clock, settings);
  }
  void OpenAndShow(const DateSettings& settings = Turkish()) {
    Open(settings);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
  void TearDown() override {
    window.reset();
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
      EXPECT_FALSE(widget->isVisible()) << "left open: " << widget->objectName().toStdString();
    }
  }
};

struct SeenBox {
  QString title;
  QString text;
  QMessageBox::Icon icon;
  QStringList buttons;
  QPoint centre;        // of the box's frame
  QPoint screenCentre;  // of the screen's available area
};

// Runs `action`, answering with its OK button every message box that opens meanwhile,
// and returns the boxes seen in order. A box is answered once `ready` says so (asked at
// every turn of the box's event loop, up to a few hundred times), or at once without it.
inline std::vector<SeenBox> AnswerBoxes(const std::function<void()>& action,
                                        const std::function<bool()>& ready = {}) {
  std::vector<SeenBox> seen;
  int waited = 0;
  QTimer answerer;
  answerer.setInterval(10);
  QObject::connect(&answerer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    if (ready && !ready() && ++waited < 500) return;
    waited = 0;
    QStringList buttons;
    for (const QAbstractButton* button : box->buttons()) buttons << button->text().remove(u'&');
    seen.push_back({box->windowTitle(), box->text(), box->icon(), buttons,
                    box->frameGeometry().center(), box->screen()->availableGeometry().center()});
    box->button(QMessageBox::Ok)->click();
  });
  answerer.start();
  action();
  return seen;
}

}  // namespace yas
