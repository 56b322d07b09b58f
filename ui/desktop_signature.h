// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up signature: text painted in large red letters outside the program's window.
#pragma once

#include <QFont>
#include <QPoint>
#include <QWidget>

namespace yas {

// X11 and Wayland give a program no surface of the desktop to paint on, so the text is
// a borderless window of its own. It takes no focus, lets clicks through to what lies
// beneath, has no taskbar or pager entry, stays beneath other windows, and does not
// keep the program running once the main window has closed.
class DesktopSignature final : public QWidget {
 public:
  enum class Cutout {
    // Shaped to its glyphs: only the letters show, with no box even without a
    // compositor (X11).
    Shape,
    // The letters drawn on a transparent window: where windows cannot be shaped
    // (Wayland, whose compositors always blend); the compositor places it.
    Transparency,
  };
  // The cut-out this platform allows.
  static Cutout PlatformCutout();

  // The text's top-left corner lands at `topLeft`, in screen coordinates.
  DesktopSignature(QPoint topLeft, const QString& text, const QFont& font, QColor color,
                   Cutout cutout = PlatformCutout());

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  QColor color_;
  Cutout cutout_;
};

// Tahoma, 30 points: Debian's fonts-wine ships a Tahoma-metric face in a folder that
// fontconfig does not search; the program loads it for itself when it is there, and Qt
// picks a sans face otherwise.
QFont SignatureFont();

// Adds that face to Qt's fonts, once per run; SignatureFont() does it too. Adding a face
// drops every font Qt has loaded so far, which it then loads again: the window does it
// before it uses any font.
void LoadSignatureFace();

}  // namespace yas
