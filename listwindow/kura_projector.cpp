// SPDX-License-Identifier: GPL-3.0-or-later
#include "listwindow/kura_projector.h"

#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPalette>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "listwindow/window_parts.h"

namespace yas::listwindow {

namespace {

QString Html(const std::string& text) { return QString::fromStdString(text).toHtmlEscaped(); }

// The fingerprint in groups of eight, so that a hall can read it out and compare it.
QString Grouped(const std::string& hex) {
  QStringList groups;
  for (std::size_t i = 0; i < hex.size(); i += 8) groups << QString::fromStdString(hex.substr(i, 8));
  return groups.join(u' ');
}

// To screen readers a window (a frame with its title), as Qt makes only its own window
// classes: a plain widget is a pane.
QAccessibleInterface* ProjectorFace(const QString&, QObject* object) {
  auto* projector = dynamic_cast<KuraProjector*>(object);
  return projector != nullptr ? new QAccessibleWidget(projector, QAccessible::Window) : nullptr;
}

}  // namespace

QString OutcomeName(kura::Outcome outcome) {
  switch (outcome) {
    case kura::Outcome::Placed: return QStringLiteral("Asıl");
    case kura::Outcome::NoDraw: return QStringLiteral("Kurasız");
    case kura::Outcome::Reserve: return QStringLiteral("Yedek");
  }
  return {};
}

QString ProjectorHtml(const kura::ResolvedPlan& plan, const kura::DrawList& draw, const kura::DrawResult& result,
                      int pixels) {
  QString html = QStringLiteral("<html><body style='font-size:%1px; color:#000; background:#fff'>").arg(pixels);
  // Headings as paragraphs: Qt's rich text sizes <h1> by its own steps, whatever the style.
  html += QStringLiteral("<p style='font-size:%1px; font-weight:bold'>%2</p>")
              .arg(pixels * 3 / 2)
              .arg(Html(plan.plan.school));
  html += QStringLiteral("<p>%1 Eğitim Öğretim Yılı okul öncesi kurası</p>").arg(SchoolYearText(plan.plan.schoolYear));
  html += QStringLiteral("<p>Kura listesinin parmak izi:<br><span style='font-family:monospace'>%1</span></p>")
              .arg(Grouped(result.fingerprint));
  html += QStringLiteral("<p>Kura tohumu: <b style='font-family:monospace'>%1</b></p>").arg(Html(result.seed));
  for (std::size_t g = 0; g < result.groups.size(); ++g) {
    const kura::Group& group = plan.plan.groups[g];
    html += QStringLiteral("<p style='font-size:%1px; font-weight:bold'>%2 — %3 yer</p>")
                .arg(pixels * 5 / 4)
                .arg(Html(group.name), Count(static_cast<std::size_t>(group.places)));
    const bool sections = !group.sections.empty();
    html += QStringLiteral(
                "<table width='100%' cellspacing='0' cellpadding='%1' border='1' style='border-color:#000'>"
                "<tr><th>Sıra</th><th>Kura No</th><th>Ad Soyad</th><th>Sonuç</th>%2</tr>")
                .arg(pixels / 4)
                .arg(sections ? QStringLiteral("<th>Şube</th>") : QString());
    const kura::GroupResult& r = result.groups[g];
    for (const auto* placements : {&r.placed, &r.reserve}) {
      for (const kura::Placement& p : *placements) {
        const kura::Applicant& a = draw.applicants[p.applicant];
        const QString section =
            p.section >= 0 ? Html(group.sections[static_cast<std::size_t>(p.section)].name) : QString();
        html += QStringLiteral("<tr><td align='right'>%1</td><td align='right'>%2</td><td>%3</td><td>%4</td>%5</tr>")
                    .arg(p.order)
                    .arg(a.number)
                    .arg(Html(kura::MaskName(a.name)), OutcomeName(p.outcome),
                         sections ? QStringLiteral("<td>%1</td>").arg(section) : QString());
      }
    }
    if (r.placed.empty() && r.reserve.empty()) {
      html += QStringLiteral("<tr><td colspan='5'>Bu gruba başvuran yok.</td></tr>");
    }
    html += QStringLiteral("</table>");
  }
  return html + QStringLiteral("</body></html>");
}

KuraProjector::KuraProjector(const kura::ResolvedPlan& plan, const kura::DrawList& draw, const kura::DrawResult& result,
                             QWidget* owner)
    : QWidget(owner, Qt::Window) {
  static const bool faced = (QAccessible::installFactory(&ProjectorFace), true);
  (void)faced;
  setObjectName(QStringLiteral("kuraProjector"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Kura Sonuçları — %1").arg(QString::fromStdString(plan.plan.school)));
  // Black on white whatever the desktop's theme: a projected dark theme is hard to read.
  QPalette paper = palette();
  for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base}) paper.setColor(role, Qt::white);
  for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text}) paper.setColor(role, Qt::black);
  setPalette(paper);
  setAutoFillBackground(true);
  view_ = Named(new QTextBrowser(this), "kuraProjectorView", QStringLiteral("Kura sonuçları"));
  view_->setAccessibleDescription(QStringLiteral("Page Up, Page Down ve oklar kaydırır; Esc kapatır"));
  view_->setPalette(paper);
  view_->setFrameShape(QFrame::NoFrame);
  view_->setOpenLinks(false);
  // The tables take the width; a pixel of their borders past it is no reason to scroll.
  view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // On a screen of its own where there is a second one, as a projector beside a laptop is.
  QScreen* home = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
  QScreen* shown = home;
  for (QScreen* other : QGuiApplication::screens()) {
    if (other != home) {
      shown = other;
      break;
    }
  }
  setGeometry(shown->geometry());
  // Large enough to read from the back of a hall: some twenty lines a screen, and a
  // table row a line.
  const QSize screen = shown->geometry().size();
  const int pixels = std::max(16, std::min(screen.height() / 22, screen.width() / 40));
  view_->setHtml(ProjectorHtml(plan, draw, result, pixels));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(pixels, pixels / 2, pixels, pixels / 2);
  column->addWidget(view_);
  setFocusProxy(view_);
  // Gone when the window it shows the draw of closes (not when it is minimised).
  if (owner != nullptr) owner->installEventFilter(this);
}

bool KuraProjector::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parent() && event->type() == QEvent::Hide && !event->spontaneous()) close();
  return QWidget::eventFilter(watched, event);
}

void KuraProjector::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace yas::listwindow
