// SPDX-License-Identifier: GPL-3.0-or-later
// A document's blocks as items of the page flow, then painted page by page.
#include "formats/document_pdf.h"

#include <QFontMetricsF>
#include <QMarginsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPdfWriter>
#include <QPen>
#include <algorithm>
#include <memory>
#include <vector>

#include "formats/pdf_columns.h"
#include "formats/pdf_flow.h"

namespace yas::formats {
namespace {

using namespace pages;

constexpr qreal kTextPoints = 10;

QFont MonoFont(qreal points) {
  QFont font(QStringLiteral("Liberation Mono"));
  font.setStyleHint(QFont::Monospace);
  font.setFixedPitch(true);
  font.setPointSizeF(points);
  return font;
}

// The type of a block's text: the pages' own face, or the fixed-width one for values to
// be compared character by character.
QFont BodyFont(const DocumentBlock& block, qreal points) {
  return block.monospace ? MonoFont(points) : Font(points);
}

class DocumentLayout {
 public:
  DocumentLayout(QPaintDevice& device, Flow& flow) : device_(device), flow_(flow), mm_(flow.mm()) {}

  void AddTitle(const Document& doc) {
    if (!doc.title.empty()) {
      flow_.AddText(Text(doc.title), Font(18, true), kAccent, 0, !doc.subtitle.empty());
    }
    if (!doc.subtitle.empty()) {
      flow_.AddText(Text(doc.subtitle), Font(12), kMuted, 0.5 * mm_, false);
    }
  }

  // `previous` is the block before, where there is one: a heading draws what follows
  // nearer, and names a table it heads on the pages the table goes on to.
  void AddBlock(const DocumentBlock& block, const DocumentBlock* previous) {
    const bool headed = previous != nullptr && previous->kind == DocumentBlock::Kind::Heading;
    const qreal space = headed ? 2 * mm_ : 4 * mm_;
    switch (block.kind) {
      case DocumentBlock::Kind::Heading:
        flow_.AddText(Text(block.text), Font(12, true), kAccent, 7 * mm_, true);
        break;
      case DocumentBlock::Kind::Paragraph:
        flow_.AddText(Text(block.text), BodyFont(block, kTextPoints), kInk, space, false);
        break;
      case DocumentBlock::Kind::Facts:
        AddFacts(block, space);
        break;
      case DocumentBlock::Kind::Table:
        AddTable(block, space,
                 headed ? Text(previous->text) + QStringLiteral(" — devam") : QString());
        break;
      case DocumentBlock::Kind::Signatures:
        AddSignatures(block.names, headed ? 4 * mm_ : 10 * mm_);
        break;
    }
  }

 private:
  // Each fact one item: its label in a column as wide as the widest label, its value
  // wrapping in the rest. The labels take up to two fifths of the page, less where a
  // value's longest word (a fingerprint) would have to break, but a fifth at the least.
  // A long fact may break between its lines like a table's row.
  void AddFacts(const DocumentBlock& block, qreal spaceBefore) {
    const QFont labelFont = Font(kTextPoints);
    const QFont valueFont = BodyFont(block, kTextPoints);
    const QFontMetricsF labelMetrics(labelFont, &device_);
    const QFontMetricsF valueMetrics(valueFont, &device_);
    const qreal width = flow_.width();
    const qreal between = 4 * mm_;
    qreal labelWidth = 0;
    qreal longestWord = 0;
    for (const auto& [label, value] : block.facts) {
      labelWidth = std::max(labelWidth, WidestLine(Text(label), labelMetrics));
      longestWord = std::max(longestWord, WidestWord(Text(value), valueMetrics));
    }
    labelWidth = std::min(
        {labelWidth, 0.4 * width, std::max(0.2 * width, width - between - longestWord)});
    const qreal valueX = labelWidth + between;
    const qreal lineHeight = std::max(labelMetrics.lineSpacing(), valueMetrics.lineSpacing());
    const qreal ascent = std::max(labelMetrics.ascent(), valueMetrics.ascent());
    const qreal gap = 1.2 * mm_;  // between two facts, half above and half below
    const std::size_t n = block.facts.size();
    for (std::size_t i = 0; i < n; ++i) {
      auto label = std::make_shared<const QStringList>(
          Wrap(Text(block.facts[i].first), labelFont, labelWidth, &device_));
      auto value = std::make_shared<const QStringList>(
          Wrap(Text(block.facts[i].second), valueFont, width - valueX, &device_));
      Item item;
      item.spaceBefore = i == 0 ? spaceBefore : 0;
      item.lines = std::max(label->size(), value->size());
      item.lineHeight = lineHeight;
      item.padding = gap;
      item.breakable = true;
      // No lone first or last fact at a page's edge.
      item.keepWithNext = i + 1 < n && (i == 0 || i + 2 == n);
      item.paint = [=](QPainter& painter, qreal y, qsizetype from, qsizetype to) {
        const auto paint = [&](const QStringList& lines, const QFont& font, const QColor& color,
                               qreal x) {
          painter.setFont(font);
          painter.setPen(color);
          for (qsizetype l = from; l < to && l < lines.size(); ++l) {
            painter.drawText(QPointF(x, y + gap / 2 + ascent + qreal(l - from) * lineHeight),
                             lines[l]);
          }
        };
        paint(*label, labelFont, kMuted, 0);
        paint(*value, valueFont, kInk, valueX);
      };
      flow_.Add(std::move(item));
    }
  }

