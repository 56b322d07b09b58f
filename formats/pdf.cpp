// SPDX-License-Identifier: GPL-3.0-or-later
// The class list as printed pages: laid out once to learn the page count, then painted.
#include "formats/pdf.h"

#include <QColor>
#include <QDateTime>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace yas::formats {
namespace {

constexpr qreal kMarginMm = 15;
constexpr qreal kBodyPoints = 9;
constexpr qreal kSmallestPoints = 7;

const QColor kInk(0x1a, 0x1a, 0x1a);
const QColor kAccent(0x1f, 0x3a, 0x5f);
const QColor kMuted(0x55, 0x5b, 0x63);
const QColor kRule(0xc3, 0xca, 0xd2);
const QColor kHeaderFill(0xe3, 0xe9, 0xf0);
const QColor kStripe(0xf4, 0xf6, 0xf8);
const QColor kWarning(0x9a, 0x5b, 0x00);
const QColor kWarningFill(0xfd, 0xf3, 0xe1);

QFont Font(qreal points, bool bold = false) {
  QFont font(QStringLiteral("Liberation Sans"));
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

QStringList Paragraphs(const QString& text) {
  QString plain = text;
  plain.remove(QLatin1Char('\r'));
  return plain.split(QLatin1Char('\n'));
}

// The lines `text` takes in `width`: broken at its own line breaks, then between words,
// and inside a word only where the word alone is wider than the column.
QStringList Wrap(const QString& text, const QFont& font, qreal width, QPaintDevice* device) {
  const QFontMetricsF metrics(font, device);
  QStringList lines;
  for (const QString& paragraph : Paragraphs(text)) {
    if (metrics.horizontalAdvance(paragraph) <= width) {
      lines << paragraph;
      continue;
    }
    QTextLayout layout(paragraph, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      lines << RightTrimmed(paragraph.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
  }
  return lines;
}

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

// Natural widths where they fit; otherwise the widest columns are capped at one common
// width (never below their minimum) so that together they fill `available`.
std::vector<qreal> FitWidths(const std::vector<qreal>& natural, const std::vector<qreal>& minimum,
                             qreal available) {
  const qreal naturalSum = std::accumulate(natural.begin(), natural.end(), qreal(0));
  if (naturalSum <= available) return natural;
  const qreal minimumSum = std::accumulate(minimum.begin(), minimum.end(), qreal(0));
  std::vector<qreal> widths(natural.size());
  if (minimumSum >= available) {
    for (std::size_t c = 0; c < widths.size(); ++c) widths[c] = minimum[c] * available / minimumSum;
    return widths;
  }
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
    widths[c] = std::max(minimum[c], std::min(natural[c], low));
  }
  return widths;
}

// A table's geometry and its header, shared by every row item drawn from it.
struct Table {
  QFont font;
  QFont boldFont;
  qreal lineHeight = 0;
  qreal ascent = 0;
  qreal padX = 0;
  qreal padY = 0;
  std::vector<qreal> widths;
  std::vector<bool> alignRight;

  qreal Width() const { return std::accumulate(widths.begin(), widths.end(), qreal(0)); }
};

struct TableRow {
  std::vector<QStringList> cells;
  qsizetype lines = 1;
  bool bold = false;
  bool header = false;
  bool stripe = false;
};

// Paints lines [from, to) of a row with its top at y.
void PaintRow(QPainter& painter, const Table& table, const TableRow& row, qsizetype from,
              qsizetype to, qreal y) {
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
  for (std::size_t c = 0; c + 1 < table.widths.size(); ++c) {
    x += table.widths[c];
    painter.drawLine(QPointF(x, y), QPointF(x, y + height));
  }
  painter.setPen(QPen(row.header ? kAccent : kRule, row.header ? 2 * thin : thin));
  painter.drawLine(QPointF(0, y + height), QPointF(width, y + height));
  // A header has its own top rule; a striped row's fill covered the rule above it.
  if (row.header || row.stripe) painter.drawLine(QPointF(0, y), QPointF(width, y));
}

// What a page break just before an item repeats of the table it belongs to.
enum class Repeat { kNothing, kTitle, kTitleAndHeader };

// One piece of the flow: a line of text, a table's note, header or row. A row or a note
// may break between its lines at the foot of a page; nothing else breaks.
struct Item {
  qreal spaceBefore = 0;  // dropped at the top of a page
  qsizetype lines = 1;
  qreal lineHeight = 0;
  qreal padding = 0;  // above and below the lines together
  bool breakable = false;
  bool keepWithNext = false;
  int table = -1;
  Repeat repeat = Repeat::kNothing;
  std::function<void(QPainter&, qreal y, qsizetype from, qsizetype to)> paint;

  qreal Height(qsizetype from, qsizetype to) const {
    return qreal(to - from) * lineHeight + padding;
  }
  qreal Height() const { return Height(0, lines); }
};

struct Placed {
  const Item* item;
  qreal y;
  qsizetype from;
  qsizetype to;
};

// A row up to this many lines never breaks; a taller one breaks only where at least
// kMinLinesAtBreak of its lines stay on the page it starts on.
constexpr qsizetype kWholeRowLines = 8;
constexpr qsizetype kMinLinesAtBreak = 3;

class Flow {
 public:
  explicit Flow(QPaintDevice& device)
      : device_(device), mm_(device.logicalDpiY() / 25.4), width_(device.width()) {}

  qreal mm() const { return mm_; }
  qreal width() const { return width_; }

  void AddText(const QString& text, const QFont& font, const QColor& color, qreal spaceBefore,
               bool keepWithNext) {
    const QFontMetricsF metrics(font, &device_);
    const QStringList lines = Wrap(text, font, width_, &device_);
    for (qsizetype i = 0; i < lines.size(); ++i) {
      Item item;
      item.spaceBefore = i == 0 ? spaceBefore : 0;
      item.lineHeight = metrics.lineSpacing();
      item.keepWithNext = keepWithNext || i + 1 < lines.size();
      item.paint = [line = lines[i], font, color, ascent = metrics.ascent()](
                       QPainter& painter, qreal y, qsizetype, qsizetype) {
        painter.setFont(font);
        painter.setPen(color);
        painter.drawText(QPointF(0, y + ascent), line);
      };
      items_.push_back(std::move(item));
    }
  }

  // A table: `note` (where given: a paragraph in place of a column all rows share), its
  // header, then its rows. A page the table continues on opens with `repeatTitle` (where
  // given), then the header unless the note goes on there. The note and the first rows
  // keep with the header and the last row with the one before it, so no page holds a
  // lone heading or a lone row.
  void AddTable(std::shared_ptr<const Table> table, const QStringList& header,
                std::vector<TableRow> rows, qreal spaceBefore, const QString& repeatTitle,
                const QString& note = QString()) {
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
    repeat.header = head;
    head.repeat = Repeat::kNothing;  // the heading before it moves along

    if (!note.isEmpty()) {
      const QFont font = Font(kBodyPoints);
      const QFontMetricsF metrics(font, &device_);
      auto lines = std::make_shared<const QStringList>(Wrap(note, font, width_, &device_));
      Item item;
      item.spaceBefore = spaceBefore;
      item.lines = lines->size();
      item.lineHeight = metrics.lineSpacing();
      item.breakable = true;
      item.keepWithNext = true;
      item.table = index;
      item.repeat = Repeat::kTitle;
      item.paint = [lines, font, lineHeight = item.lineHeight, ascent = metrics.ascent()](
                       QPainter& painter, qreal y, qsizetype from, qsizetype to) {
        painter.setFont(font);
        painter.setPen(kMuted);
        for (qsizetype i = from; i < to; ++i) {
          painter.drawText(QPointF(0, y + ascent + qreal(i - from) * lineHeight), (*lines)[i]);
        }
      };
      items_.push_back(std::move(item));
      spaceBefore = 2 * mm_;
      // A note at the foot of a page may push the header over: the section has begun.
      head.repeat = Repeat::kTitle;
    }
    head.spaceBefore = spaceBefore;
    items_.push_back(std::move(head));
    for (std::size_t r = 0; r < rows.size(); ++r) {
      Item item = RowItem(table, std::move(rows[r]), index);
      item.keepWithNext = r + 1 < rows.size() && (r == 0 || r + 2 == rows.size());
      items_.push_back(std::move(item));
    }
    repeats_.push_back(std::move(repeat));
  }

  // A box the width of the page, headed `heading`, with `notes` in it as paragraphs
  // (bulleted where there are several). It may break between lines; a note's lines and
  // the heading with the first line keep together where they fit on a page.
  void AddBox(const QString& heading, const QStringList& notes, qreal spaceBefore) {
    const QFont headingFont = Font(10.5, true);
    const QFont font = Font(kBodyPoints + 0.5);
    const QFontMetricsF metrics(font, &device_);
    const qreal bar = 1.2 * mm_;
    const qreal inset = bar + 3 * mm_;
    const QString bullet = notes.size() > 1 ? QStringLiteral("•  ") : QString();
    const qreal hang = metrics.horizontalAdvance(bullet);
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
        Line line{(i == 0 ? bullet : QString()) + wrapped[i], font, kInk,
                  inset + (i == 0 ? 0 : hang), n > 0 && i == 0 ? 1 * mm_ : 0, 0,
                  i + 1 < wrapped.size()};
        lines.push_back(std::move(line));
      }
    }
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

  TableRow MakeRow(const Table& table, const QStringList& cells, bool bold) const {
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

  // Splits the items into pages of `body` height. A chain of keep-with-next items moves
  // to a new page whole, unless it would not fit on any page.
  std::vector<std::vector<Placed>> Paginate(qreal body) const {
    std::vector<std::vector<Placed>> pages(1);
    qreal y = 0;
    const auto place = [&](const Item& item, qsizetype from, qsizetype to) {
      const qreal top = y > 0 && from == 0 ? y + item.spaceBefore : y;
      pages.back().push_back(Placed{&item, top, from, to});
      y = top + item.Height(from, to);
    };
    const auto newPage = [&](const Item& item) {
      pages.emplace_back();
      y = 0;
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
      for (std::size_t j = i; whole(items_[j]) && items_[j].keepWithNext && j + 1 < items_.size();
           ++j) {
        need += items_[j + 1].spaceBefore + start(items_[j + 1]);
      }
      if (need > body) need = item.spaceBefore + start(item);
      if (y > 0 && y + need > body) newPage(item);

      // A row starts here with at least its first lines (`need` saw to that); what does
      // not fit goes on, page after page. At least one line a page, however small the page.
      qsizetype from = 0;
      while (item.breakable) {
        const auto fit =
            std::max<qsizetype>(1, qsizetype((body - y - item.padding) / item.lineHeight));
        if (fit >= item.lines - from) break;
        place(item, from, from + fit);
        from += fit;
        newPage(item);
      }
      place(item, from, item.lines);
    }
    return pages;
  }

 private:
  Item RowItem(std::shared_ptr<const Table> table, TableRow row, int index) const {
    Item item;
    item.lines = row.lines;
    item.lineHeight = table->lineHeight;
    item.padding = 2 * table->padY;
    item.breakable = true;
    item.table = index;
    item.repeat = Repeat::kTitleAndHeader;
    item.paint = [table, shared = std::make_shared<const TableRow>(std::move(row))](
                     QPainter& painter, qreal y, qsizetype from, qsizetype to) {
      PaintRow(painter, *table, *shared, from, to, y);
    };
    return item;
  }

  QPaintDevice& device_;
  qreal mm_;
  qreal width_;
  struct Repeated {
    std::vector<Item> title;
    Item header;
  };

  std::vector<Item> items_;
  std::vector<Repeated> repeats_;
};

// Keeps the rows, grouped by section (where the list has them) and then by status, in
// input order, until the pages are laid out.
class PagesLayout {
 public:
  void Begin(const ReportInfo& info) {
    info_ = info;
    sections_.clear();
    sectionIndex_.clear();
    notes_.clear();
    notesLeftOut_ = 0;
  }

  void Add(const Row& row, std::size_t statusIndex) {
    // Title rows, headers, footers and blank lines belong to the file, not the report.
    if (statusIndex == kNoStatus || statusIndex == kHeaderRow) return;
    // An index past the list would be a caller's mistake; the row still gets printed.
    statusIndex = std::min(statusIndex, info_.statuses.size());
    std::vector<std::vector<Row>>& groups = SectionOf(row).groups;
    if (statusIndex >= groups.size()) groups.resize(statusIndex + 1);
    groups[statusIndex].push_back(row);
    if (filled_.size() < row.size()) filled_.resize(row.size(), false);
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (!filled_[c] && row[c].text.find_first_not_of(" \t") != std::string::npos) filled_[c] = true;
    }
  }

  void AddNote(const std::string& note) {
    if (notes_.size() < kMaxNotes) {
      notes_.push_back(Text(note));
    } else {
      ++notesLeftOut_;
    }
  }

  std::optional<FormatError> Paint(QPagedPaintDevice& device) const;

 private:
  // Notes printed; a file with a mismatched footer on every line should not print a book.
  static constexpr std::size_t kMaxNotes = 1'000;

  struct Section {
    std::string name;                      // empty for rows that name none
    std::vector<std::vector<Row>> groups;  // by status index; the last past them, unknown
  };

  Section& SectionOf(const Row& row) {
    std::string name;
    if (info_.sectionColumn) {
      const std::size_t column = *info_.sectionColumn;
      if (column < row.size()) name = row[column].text;
      if (name.find_first_not_of(" \t\r\n") == std::string::npos) name.clear();
    }
    const auto [found, added] = sectionIndex_.try_emplace(name, sections_.size());
    if (added) sections_.push_back(Section{name, {}});
    return sections_[found->second];
  }

  // The output row's columns printed in each table, the one that numbers the children
  // first where the list has one.
  std::vector<std::size_t> Shown() const;
  // Whether a column of the list numbers the children (ReportInfo::numberColumn), so
  // that the report adds no numbers of its own.
  bool NumberedByList() const;
  // A status's group by its meaning and code, for its heading and its continuation.
  QString StatusName(std::size_t status) const;
  QString SectionTitle(const Section& section) const;

  ReportInfo info_;
  std::vector<Section> sections_;  // in the order they first come
  std::unordered_map<std::string, std::size_t> sectionIndex_;
  std::vector<QString> notes_;
  std::size_t notesLeftOut_ = 0;
  std::vector<bool> filled_;  // the columns some printed row has text in
};

bool PagesLayout::NumberedByList() const {
  const std::size_t n = info_.header.size();
  // An input column: not one of Ay, Durum, Açıklama, nor the section's.
  return info_.numberColumn && n >= 3 && *info_.numberColumn < n - 3 &&
         info_.numberColumn != info_.sectionColumn;
}

// All but Durum, which the group's heading already says (the last three are Ay, Durum,
// Açıklama), the section, which its heading says, and the list's columns that no child
// fills (those a report's merged cells leave empty).
std::vector<std::size_t> PagesLayout::Shown() const {
  std::vector<std::size_t> shown;
  const std::size_t n = info_.header.size();
  if (NumberedByList()) shown.push_back(*info_.numberColumn);
  for (std::size_t c = 0; c < n; ++c) {
    if (n >= 3 && c == n - 2) continue;
    if (c == info_.sectionColumn) continue;
    if (n >= 3 && c < n - 3 && !filled_.empty() && (c >= filled_.size() || !filled_[c])) continue;
    if (NumberedByList() && c == *info_.numberColumn) continue;
    shown.push_back(c);
  }
  return shown;
}

// The Açıklama every row of a group has, where they all have the same: a status's
// explanation, which the group then prints once instead of on every row.
std::optional<QString> SharedNote(const ReportInfo& info, const std::vector<Row>& rows) {
  const std::size_t n = info.header.size();
  if (n < 3 || rows.empty()) return std::nullopt;
  const auto note = [n](const Row& row) -> const std::string& {
    static const std::string none;
    return n - 1 < row.size() ? row[n - 1].text : none;
  };
  const std::string& first = note(rows.front());
  for (const Row& row : rows) {
    if (note(row) != first) return std::nullopt;
  }
  return RightTrimmed(Text(first));
}

QString PagesLayout::StatusName(std::size_t status) const {
  if (status >= info_.statuses.size()) return QStringLiteral("Durumu bilinmeyen satırlar");
  const StatusInfo& info = info_.statuses[status];
  return QStringLiteral("%1 (%2)").arg(Text(info.label), Text(info.code));
}

QString PagesLayout::SectionTitle(const Section& section) const {
  if (section.name.empty()) return QStringLiteral("Şubesi belirtilmemiş");
  return Text(section.name);
}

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
    m.natural[0] = std::max(m.natural[0], metrics.horizontalAdvance(QString::number(largest)));
    m.minimum[0] = m.natural[0];
  }
  for (std::size_t c = 0; c < n; ++c) {
    if (c >= first && !anyValue[c]) m.alignRight[c] = false;
    m.natural[c] += 2 * padX;
    m.minimum[c] += 2 * padX;
  }
  return m;
}

