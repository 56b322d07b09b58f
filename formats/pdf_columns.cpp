// SPDX-License-Identifier: GPL-3.0-or-later
// The printed list's columns measured for the page.
#include "formats/pdf_columns.h"

#include <QRegularExpression>
#include <algorithm>
#include <numeric>

namespace yas::formats::pages {

// Turns cell texts into column widths in device units. MeasureColumns takes a column's widest
// unwrapped line as its natural width and its widest word, up to a cap, as its minimum, then pads
// both. FitWidths shares the available room between those two bounds, and WantedWidth estimates
// the room the columns would ask for. MakeTable supplies the fonts and padding; measuring and
// wrapping have to use the same ones, or a text measured to fit would wrap after all.
qreal WidestLine(const QString& text, const QFontMetricsF& metrics) {
  qreal widest = 0;
  for (const QString& paragraph : Paragraphs(text)) {
    widest = std::max(widest, metrics.horizontalAdvance(paragraph));
  }
  return widest;
}

qreal WidestWord(const QString& text, const QFontMetricsF& metrics) {
  qreal widest = 0;
  for (const QString& word :
       text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
    widest = std::max(widest, metrics.horizontalAdvance(word));
  }
  return widest;
}

std::vector<qreal> FitWidths(const std::vector<qreal>& natural, const std::vector<qreal>& minimum,
                             qreal available) {
  const qreal naturalSum = std::accumulate(natural.begin(), natural.end(), qreal(0));
  if (naturalSum <= available) return natural;
  const qreal minimumSum = std::accumulate(minimum.begin(), minimum.end(), qreal(0));
  std::vector<qreal> widths(natural.size());
  if (minimumSum >= available) {
    // Not even the minimums fit, so they shrink in proportion: minimums 30 and 50 in a width of 60
    // become 22.5 and 37.5.
    for (std::size_t c = 0; c < widths.size(); ++c) widths[c] = minimum[c] * available / minimumSum;
    return widths;
  }
  // The sum rises or stays level as the cap rises, which lets the loop below halve its way to the
  // cap. With natural widths 20, 60 and 100, minimums of 10 and 120 available, the cap settles at
  // 50: 20 + 50 + 50.
  const auto total = [&](qreal cap) {
    qreal sum = 0;
    for (std::size_t c = 0; c < natural.size(); ++c) {
      sum += std::max(minimum[c], std::min(natural[c], cap));
    }
    return sum;
  };
  qreal low = 0;
  qreal high = *std::max_element(natural.begin(), natural.end());
  for (int i = 0; i < 60; ++i) {
    const qreal mid = (low + high) / 2;
    (total(mid) > available ? high : low) = mid;
  }
  for (std::size_t c = 0; c < widths.size(); ++c) {
    // The total at low did not exceed the available width, so what the halving leaves over makes
    // the table a hair too narrow, not too wide.
    widths[c] = std::max(minimum[c], std::min(natural[c], low));
  }
  return widths;
}

ColumnMeasure MeasureColumns(QPaintDevice& device, const QFont& font, const QFont& bold, qreal padX,
                             qreal wordCap, const std::vector<QString>& header,
                             const std::vector<std::size_t>& shown, bool numbered,
                             const std::vector<const std::vector<Row>*>& groups,
                             const std::vector<bool>& noteApart) {
  const QFontMetricsF metrics(font, &device);
  const QFontMetricsF boldMetrics(bold, &device);
  const std::size_t n = header.size();
  const std::size_t first = numbered ? 1 : 0;
  ColumnMeasure m{std::vector<qreal>(n, 0), std::vector<qreal>(n, 0), std::vector<bool>(n, true),
                  std::vector<qreal>(n, 0)};
  std::vector<bool> anyValue(n, false);
  for (std::size_t c = 0; c < n; ++c) {
    m.natural[c] = WidestLine(header[c], boldMetrics);
    // A word wider than the cap does not hold the column open; Wrap can break inside it.
    m.minimum[c] = std::min(WidestWord(header[c], boldMetrics), wordCap);
  }
  std::size_t largest = 0;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const std::vector<Row>& group = *groups[g];
    largest = std::max(largest, group.size());
    const std::size_t columns = noteApart[g] ? shown.size() - 1 : shown.size();
    for (const Row& row : group) {
      for (std::size_t k = 0; k < columns; ++k) {
        const std::size_t c = k + first;
        if (shown[k] >= row.size()) continue;
        const Cell& cell = row[shown[k]];
        // A blank cell has no say in the alignment, so a number column with gaps stays
        // right-aligned.
        if (cell.text.empty()) continue;
        const QString text = Text(cell.text);
        m.widestValue[c] = std::max(m.widestValue[c], WidestLine(text, metrics));
        m.natural[c] = std::max(m.natural[c], m.widestValue[c]);
        m.minimum[c] = std::max(m.minimum[c], std::min(WidestWord(text, metrics), wordCap));
        anyValue[c] = true;
        if (!cell.number) m.alignRight[c] = false;
      }
    }
  }
  if (numbered) {
    // The largest group has the longest row number. Minimum equals natural here, so the numbers
    // keep to one line as long as the minimums fit the page.
    m.natural[0] = std::max(m.natural[0], metrics.horizontalAdvance(QString::number(largest)));
    m.minimum[0] = m.natural[0];
  }
  for (std::size_t c = 0; c < n; ++c) {
    // Without a value nothing has cleared the initial right alignment, so a column of blanks is
    // set left here; the numbering column keeps its own.
    if (c >= first && !anyValue[c]) m.alignRight[c] = false;
    m.natural[c] += 2 * padX;
    m.minimum[c] += 2 * padX;
  }
  return m;
}

ColumnMeasure WithoutLast(ColumnMeasure m) {
  m.natural.pop_back();
  m.minimum.pop_back();
  m.alignRight.pop_back();
  m.widestValue.pop_back();
  return m;
}

qreal WantedWidth(const ColumnMeasure& m, qreal width) {
  if (m.natural.empty()) return 0;
  const auto widest = std::max_element(m.natural.begin(), m.natural.end());
  // Natural widths 20, 30 and 200 on a page 180 wide give 50 + 60 = 110.
  const qreal rest = std::accumulate(m.natural.begin(), m.natural.end(), qreal(0)) - *widest;
  return rest + std::min(*widest, width / 3);
}

Table MakeTable(QPaintDevice& device, qreal points) {
  const qreal mm = device.logicalDpiY() / 25.4;
  Table table;
  table.font = Font(points);
  table.boldFont = Font(points, true);
  table.padX = 1.5 * mm;
  table.padY = 0.9 * mm;
  const QFontMetricsF metrics(table.font, &device);
  table.lineHeight = metrics.lineSpacing();
  table.ascent = metrics.ascent();
  return table;
}

}  // namespace yas::formats::pages
