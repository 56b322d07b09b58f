// SPDX-License-Identifier: GPL-3.0-or-later
// The printed pages' flow: items made from text, boxes and tables, and their pages.
#include "formats/pdf_flow.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPdfWriter>
#include <QPen>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>

namespace yas::formats::pages {
namespace {

// A row up to this many lines never breaks; a taller one breaks only where at least
// kMinLinesAtBreak of its lines stay on the page it starts on.
constexpr qsizetype kWholeRowLines = 8;
// Has to stay below kWholeRowLines: a row tall enough to break has at least nine lines, so the
// three asked for exist.
constexpr qsizetype kMinLinesAtBreak = 3;

// Paints lines [from, to) of a row with its top at y.
void PaintRow(QPainter& painter, const Table& table, const TableRow& row, qsizetype from,
              qsizetype to, qreal y) {
  // Line height and padding are those RowItem gives the item, so the painted height agrees with
  // the room Paginate reserved. A part of a broken row has the full padding above and below.
  const qreal height = qreal(to - from) * table.lineHeight + 2 * table.padY;
  const qreal width = table.Width();
  if (row.header || row.stripe) {
    painter.fillRect(QRectF(0, y, width, height), row.header ? kHeaderFill : kStripe);
  }
  const QFont& font = row.header || row.bold ? table.boldFont : table.font;
  painter.setFont(font);
  painter.setPen(kInk);
  const QFontMetricsF metrics(font, painter.device());
  qreal x = 0;
  for (std::size_t c = 0; c < table.widths.size(); ++c) {
    const QStringList& lines = row.cells[c];
    // Cells of one row may have fewer lines than the tallest; those that have run out leave the
    // rest of their column blank.
    for (qsizetype i = from; i < to && i < lines.size(); ++i) {
      const QString& line = lines[i];
      qreal left = x + table.padX;
      if (table.alignRight[c]) {
        left = x + table.widths[c] - table.padX - metrics.horizontalAdvance(line);
      }
      painter.drawText(
          QPointF(left, y + table.padY + table.ascent + qreal(i - from) * table.lineHeight), line);
    }
    x += table.widths[c];
  }
  const qreal thin = painter.device()->logicalDpiY() / 254.0;  // 0.1 mm
  painter.setPen(QPen(kRule, thin));
  x = 0;
  // Rules stand between columns; the outer edges stay open.
  for (std::size_t c = 0; c + 1 < table.widths.size(); ++c) {
    x += table.widths[c];
    painter.drawLine(QPointF(x, y), QPointF(x, y + height));
  }
  painter.setPen(QPen(row.header ? kAccent : kRule, row.header ? 2 * thin : thin));
  painter.drawLine(QPointF(0, y + height), QPointF(width, y + height));
  // A header has its own top rule; a striped row's fill covered the rule above it.
  if (row.header || row.stripe) painter.drawLine(QPointF(0, y), QPointF(width, y));
}

}  // namespace

QFont Font(qreal points, bool bold) {
  QFont font(QStringLiteral("Liberation Sans"));
  // Where the family is not installed, Qt picks another sans serif by this hint. Measuring and
  // painting both go through this function's fonts, so they agree on the substitute.
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(points);
  font.setBold(bold);
  return font;
}

QString Text(const std::string& utf8) {
  return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

QString RightTrimmed(QString s) {
  qsizetype end = s.size();
  while (end > 0 && s.at(end - 1).isSpace()) --end;
  s.truncate(end);
  return s;
}

// An empty text gives one empty paragraph, not none, so Wrap returns at least one line and an
// empty cell still has a height. "a\r\nb" splits into a and b, while a lone carriage return just
// disappears.
QStringList Paragraphs(const QString& text) {
  QString plain = text;
  plain.remove(QLatin1Char('\r'));
  return plain.split(QLatin1Char('\n'));
}

QStringList Wrap(const QString& text, const QFont& font, qreal width, QPaintDevice* device) {
  const QFontMetricsF metrics(font, device);
  QStringList lines;
  for (const QString& paragraph : Paragraphs(text)) {
    // Most short texts end here without the cost of a layout, and keep their trailing spaces.
    if (metrics.horizontalAdvance(paragraph) <= width) {
      lines << paragraph;
      continue;
    }
    QTextLayout layout(paragraph, font, device);
    QTextOption option;
    // Breaks between words where it can, and inside a word that is wider than the column by
    // itself.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      // The width must be set before the line's start and length are read, as it decides how much
      // text the line takes. The space at the break belongs to the line and is trimmed off.
      line.setLineWidth(width);
      lines << RightTrimmed(paragraph.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
  }
  return lines;
}

void Flow::AddText(const QString& text, const QFont& font, const QColor& color, qreal spaceBefore,
                   bool keepWithNext) {
  const QFontMetricsF metrics(font, &device_);
  const QStringList lines = Wrap(text, font, width_, &device_);
  for (qsizetype i = 0; i < lines.size(); ++i) {
    Item item;
    item.spaceBefore = i == 0 ? spaceBefore : 0;
    item.lineHeight = metrics.lineSpacing();
    // The lines of one text hold together, and the last holds to the following item if the caller
    // asks. Paginate gives up the chain when it is taller than a page.
    item.keepWithNext = keepWithNext || i + 1 < lines.size();
    // Captured by value: painting happens after Paginate, long after these locals are gone.
    item.paint = [line = lines[i], font, color, ascent = metrics.ascent()](
                     QPainter& painter, qreal y, qsizetype, qsizetype) {
      painter.setFont(font);
      painter.setPen(color);
      painter.drawText(QPointF(0, y + ascent), line);
    };
    items_.push_back(std::move(item));
  }
}

void Flow::AddTable(std::shared_ptr<const Table> table, const QStringList& header,
                    std::vector<TableRow> rows, qreal spaceBefore, const QString& repeatTitle,
                    const QString& note) {
  // The index the repeated title and header will have once they are pushed at the end. Items carry
  // the index and not a pointer, since the vector may move its elements as later tables are added.
  const int index = int(repeats_.size());
  Repeated repeat;
  if (!repeatTitle.isEmpty()) {
    const QFont font = Font(8.5);
    const QFontMetricsF metrics(font, &device_);
    Item title;
    title.lineHeight = metrics.lineSpacing();
    title.padding = mm_;
    title.keepWithNext = true;
    title.paint = [repeatTitle, font, ascent = metrics.ascent()](QPainter& painter, qreal y,
                                                                 qsizetype, qsizetype) {
      painter.setFont(font);
      painter.setPen(kMuted);
      painter.drawText(QPointF(0, y + ascent), repeatTitle);
    };
    repeat.title.push_back(std::move(title));
  }
  TableRow headerRow = MakeRow(*table, header, true);
  headerRow.header = true;
  Item head = RowItem(table, std::move(headerRow), index);
  head.breakable = false;
  head.keepWithNext = true;
  // Copied before the header gets its space and repeat mode below, so the repeated header on later
  // pages sits directly under the repeated title.
  repeat.header = head;
  head.repeat = Repeat::kNothing;  // the heading before it moves along

  if (!note.isEmpty()) {
    items_.push_back(NoteItem(note, spaceBefore, index));
    // The note has taken the caller's space, so the header needs just a small gap below it.
    spaceBefore = 2 * mm_;
    // A note at the foot of a page may push the header over: the section has begun.
    head.repeat = Repeat::kTitle;
  }
  head.spaceBefore = spaceBefore;
  items_.push_back(std::move(head));
  for (std::size_t r = 0; r < rows.size(); ++r) {
    Item item = RowItem(table, std::move(rows[r]), index);
    // Keeps the first two rows together and the last two, so a break does not strand a single row
    // at either end. With five rows, rows 0 and 3 hold to the next; the header holds to row 0.
    item.keepWithNext = r + 1 < rows.size() && (r == 0 || r + 2 == rows.size());
    items_.push_back(std::move(item));
  }
  repeats_.push_back(std::move(repeat));
}

// The whole note is one breakable item, so it can run over several pages. On a continued page the
// title alone is repeated, because the table's header comes after the note.
Item Flow::NoteItem(const QString& note, qreal spaceBefore, int table) const {
  const QFont font = Font(kBodyPoints);
  const QFontMetricsF metrics(font, &device_);
  // Shared so that copies of the item's paint function use one list of lines.
  auto lines = std::make_shared<const QStringList>(Wrap(note, font, width_, &device_));
  Item item;
  item.spaceBefore = spaceBefore;
  item.lines = lines->size();
  item.lineHeight = metrics.lineSpacing();
  item.breakable = true;
  item.keepWithNext = true;
  item.table = table;
  item.repeat = Repeat::kTitle;
  item.paint = [lines, font, lineHeight = item.lineHeight, ascent = metrics.ascent()](
                   QPainter& painter, qreal y, qsizetype from, qsizetype to) {
    painter.setFont(font);
    painter.setPen(kMuted);
    for (qsizetype i = from; i < to; ++i) {
      painter.drawText(QPointF(0, y + ascent + qreal(i - from) * lineHeight), (*lines)[i]);
    }
  };
  return item;
}

// Adds the box as one item per line, each painting its own slice of the fill and the bar. Slices
// touch because no line but the first has space before it; padding goes inside the item instead. A
// box too long for its page can thus go on to the next.
void Flow::AddBox(const QString& heading, const QStringList& notes, qreal spaceBefore) {
  const QFont headingFont = Font(10.5, true);
  const QFont font = Font(kBodyPoints + 0.5);
  const QFontMetricsF metrics(font, &device_);
  const qreal bar = 1.2 * mm_;
  const qreal inset = bar + 3 * mm_;
  const QString bullet = notes.size() > 1 ? QStringLiteral("•  ") : QString();
  const qreal hang = metrics.horizontalAdvance(bullet);
  // On a page 180 mm wide the text gets 180 - 4.2 on the left - 3 on the right = 172.8 mm, less
  // the bullet's width.
  const qreal textWidth = width_ - inset - 3 * mm_ - hang;
  struct Line {
    QString text;
    QFont font;
    QColor color;
    qreal x = 0;
    qreal above = 0;  // padding inside the box, above the line
    qreal below = 0;
    bool keepWithNext = true;
  };
  std::vector<Line> lines;
  lines.push_back({heading, headingFont, kWarning, inset, 2 * mm_, 0.8 * mm_, true});
  for (qsizetype n = 0; n < notes.size(); ++n) {
    const QStringList wrapped = Wrap(notes[n], font, textWidth, &device_);
    for (qsizetype i = 0; i < wrapped.size(); ++i) {
      // The bullet is part of the first line's text; later lines start further in by its width, so
      // the wrapped text lines up. Lines of one note stay together, and a page break may fall
      // between notes.
      Line line{(i == 0 ? bullet : QString()) + wrapped[i], font, kInk,
                inset + (i == 0 ? 0 : hang), n > 0 && i == 0 ? 1 * mm_ : 0, 0,
                i + 1 < wrapped.size()};
      lines.push_back(std::move(line));
    }
  }
  // With no notes the heading is the last line, and closes the box itself.
  lines.back().below = 2 * mm_;
  lines.back().keepWithNext = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    const QFontMetricsF lineMetrics(line.font, &device_);
    Item item;
    item.spaceBefore = i == 0 ? spaceBefore : 0;
    item.lineHeight = lineMetrics.lineSpacing();
    item.padding = line.above + line.below;
    item.keepWithNext = line.keepWithNext;
    // Height() is read while the captures are made, so line height and padding must already be
    // set.
    item.paint = [line, bar, width = width_, height = item.Height(),
                  ascent = lineMetrics.ascent()](QPainter& painter, qreal y, qsizetype,
                                                 qsizetype) {
      painter.fillRect(QRectF(0, y, width, height), kWarningFill);
      painter.fillRect(QRectF(0, y, bar, height), kWarning);
      painter.setFont(line.font);
      painter.setPen(line.color);
      painter.drawText(QPointF(line.x, y + line.above + ascent), line.text);
    };
    items_.push_back(std::move(item));
  }
}

// The table's widths must be set before this, as they decide the wrapping. Missing cells become
// empty ones, so the row has a cell for each column, which PaintRow relies on, and the tallest
// cell sets the row's line count.
TableRow Flow::MakeRow(const Table& table, const QStringList& cells, bool bold) const {
  TableRow row;
  row.bold = bold;
  const QFont& font = bold ? table.boldFont : table.font;
  for (std::size_t c = 0; c < table.widths.size(); ++c) {
    const QString text = qsizetype(c) < cells.size() ? cells[qsizetype(c)] : QString();
    row.cells.push_back(Wrap(text, font, table.widths[c] - 2 * table.padX, &device_));
    row.lines = std::max(row.lines, row.cells.back().size());
  }
  return row;
}

// Goes through the items once, giving each a page, a top and a range of lines. The result points
// into this Flow's items and repeats, so the Flow must outlive it and get no further items
// meanwhile. An empty Flow still gives one page.
std::vector<std::vector<Placed>> Flow::Paginate(qreal body) const {
  std::vector<std::vector<Placed>> pages(1);
  qreal y = 0;
  const auto place = [&](const Item& item, qsizetype from, qsizetype to) {
    // Space before an item is dropped at the top of a page and for the continuation of a broken
    // row.
    const qreal top = y > 0 && from == 0 ? y + item.spaceBefore : y;
    pages.back().push_back(Placed{&item, top, from, to});
    y = top + item.Height(from, to);
  };
  const auto newPage = [&](const Item& item) {
    pages.emplace_back();
    y = 0;
    // Without a repeat mode the item's table index is not looked at, so text outside tables needs
    // none.
    if (item.repeat == Repeat::kNothing) return;
    const Repeated& repeated = repeats_[std::size_t(item.table)];
    for (const Item& title : repeated.title) place(title, 0, title.lines);
    if (item.repeat == Repeat::kTitleAndHeader) {
      place(repeated.header, 0, repeated.header.lines);
    }
  };
  // What must fit below an item's top for it to start on this page.
  const auto whole = [](const Item& it) { return !it.breakable || it.lines <= kWholeRowLines; };
  const auto start = [&](const Item& item) {
    return whole(item) ? item.Height() : item.Height(0, kMinLinesAtBreak);
  };
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const Item& item = items_[i];
    // A row that will break ends the chain: only its last lines can keep with the next.
    qreal need = item.spaceBefore + start(item);
    // Adds up what must share the page: a heading holds to the header, the header to the first
    // row, that row to the second. The walk stops after the first item that does not hold to its
    // next.
    for (std::size_t j = i; whole(items_[j]) && items_[j].keepWithNext && j + 1 < items_.size();
         ++j) {
      need += items_[j + 1].spaceBefore + start(items_[j + 1]);
    }
    // A chain taller than a page cannot be kept together, so just this item's own start counts;
    // otherwise it would leave a needless gap on the page.
    if (need > body) need = item.spaceBefore + start(item);
    // At the top of a page the item is placed whatever its height, as a fresh page would offer no
    // more room.
    if (y > 0 && y + need > body) newPage(item);

    // A row starts here with at least its first lines (`need` saw to that); what does
    // not fit goes on, page after page. At least one line a page, however small the page.
    qsizetype from = 0;
    while (item.breakable) {
      // Whole lines that fit below y: with body 100, y 40, padding 4 and line height 10, 56 / 10
      // gives 5. A row of 12 lines puts 5 here and goes on with 7. The minimum of one line keeps
      // the loop moving.
      const auto fit =
          std::max<qsizetype>(1, qsizetype((body - y - item.padding) / item.lineHeight));
      if (fit >= item.lines - from) break;
      place(item, from, from + fit);
      from += fit;
      newPage(item);
    }
    // Places the last part of a broken row, or the entire item where nothing was split off.
    place(item, from, item.lines);
  }
  return pages;
}

Item Flow::RowItem(std::shared_ptr<const Table> table, TableRow row, int index) const {
  Item item;
  item.lines = row.lines;
  item.lineHeight = table->lineHeight;
  item.padding = 2 * table->padY;
  item.breakable = true;
  item.table = index;
  item.repeat = Repeat::kTitleAndHeader;
  // The table and the row are held by shared pointers, so they live as long as the paint function,
  // and the header's repeated copy shares its row with the original.
  item.paint = [table, shared = std::make_shared<const TableRow>(std::move(row))](
                   QPainter& painter, qreal y, qsizetype from, qsizetype to) {
    PaintRow(painter, *table, *shared, from, to, y);
  };
  return item;
}

std::optional<FormatError> PaintPages(QPagedPaintDevice& device, const Flow& flow,
                                      const QString& footer) {
  const qreal mm = flow.mm();
  const QFont footerFont = Font(7.5);
  const QFontMetricsF footerMetrics(footerFont, &device);
  const qreal footerHeight = footerMetrics.lineSpacing() + 3 * mm;
  // Layout comes before painting because the footer of page 1 already prints the total number of
  // pages. The footer's height is taken off the body, so rows end above it.
  const auto pages = flow.Paginate(device.height() - footerHeight);

  QPainter painter;
  if (!painter.begin(&device)) {
    return FormatError{FormatError::Kind::Io,
                       "Sayfalar yazdırılamadı: yazıcı ya da dosya açılamadı."};
  }
  painter.setRenderHint(QPainter::Antialiasing);
  for (std::size_t p = 0; p < pages.size(); ++p) {
    // Starting the painter opens the first page, so a new one is asked for from the second on.
    if (p > 0 && !device.newPage()) {
      painter.end();
      return FormatError{FormatError::Kind::Io, "Sayfalar yazdırılamadı: yeni sayfa açılamadı."};
    }
    for (const Placed& placed : pages[p]) {
      placed.item->paint(painter, placed.y, placed.from, placed.to);
    }

    const qreal top = device.height() - footerMetrics.lineSpacing();
    painter.setPen(QPen(kRule, device.logicalDpiY() / 254.0));
    // Halfway into the 3 mm reserved above the footer's text, which leaves 1.5 mm on either side
    // of the rule.
    painter.drawLine(QPointF(0, top - 1.5 * mm), QPointF(flow.width(), top - 1.5 * mm));
    painter.setFont(footerFont);
    painter.setPen(kMuted);
    const qreal baseline = top + footerMetrics.ascent();
    painter.drawText(QPointF(0, baseline), footer);
    const QString number = QStringLiteral("Sayfa %1 / %2").arg(p + 1).arg(pages.size());
    painter.drawText(QPointF(flow.width() - footerMetrics.horizontalAdvance(number), baseline),
                     number);
  }
  // Ending the painter finishes the document, so a failure here counts as a failed print even
  // though the pages were painted.
  if (!painter.end()) {
    return FormatError{FormatError::Kind::Io, "Sayfalar yazdırılamadı."};
  }
  return std::nullopt;
}

std::optional<FormatError> WritePdfFile(
    const std::string& path, const QString& title, const QString& creator,
    const std::function<std::optional<FormatError>(QPdfWriter&)>& paint) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    return FormatError{FormatError::Kind::Io,
                       "PDF dosyası oluşturulamadı: klasör yok ya da yazma izni yok."};
  }
  {
    // The inner block ends the writer's life before the file is flushed and checked, so what it
    // still writes is counted too.
    QPdfWriter pdf(&file);
    // Resolution and page size come before `paint`, since the layout measures fonts and the page
    // on this device.
    pdf.setResolution(300);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setTitle(title);
    if (!creator.isEmpty()) pdf.setCreator(creator);
    if (auto error = paint(pdf)) return error;
  }
  // close() forgets an earlier write error once its own flush succeeds: ask first.
  const bool written = file.flush() && file.error() == QFileDevice::NoError;
  file.close();
  // Asked again after closing, which can fail by itself.
  if (!written || file.error() != QFileDevice::NoError) {
    return FormatError{FormatError::Kind::Io,
                       "PDF dosyası yazılamadı; diskte yer kalmamış olabilir."};
  }
  return std::nullopt;
}

}  // namespace yas::formats::pages