std::vector<QString> ListHeader(const ReportInfo& info, const std::vector<std::size_t>& shown,
                                bool numbered) {
  std::vector<QString> header;
  if (numbered) header.push_back(QStringLiteral("Sıra"));
  for (std::size_t c : shown) header.push_back(Text(info.header[c]));
  return header;
}

// The same columns without the last.
ColumnMeasure WithoutLast(ColumnMeasure m) {
  m.natural.pop_back();
  m.minimum.pop_back();
  m.alignRight.pop_back();
  m.widestValue.pop_back();
  return m;
}

// The width the columns want on a page `width` wide: every column its natural width
// except the widest, which settles for a third of the page (or less, if that is enough).
qreal WantedWidth(const ColumnMeasure& m, qreal width) {
  if (m.natural.empty()) return 0;
  const auto widest = std::max_element(m.natural.begin(), m.natural.end());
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

std::optional<FormatError> PagesLayout::Paint(QPagedPaintDevice& device) const {
  const qreal mm = device.logicalDpiY() / 25.4;
  const std::vector<std::size_t> shown = Shown();
  const bool numbered = !NumberedByList();  // a "Sıra" column of the report's own
  const std::vector<QString> listHeader = ListHeader(info_, shown, numbered);

  // Every group that gets a table, in print order.
  struct Group {
    const Section* section;
    std::size_t status;
    const std::vector<Row>* rows;
    std::optional<QString> note;  // the Açıklama all its rows share
  };
  std::vector<Group> groups;
  for (const Section& section : sections_) {
    for (std::size_t g = 0; g < section.groups.size(); ++g) {
      if (section.groups[g].empty()) continue;
      groups.push_back(
          Group{&section, g, &section.groups[g], SharedNote(info_, section.groups[g])});
    }
  }
  std::vector<const std::vector<Row>*> groupRows;
  std::vector<bool> noteApart;
  bool withNotes = false;  // some group's table has the Açıklama column
  bool withoutNotes = false;
  for (const Group& group : groups) {
    groupRows.push_back(group.rows);
    noteApart.push_back(group.note.has_value());
    (group.note ? withoutNotes : withNotes) = true;
  }
  const auto measureAt = [&](const Table& table) {
    return MeasureColumns(device, table.font, table.boldFont, table.padX, 30 * mm, listHeader,
                          shown, numbered, groupRows, noteApart);
  };
  // The widest of the tables that will be printed.
  const auto wantedWidth = [&](const ColumnMeasure& m, qreal width) {
    qreal wanted = 0;
    if (withNotes) wanted = WantedWidth(m, width);
    if (withoutNotes) wanted = std::max(wanted, WantedWidth(WithoutLast(m), width));
    return wanted;
  };
  const Table base = MakeTable(device, kBodyPoints);
  Table listBase = base;
  ColumnMeasure measure = measureAt(listBase);
  const QSizeF paper = device.pageLayout().pageSize().size(QPageSize::Millimeter);
  const qreal portraitWidth = (std::min(paper.width(), paper.height()) - 2 * kMarginMm) * mm;
  device.setPageMargins(QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                        QPageLayout::Millimeter);
  device.setPageOrientation(wantedWidth(measure, portraitWidth) > portraitWidth
                                ? QPageLayout::Landscape
                                : QPageLayout::Portrait);
  // A register too wide even so gets a smaller type, in half points, down to 7 pt.
  const qreal wanted = wantedWidth(measure, device.width());
  if (wanted > device.width()) {
    const qreal points =
        std::max(kSmallestPoints, std::floor(2 * kBodyPoints * device.width() / wanted) / 2);
    listBase = MakeTable(device, points);
    measure = measureAt(listBase);
  }

  Flow flow(device);
  const QFont footerFont = Font(7.5);
  const QFontMetricsF footerMetrics(footerFont, &device);
  const qreal footerHeight = footerMetrics.lineSpacing() + 3 * mm;
  const qreal body = device.height() - footerHeight;

  // The list by name where it has one ("1/A, 1/İ", a file's name), then the school year.
  if (info_.listName.empty()) {
    flow.AddText(Text(info_.title), Font(18, true), kAccent, 0, true);
    flow.AddText(QStringLiteral("Kayıt durumu listesi"), Font(12), kMuted, 0.5 * mm, false);
  } else {
    flow.AddText(Text(info_.listName), Font(18, true), kAccent, 0, true);
    flow.AddText(Text(info_.title) + QStringLiteral(" · Kayıt durumu listesi"), Font(12), kMuted,
                 0.5 * mm, false);
  }
  if (!info_.dateColumnName.empty()) {
    flow.AddText(QStringLiteral("Doğum tarihi sütunu: ") + Text(info_.dateColumnName), Font(10),
                 kInk, 2 * mm, false);
  }
  if (!info_.rulesName.empty()) {
    flow.AddText(Text(info_.rulesName), Font(10, true), kInk, 5 * mm, !info_.regulation.empty());
  }
  if (!info_.regulation.empty()) {
    flow.AddText(Text(info_.regulation), Font(9), kMuted, 0.8 * mm, false);
  }
  if (!notes_.empty()) {
    QStringList notes(notes_.begin(), notes_.end());
    if (notesLeftOut_ > 0) {
      notes << QStringLiteral("… ve %1 uyarı daha.").arg(QString::number(notesLeftOut_));
    }
    flow.AddBox(notes.size() == 1 ? QStringLiteral("Uyarı") : QStringLiteral("Uyarılar"), notes,
                5 * mm);
  }

  // The counts per status, every status listed, then the total.
  std::vector<std::size_t> counts(info_.statuses.size() + 1, 0);
  for (const Group& group : groups) counts[group.status] += group.rows->size();
  flow.AddText(QStringLiteral("Duruma göre öğrenci sayıları"), Font(11, true), kAccent, 6 * mm,
               true);
  {
    auto table = std::make_shared<Table>(base);
    const QFontMetricsF boldMetrics(table->boldFont, &device);
    const QStringList header{QStringLiteral("Durum"), QStringLiteral("Anlamı"),
                             QStringLiteral("Sayı")};
    std::vector<QStringList> cells;
    std::size_t total = 0;
    for (std::size_t g = 0; g < counts.size(); ++g) {
      const std::size_t count = counts[g];
      total += count;
      if (g < info_.statuses.size()) {
        cells.push_back(
            {Text(info_.statuses[g].code), Text(info_.statuses[g].label), QString::number(count)});
      } else if (count > 0) {
        cells.push_back({QStringLiteral("?"), QStringLiteral("Durumu bilinmeyen satırlar"),
                         QString::number(count)});
      }
    }
    cells.push_back({QStringLiteral("Toplam"), QString(), QString::number(total)});
    std::vector<qreal> natural(3, 0);
    std::vector<qreal> minimum(3, 0);
    for (std::size_t c = 0; c < 3; ++c) {
      const QString& title = header[qsizetype(c)];
      natural[c] = boldMetrics.horizontalAdvance(title);
      minimum[c] = natural[c];
      for (const QStringList& row : cells) {
        const QString& text = row[qsizetype(c)];
        natural[c] = std::max(natural[c], boldMetrics.horizontalAdvance(text));
        minimum[c] = std::max(minimum[c], std::min(WidestWord(text, boldMetrics), 30 * mm));
      }
      natural[c] += 2 * table->padX;
      minimum[c] += 2 * table->padX;
    }
    natural[2] = std::max(natural[2], 18 * mm);
    table->widths = FitWidths(natural, minimum, flow.width());
    table->alignRight = {false, false, true};
    std::vector<TableRow> rows;
    for (std::size_t r = 0; r < cells.size(); ++r) {
      rows.push_back(flow.MakeRow(*table, cells[r], r + 1 == cells.size()));
    }
    flow.AddTable(table, header, std::move(rows), 2 * mm, QString());
  }

  auto list = std::make_shared<Table>(listBase);
  list->widths = FitWidths(measure.natural, measure.minimum, flow.width());
  list->alignRight = measure.alignRight;
  // Whatever the columns leave goes to the last one, Açıklama, so long notes wrap less.
  const qreal spare = flow.width() - list->Width();
  if (spare > 0 && !list->widths.empty()) list->widths.back() += spare;
  const QStringList headerCells(listHeader.begin(), listHeader.end());

  // The tables of groups whose Açıklama stands once above them.
  std::shared_ptr<Table> compact;
  QStringList compactHeader = headerCells;
  if (withoutNotes) {
    const ColumnMeasure m = WithoutLast(measure);
    compact = std::make_shared<Table>(listBase);
    compact->widths = FitWidths(m.natural, m.minimum, flow.width());
    compact->alignRight = m.alignRight;
    compactHeader.removeLast();
    // The table spans the page like the others. The room goes to the text column with
    // the longest values, the names in a class list, rather than to one with a long header.
    std::size_t roomy = compact->widths.size() - 1;
    for (std::size_t c = 0; c < compact->widths.size(); ++c) {
      if (!compact->alignRight[c] &&
          (compact->alignRight[roomy] || m.widestValue[c] > m.widestValue[roomy])) {
        roomy = c;
      }
    }
    const qreal room = flow.width() - compact->Width();
    if (room > 0) compact->widths[roomy] += room;
  }
  const bool sectioned = info_.sectionColumn.has_value();
  const Section* current = nullptr;
  for (const Group& group : groups) {
    const QString status = StatusName(group.status);
    QString continued = status + QStringLiteral(" — devam");
    if (sectioned) {
      const QString section = SectionTitle(*group.section);
      continued = section + QStringLiteral(" · ") + continued;
      if (group.section != current) {
        // The section's heading with its own counts, status by status.
        current = group.section;
        std::size_t children = 0;
        QStringList parts;
        for (std::size_t g = 0; g < current->groups.size(); ++g) {
          const std::size_t count = current->groups[g].size();
          if (count == 0) continue;
          children += count;
          const QString label = g < info_.statuses.size() ? Text(info_.statuses[g].label)
                                                          : QStringLiteral("Durumu bilinmeyen");
          parts << QStringLiteral("%1: %2").arg(label, QString::number(count));
        }
        flow.AddText(QStringLiteral("%1 — %2 öğrenci").arg(section, QString::number(children)),
                     Font(15, true), kAccent, 11 * mm, true);
        flow.AddText(parts.join(QStringLiteral(" · ")), Font(9.5), kMuted, 0.8 * mm, true);
      }
    }
    const std::vector<Row>& source = *group.rows;
    flow.AddText(QStringLiteral("%1 — %2 öğrenci").arg(status, QString::number(source.size())),
                 Font(12, true), sectioned ? kInk : kAccent, sectioned ? 6 * mm : 9 * mm, true);
    const std::shared_ptr<const Table> table = group.note ? compact : list;
    std::vector<TableRow> rows;
    rows.reserve(source.size());
    for (std::size_t r = 0; r < source.size(); ++r) {
      const Row& row = source[r];
      QStringList cells;
      if (numbered) cells << QString::number(r + 1);
      // A compact table has no cell for the last, Açıklama: MakeRow leaves it unread.
      for (std::size_t c : shown) cells << (c < row.size() ? Text(row[c].text) : QString());
      TableRow printed = flow.MakeRow(*table, cells, false);
      printed.stripe = r % 2 == 1;
      rows.push_back(std::move(printed));
    }
    if (group.note) {
      flow.AddTable(table, compactHeader, std::move(rows), 2 * mm, continued, *group.note);
    } else {
      flow.AddTable(table, headerCells, std::move(rows), 2 * mm, continued);
    }
  }
  if (groups.empty()) {
    flow.AddText(QStringLiteral("Listede öğrenci yok."), Font(10), kInk, 9 * mm, false);
  }

  const auto pages = flow.Paginate(body);
  const QString note =
      QStringLiteral("yasliste ile hazırlandı · %1")
          .arg(QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")));

  QPainter painter;
  if (!painter.begin(&device)) {
    return FormatError{FormatError::Kind::Io,
                       "Sayfalar yazdırılamadı: yazıcı ya da dosya açılamadı."};
  }
  painter.setRenderHint(QPainter::Antialiasing);
  for (std::size_t p = 0; p < pages.size(); ++p) {
    if (p > 0 && !device.newPage()) {
      painter.end();
      return FormatError{FormatError::Kind::Io, "Sayfalar yazdırılamadı: yeni sayfa açılamadı."};
    }
    for (const Placed& placed : pages[p]) {
      placed.item->paint(painter, placed.y, placed.from, placed.to);
    }

    const qreal top = device.height() - footerMetrics.lineSpacing();
    painter.setPen(QPen(kRule, device.logicalDpiY() / 254.0));
    painter.drawLine(QPointF(0, top - 1.5 * mm), QPointF(flow.width(), top - 1.5 * mm));
    painter.setFont(footerFont);
    painter.setPen(kMuted);
    const qreal baseline = top + footerMetrics.ascent();
    painter.drawText(QPointF(0, baseline), note);
    const QString number = QStringLiteral("Sayfa %1 / %2").arg(p + 1).arg(pages.size());
    painter.drawText(QPointF(flow.width() - footerMetrics.horizontalAdvance(number), baseline),
                     number);
  }
  if (!painter.end()) {
    return FormatError{FormatError::Kind::Io, "Sayfalar yazdırılamadı."};
  }
  return std::nullopt;
}

class PagesWriter final : public ListWriter {
 public:
  explicit PagesWriter(QPagedPaintDevice& device) : device_(device) {}
  void Begin(const ReportInfo& info) override { layout_.Begin(info); }
  void Add(const Row& row, std::size_t statusIndex) override { layout_.Add(row, statusIndex); }
  void AddNote(const std::string& note) override { layout_.AddNote(note); }
  std::optional<FormatError> Finish(const std::vector<std::size_t>&) override {
    return layout_.Paint(device_);
  }

 private:
  QPagedPaintDevice& device_;
  PagesLayout layout_;
};

class PdfWriter final : public ListWriter {
 public:
  explicit PdfWriter(std::string path) : path_(std::move(path)) {}
  void Begin(const ReportInfo& info) override {
    title_ = Text(info.title);
    if (!info.listName.empty()) title_ = Text(info.listName) + QStringLiteral(" — ") + title_;
    layout_.Begin(info);
  }
  void Add(const Row& row, std::size_t statusIndex) override { layout_.Add(row, statusIndex); }
  void AddNote(const std::string& note) override { layout_.AddNote(note); }

  std::optional<FormatError> Finish(const std::vector<std::size_t>&) override {
    QFile file(QString::fromStdString(path_));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      return FormatError{FormatError::Kind::Io,
                         "PDF dosyası oluşturulamadı: klasör yok ya da yazma izni yok."};
    }
    {
      QPdfWriter pdf(&file);
      pdf.setResolution(300);
      pdf.setPageSize(QPageSize(QPageSize::A4));
      pdf.setTitle(title_);
      pdf.setCreator(QStringLiteral("yasliste"));
      if (auto error = layout_.Paint(pdf)) return error;
    }
    // close() forgets an earlier write error once its own flush succeeds: ask first.
    const bool written = file.flush() && file.error() == QFileDevice::NoError;
    file.close();
    if (!written || file.error() != QFileDevice::NoError) {
      return FormatError{FormatError::Kind::Io,
                         "PDF dosyası yazılamadı; diskte yer kalmamış olabilir."};
    }
    return std::nullopt;
  }

 private:
  std::string path_;
  QString title_;
  PagesLayout layout_;
};

}  // namespace

std::unique_ptr<ListWriter> MakePagesWriter(QPagedPaintDevice& device) {
  return std::make_unique<PagesWriter>(device);
}

std::unique_ptr<ListWriter> MakePdfWriter(const std::string& path) {
  return std::make_unique<PdfWriter>(path);
}

}  // namespace yas::formats
