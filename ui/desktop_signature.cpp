// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/desktop_signature.h"

#include <QBitmap>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

#include "ui/window_hints.h"

using namespace Qt::StringLiterals;

namespace yas {

void LoadSignatureFace() {
  // Loaded once per run; where it fails, Qt substitutes a sans face.
  [[maybe_unused]] static const int tahoma = [] {
    const QString file = u"/usr/share/wine/fonts/tahoma.ttf"_s;
    return QFile::exists(file) ? QFontDatabase::addApplicationFont(file) : -1;
  }();
}

QFont SignatureFont() {
  LoadSignatureFace();
  QFont font(u"Tahoma"_s);
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(30);
  // The mask is one bit deep: glyph edges are either in or out.
  font.setStyleStrategy(QFont::NoAntialias);
  return font;
}

DesktopSignature::Cutout DesktopSignature::PlatformCutout() {
  return QGuiApplication::platformName().startsWith(u"wayland"_s) ? Cutout::Transparency
                                                                    : Cutout::Shape;
}

DesktopSignature::DesktopSignature(QPoint topLeft, const QString& text, const QFont& font,
                                   QColor color, Cutout cutout)
    : QWidget(nullptr,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                  Qt::WindowDoesNotAcceptFocus | Qt::WindowStaysOnBottomHint),
      text_{text},
      color_{color},
      cutout_{cutout} {
  setObjectName(u"DesktopSignature"_s);
  setWindowTitle(text);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_QuitOnClose, false);
  setFocusPolicy(Qt::NoFocus);
  setFont(font);

  const QFontMetrics metrics(font);
  const QSize size(metrics.horizontalAdvance(text) + metrics.maxWidth(), metrics.height());
  setGeometry(QRect(topLeft, size));
  if (cutout == Cutout::Transparency) {
    setAttribute(Qt::WA_TranslucentBackground);
    return;
  }
  QBitmap glyphs(size);
  glyphs.fill(Qt::color0);
  {
    // The painter ends, and lets go of the bitmap, when this block is left by any path.
    QPainter painter(&glyphs);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setFont(font);
    painter.setPen(Qt::color1);
    painter.drawText(0, metrics.ascent(), text);
  }
  setMask(glyphs);
}

void DesktopSignature::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  SetNoTaskbarEntry(this);
}

void DesktopSignature::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (cutout_ == Cutout::Shape) {
    // The mask leaves only the glyphs.
    painter.fillRect(rect(), color_);
    return;
  }
  painter.setRenderHint(QPainter::TextAntialiasing, false);
  painter.setFont(font());
  painter.setPen(color_);
  painter.drawText(0, QFontMetrics(font()).ascent(), text_);
}

}  // namespace yas