  // Columns at the width their texts want where that fits the page; otherwise narrowed
  // towards their longest words, which wrap only where even those do not fit. A
  // fixed-width table's words (fingerprints) may claim the page's width whole.
  void AddTable(const DocumentBlock& block, qreal spaceBefore, const QString& repeatTitle) {
    const DocumentTable& source = block.table;
    std::size_t columns = source.header.size();
    for (const auto& row : source.rows) columns = std::max(columns, row.size());
    if (columns == 0) return;
    auto table = std::make_shared<Table>(MakeTable(device_, kBodyPoints));
    if (block.monospace) {
      // The header stays in the pages' face: a line holds the taller of the two.
      table->font = MonoFont(kBodyPoints);
      const QFontMetricsF metrics(table->font, &device_);
      table->lineHeight = std::max(table->lineHeight, metrics.lineSpacing());
      table->ascent = std::max(table->ascent, metrics.ascent());
    }
    const QFontMetricsF metrics(table->font, &device_);
    const QFontMetricsF boldMetrics(table->boldFont, &device_);
    const qreal wordCap = block.monospace ? flow_.width() : 30 * mm_;
    std::vector<qreal> natural(columns, 0);
    std::vector<qreal> minimum(columns, 0);
    const auto measure = [&](std::size_t c, const QString& text, const QFontMetricsF& m) {
      natural[c] = std::max(natural[c], WidestLine(text, m));
      minimum[c] = std::max(minimum[c], std::min(WidestWord(text, m), wordCap));
    };
    QStringList header;
    for (std::size_t c = 0; c < columns; ++c) {
      header << (c < source.header.size() ? Text(source.header[c]) : QString());
      measure(c, header.back(), boldMetrics);
    }
    std::vector<QStringList> cells;
    cells.reserve(source.rows.size());
    for (const auto& row : source.rows) {
      QStringList texts;
      for (std::size_t c = 0; c < row.size(); ++c) {
        texts << Text(row[c]);
        measure(c, texts.back(), metrics);
      }
      cells.push_back(std::move(texts));
    }
    for (std::size_t c = 0; c < columns; ++c) {
      natural[c] += 2 * table->padX;
      minimum[c] += 2 * table->padX;
      table->alignRight.push_back(c < source.alignRight.size() && source.alignRight[c]);
    }
    table->widths = FitWidths(natural, minimum, flow_.width());

    std::vector<TableRow> rows;
    rows.reserve(cells.size());
    for (std::size_t r = 0; r < cells.size(); ++r) {
      TableRow row = flow_.MakeRow(*table, cells[r], false);
      row.stripe = r % 2 == 1;
      rows.push_back(std::move(row));
    }
    flow_.AddTable(table, header, std::move(rows), spaceBefore, repeatTitle);
  }

