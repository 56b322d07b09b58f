// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers for driving the real window: a fixture that opens it with a pinned clock and
// Turkish date settings and fails a test on a message box it did not expect, and message
// boxes answered as they open.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "ui/Unit1.h"
#include "ui/qt_dates.h"

namespace yas {

// The tests' result, failed when a test left a window open.
inline int FailOnOpenWindows(const char* program, int result) {
  for (const QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->isVisible()) {
      std::fprintf(stderr, "%s: window '%s' is still open\n", program,
                   qPrintable(widget->objectName()));
      result = 1;
    }
  }
  return result;
}

inline DateSettings Turkish() {
  return DateSettingsFrom(QLocale(QLocale::Turkish, QLocale::Turkey));
}

// How many callers are answering message boxes just now (AnswerBoxes, ExpectedBoxes).
inline int& BoxesAnswered() {
  static int answering = 0;
  return answering;
}

// While one lives, the test answers the message boxes that open itself.
class ExpectedBoxes {
 public:
  ExpectedBoxes() { ++BoxesAnswered(); }
  ~ExpectedBoxes() { --BoxesAnswered(); }
  ExpectedBoxes(const ExpectedBoxes&) = delete;
  ExpectedBoxes& operator=(const ExpectedBoxes&) = delete;
};

// Opens the real window; at the end checks that it and every other window are closed.
// A message box that opens while nothing answers boxes fails the test at once, naming its
// text, and is closed, so that the test goes on to its end instead of waiting for a click
// that never comes.
class WindowTest : public testing::Test {
 protected:
  FixedClock clock{std::chrono::year_month_day{std::chrono::year{2024}, std::chrono::March,
                                               std::chrono::day{5}}};
  std::unique_ptr<TF1> window;

  void SetUp() override {
    unexpectedBoxes_.setInterval(10);
    QObject::connect(&unexpectedBoxes_, &QTimer::timeout, [] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr || !box->isVisible() || BoxesAnswered() > 0) return;
      ADD_FAILURE() << "a message box the test did not expect: \"" << box->text().toStdString()
                    << "\"";
      if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
        ok->click();
      } else {
        box->reject();
      }
    });
    unexpectedBoxes_.start();
  }

  void Open(const DateSettings& settings = Turkish()) {
    window = std::make_unique<TF1>(clock, settings);
  }
  void OpenAndShow(const DateSettings& settings = Turkish()) {
    Open(settings);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
  void TearDown() override {
    unexpectedBoxes_.stop();
    window.reset();
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
      EXPECT_FALSE(widget->isVisible()) << "left open: " << widget->objectName().toStdString();
    }
  }

 private:
  QTimer unexpectedBoxes_;
};

struct SeenBox {
  QString title;
  QString text;
  QMessageBox::Icon icon;
  QStringList buttons;
  QRect frame;      // the box's, on the screen
  QRect available;  // the screen's available area
};

// Whether `frame` lies within `available` with margins equal to a pixel on either side.
inline bool CentredIn(const QRect& frame, const QRect& available) {
  const int left = frame.left() - available.left(), right = available.right() - frame.right();
  const int top = frame.top() - available.top(), bottom = available.bottom() - frame.bottom();
  return left >= 0 && top >= 0 && std::abs(left - right) <= 1 && std::abs(top - bottom) <= 1;
}

// Runs `action`, answering with its OK button every message box that opens meanwhile,
// and returns the boxes seen in order. A box is answered once `ready` says so (asked at
// every turn of the box's event loop, up to a few hundred times), or at once without it.
inline std::vector<SeenBox> AnswerBoxes(const std::function<void()>& action,
                                        const std::function<bool()>& ready = {}) {
  const ExpectedBoxes answering;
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
                    box->frameGeometry(), box->screen()->availableGeometry()});
    box->button(QMessageBox::Ok)->click();
  });
  answerer.start();
  action();
  return seen;
}

}  // namespace yas
