// Helpers for driving the real window: message boxes answered as they open.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <functional>
#include <vector>

namespace yas {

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
