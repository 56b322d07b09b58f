// SPDX-License-Identifier: GPL-3.0-or-later
// The draw's order on a projector: a full-screen window, black on white in large type,
// with the school, the list's fingerprint, the seed, and per group each place's number,
// draw number, masked name and whether it is a place or the reserve. Page Up, Page Down
// and the arrows scroll it; Esc closes it.
#pragma once

#include <QString>
#include <QWidget>

#include "kura/draw.h"

class QTextBrowser;

namespace yas::listwindow {

// "Asıl", "Kurasız", "Yedek".
QString OutcomeName(kura::Outcome outcome);

// The order as HTML, names masked. `pixels`: the body's letter height.
QString ProjectorHtml(const kura::ResolvedPlan& plan, const kura::DrawList& draw, const kura::DrawResult& result,
                      int pixels);

class KuraProjector final : public QWidget {
 public:
  // A window of its own (deleted when closed), closed with `owner`.
  KuraProjector(const kura::ResolvedPlan& plan, const kura::DrawList& draw, const kura::DrawResult& result,
                QWidget* owner);

  QTextBrowser* view() const { return view_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QTextBrowser* view_;
};

}  // namespace yas::listwindow
