#include "ui/desktop_signature.h"

#include <QBitmap>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>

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

DesktopSignature::DesktopSignature(QPoint topLeft, const QString& text, const QFont& font,
                                   QColor color)
    : QWidget(nullptr,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                  Qt::WindowDoesNotAcceptFocus | Qt::WindowStaysOnBottomHint),
      color_{color} {
  setObjectName(u"DesktopSignature"_s);
  setWindowTitle(text);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_QuitOnClose, false);
  setFocusPolicy(Qt::NoFocus);
  setFont(font);

  const QFontMetrics metrics(font);
  const QSize size(metrics.horizontalAdvance(text) + metrics.maxWidth(), metrics.height());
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
  setGeometry(QRect(topLeft, size));
  setMask(glyphs);
}

void DesktopSignature::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), color_);
}

}  // namespace yas
