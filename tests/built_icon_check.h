// SPDX-License-Identifier: GPL-3.0-or-later
// A check that an icon drawn at build time shows what its SVG shows when Qt's icon
// engine draws it now, size by size and pixel by pixel.
#pragma once

#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QString>
#include <initializer_list>

#include "ui/built_icon.h"

namespace yas {

inline void ExpectBuiltIconIsSvg(const QString& name, const QString& svgPath,
                                 std::initializer_list<int> sizes) {
  const QIcon svg(svgPath);
  ASSERT_FALSE(svg.isNull()) << svgPath.toStdString();
  for (const int size : sizes) {
    SCOPED_TRACE(size);
    const QIcon built = BuiltIcon(name, {size});
    ASSERT_EQ(built.availableSizes(), QList<QSize>{QSize(size, size)});
    const auto image = [size](const QIcon& icon) {
      return icon.pixmap(QSize(size, size), 1.0).toImage().convertToFormat(
          QImage::Format_ARGB32_Premultiplied);
    };
    const QImage expected = image(svg);
    ASSERT_EQ(expected.size(), QSize(size, size));
    EXPECT_EQ(image(built), expected);
  }
  // A size that was not drawn is left out, not shown empty.
  EXPECT_TRUE(BuiltIcon(name, {7}).isNull());
}

}  // namespace yas
