// SPDX-License-Identifier: GPL-3.0-or-later
// Renders an SVG icon at build time, through the same icon engine that would draw it at
// run time, to raw pixels: each size's rows of premultiplied ARGB32 words in this
// machine's byte order, top to bottom, nothing else. The programs then show the same
// pixels without loading Qt's SVG modules, or any image reader, before the first paint.
//
//   render_icon ICON.svg SIZE=OUT.argb32 ...
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <cstdio>

int main(int argc, char* argv[]) {
  if (argc < 3) {
    std::fputs("usage: render_icon ICON.svg SIZE=OUT.argb32 ...\n", stderr);
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QIcon icon(QString::fromLocal8Bit(argv[1]));
  if (icon.isNull()) {
    std::fprintf(stderr, "render_icon: %s: no icon (is Qt's SVG icon engine installed?)\n", argv[1]);
    return 1;
  }
  for (int i = 2; i < argc; ++i) {
    const QString target = QString::fromLocal8Bit(argv[i]);
    bool isNumber = false;
    const int size = target.section(u'=', 0, 0).toInt(&isNumber);
    const QString out = target.section(u'=', 1);
    if (!isNumber || size <= 0 || out.isEmpty()) {
      std::fprintf(stderr, "render_icon: %s: expected SIZE=OUT.argb32\n", argv[i]);
      return 2;
    }
    const QImage image = icon.pixmap(QSize(size, size), 1.0).toImage().convertToFormat(
        QImage::Format_ARGB32_Premultiplied);
    QFile file(out);
    const auto bytes = static_cast<qint64>(image.sizeInBytes());
    if (image.size() != QSize(size, size) || image.bytesPerLine() != size * 4 ||
        !file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char*>(image.constBits()), bytes) != bytes ||
        !file.flush()) {
      std::fprintf(stderr, "render_icon: cannot write %s\n", argv[i]);
      return 1;
    }
  }
  return 0;
}