  // A block for each name: the name, then "Adı Soyadı:" and "İmza:" on lines to write on.
  // Two blocks a row where every name fits half the page; a row is one item, so a block
  // never splits, and the rows keep together where they fit on a page.
  void AddSignatures(const std::vector<std::string>& names, qreal spaceBefore) {
    if (names.empty()) return;
    const QFont nameFont = Font(kTextPoints, true);
    const QFont lineFont = Font(kTextPoints);
    const QFontMetricsF nameMetrics(nameFont, &device_);
    const QFontMetricsF lineMetrics(lineFont, &device_);
    const QString fullName = QStringLiteral("Adı Soyadı:");
    const QString signature = QStringLiteral("İmza:");
    const qreal labelWidth = std::max(lineMetrics.horizontalAdvance(fullName),
                                      lineMetrics.horizontalAdvance(signature));
    const qreal gutter = 12 * mm_;
    const qreal half = (flow_.width() - gutter) / 2;
    bool paired = labelWidth + 40 * mm_ <= half;
    for (const std::string& name : names) {
      paired = paired && WidestLine(Text(name), nameMetrics) <= half;
    }
    const std::size_t perRow = paired ? 2 : 1;
    const qreal blockWidth = paired ? half : flow_.width();
    const qreal ruleEnd = std::min(blockWidth, labelWidth + 82 * mm_);
    const qreal thin = device_.logicalDpiY() / 254.0;  // 0.1 mm
    const qreal ruleStart = labelWidth + 2 * mm_;
    const qreal underBaseline = 0.6 * mm_;

    struct Block {
      QStringList name;
      qreal x = 0;
    };
    for (std::size_t first = 0; first < names.size(); first += perRow) {
      std::vector<Block> blocks;
      qsizetype nameLines = 1;
      for (std::size_t k = first; k < std::min(names.size(), first + perRow); ++k) {
        Block b{Wrap(Text(names[k]), nameFont, blockWidth, &device_),
                qreal(k - first) * (half + gutter)};
        nameLines = std::max(nameLines, b.name.size());
        blocks.push_back(std::move(b));
      }
      // From the block's top: its name, room, the name line, more room, the signature line.
      const qreal nameLine = qreal(nameLines) * nameMetrics.lineSpacing() + 8 * mm_;
      const qreal signLine = nameLine + lineMetrics.lineSpacing() + 11 * mm_;
      Item item;
      item.spaceBefore = first == 0 ? spaceBefore : 10 * mm_;
      item.lineHeight = signLine + lineMetrics.lineSpacing() + mm_;
      item.keepWithNext = first + perRow < names.size();
      item.paint = [=, blocks = std::move(blocks)](QPainter& painter, qreal y, qsizetype,
                                                   qsizetype) {
        for (const Block& b : blocks) {
          painter.setFont(nameFont);
          painter.setPen(kInk);
          for (qsizetype l = 0; l < b.name.size(); ++l) {
            painter.drawText(
                QPointF(b.x, y + nameMetrics.ascent() + qreal(l) * nameMetrics.lineSpacing()),
                b.name[l]);
          }
          painter.setFont(lineFont);
          for (const auto& [label, top] : {std::pair{fullName, nameLine}, {signature, signLine}}) {
            const qreal baseline = y + top + lineMetrics.ascent();
            painter.setPen(kMuted);
            painter.drawText(QPointF(b.x, baseline), label);
            painter.setPen(QPen(kInk, 2 * thin));
            painter.drawLine(QPointF(b.x + ruleStart, baseline + underBaseline),
                             QPointF(b.x + ruleEnd, baseline + underBaseline));
          }
        }
      };
      flow_.Add(std::move(item));
    }
  }

  QPaintDevice& device_;
  Flow& flow_;
  qreal mm_;
};

}  // namespace

std::optional<FormatError> PaintDocument(QPagedPaintDevice& device, const Document& doc) {
  device.setPageMargins(QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                        QPageLayout::Millimeter);
  device.setPageOrientation(QPageLayout::Portrait);
  Flow flow(device);
  DocumentLayout layout(device, flow);
  layout.AddTitle(doc);
  const DocumentBlock* previous = nullptr;
  for (const DocumentBlock& block : doc.blocks) {
    layout.AddBlock(block, previous);
    previous = &block;
  }
  return PaintPages(device, flow, Text(doc.footer));
}

std::optional<FormatError> WriteDocumentPdf(const Document& doc, const std::string& path) {
  return WritePdfFile(path, Text(doc.title), QString(),
                      [&doc](QPdfWriter& pdf) { return PaintDocument(pdf, doc); });
}

}  // namespace yas::formats
