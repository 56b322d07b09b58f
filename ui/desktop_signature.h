// The start-up signature: text painted in large red letters outside the program's window.
#pragma once

#include <QFont>
#include <QPoint>
#include <QWidget>

namespace yas {

// X11 and Wayland give a program no surface of the desktop to paint on, so the text is
// a borderless window shaped to its glyphs: only the letters show, with no box even
// without a compositor. It takes no focus, lets clicks through to what lies beneath,
// has no taskbar entry, stays beneath other windows, and does not keep the program
// running once the main window has closed.
class DesktopSignature final : public QWidget {
 public:
  // The text's top-left corner lands at `topLeft`, in screen coordinates.
  DesktopSignature(QPoint topLeft, const QString& text, const QFont& font, QColor color);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor color_;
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
