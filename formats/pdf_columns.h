// SPDX-License-Identifier: GPL-3.0-or-later
// The printed list's columns measured for the page: the widths their texts would like,
// the least they can take, and widths that fit the page between the two.
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QString>
#include <cstddef>
#include <vector>

#include "formats/pdf_flow.h"
#include "formats/table.h"

namespace yas::formats::pages {

inline constexpr qreal kSmallestPoints = 7;

qreal WidestLine(const QString& text, const QFontMetricsF& metrics);
qreal WidestWord(const QString& text, const QFontMetricsF& metrics);

// Natural widths where they fit; otherwise the widest columns are capped at one common
// width (never below their minimum) so that together they fill `available`.
std::vector<qreal> FitWidths(const std::vector<qreal>& natural, const std::vector<qreal>& minimum,
                             qreal available);

struct ColumnMeasure {
  std::vector<qreal> natural;
  std::vector<qreal> minimum;
  std::vector<bool> alignRight;
  std::vector<qreal> widestValue;  // the header left out
};

// Widths the list's columns would like, padding included: the "Sıra" column first where
// the report numbers the rows itself (`numbered`), then the `shown` columns. The groups
// marked in `noteApart` leave the last column out of their tables.
ColumnMeasure MeasureColumns(QPaintDevice& device, const QFont& font, const QFont& bold, qreal padX,
                             qreal wordCap, const std::vector<QString>& header,
                             const std::vector<std::size_t>& shown, bool numbered,
                             const std::vector<const std::vector<Row>*>& groups,
                             const std::vector<bool>& noteApart);

// The same columns without the last.
ColumnMeasure WithoutLast(ColumnMeasure m);

// The width the columns want on a page `width` wide: every column its natural width
// except the widest, which settles for a third of the page (or less, if that is enough).
qreal WantedWidth(const ColumnMeasure& m, qreal width);

// A table's type at `points` and its padding, its columns not yet set.
Table MakeTable(QPaintDevice& device, qreal points);

}  // namespace yas::formats::pages
