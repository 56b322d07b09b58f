// SPDX-License-Identifier: GPL-3.0-or-later
// The floor for the program's start-up and idle cost: a bare Qt window of the same size
// with one label that two 100 ms timers move 2 px a tick, as the program's two timers do.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include "bench/startup_probe.h"

int main(int argc, char* argv[]) {
  const auto mode = yas::bench::ParseStartupMode(argc, argv);
  if (!mode) return 2;
  QApplication app(argc, argv);
  QWidget window;
  window.setFixedSize(642, 354);
  QLabel label(QStringLiteral("Orvak Yaş Hesaplama Programı"), &window);
  label.move(280, 300);
  const auto step = [&label] {
    const int left = label.x() - 2;
    label.move(left <= -280 ? 635 : left, label.y());
  };
  QTimer first, second;
  for (QTimer* timer : {&first, &second}) {
    QObject::connect(timer, &QTimer::timeout, &label, step);
    timer->start(100);
  }
  yas::bench::QuitAfterFirstPaint(window, *mode);
  window.show();
  return QApplication::exec();
}
