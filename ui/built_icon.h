// SPDX-License-Identifier: GPL-3.0-or-later
// The programs' icons, drawn from their SVG at build time (icons/render_icon.cpp).
#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QResource>
#include <cstring>
#include <initializer_list>

namespace yas {

// The icon named `name` in the given sizes, from the raw pixels under :/icons/
// (NAME-SIZE.argb32): no image reader is loaded to show it. A size that is missing or
// of the wrong length is left out.
inline QIcon BuiltIcon(const QString& name, std::initializer_list<int> sizes) {
  QIcon icon;
  for (const int size : sizes) {
    const QResource raw(QStringLiteral(":/icons/%1-%2.argb32").arg(name).arg(size));
    const QByteArray bytes = raw.uncompressedData();
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull() || bytes.size() != image.sizeInBytes()) continue;
    std::memcpy(image.bits(), bytes.constData(), static_cast<std::size_t>(bytes.size()));
    icon.addPixmap(QPixmap::fromImage(std::move(image)));
  }
  return icon;
}

}  // namespace yas
