// SPDX-License-Identifier: GPL-3.0-or-later
// The printed pages' flow (Qt Gui): lines of text, boxes and tables as items that know
// their height and paint themselves, split into pages so that a heading keeps with what
// follows it and a table's title and header come again on the pages it goes on to; the
// pages painted with their footers, on a printer or into a PDF file.
#pragma once

#include <QColor>
#include <QFont>
#include <QPaintDevice>
#include <QPainter>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "formats/table.h"

class QPagedPaintDevice;
class QPdfWriter;

namespace yas::formats::pages {

inline constexpr qreal kBodyPoints = 9;
inline constexpr qreal kMarginMm = 15;  // on every side of the printed pages

inline const QColor kInk(0x1a, 0x1a, 0x1a);
inline const QColor kAccent(0x1f, 0x3a, 0x5f);
inline const QColor kMuted(0x55, 0x5b, 0x63);
inline const QColor kRule(0xc3, 0xca, 0xd2);
inline const QColor kHeaderFill(0xe3, 0xe9, 0xf0);
inline const QColor kStripe(0xf4, 0xf6, 0xf8);
inline const QColor kWarning(0x9a, 0x5b, 0x00);
inline const QColor kWarningFill(0xfd, 0xf3, 0xe1);

// Liberation Sans, the face the pages are laid out for, at `points`.
QFont Font(qreal points, bool bold = false);
QString Text(const std::string& utf8);
QString RightTrimmed(QString s);
// The text's own lines, carriage returns dropped.
QStringList Paragraphs(const QString& text);

// The lines `text` takes in `width`: broken at its own line breaks, then between words,
// and inside a word only where the word alone is wider than the column.
QStringList Wrap(const QString& text, const QFont& font, qreal width, QPaintDevice* device);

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

// Lines [from, to) of an item, with their top at y.
struct Placed {
  const Item* item;
  qreal y;
  qsizetype from;
  qsizetype to;
};

class Flow {
 public:
  explicit Flow(QPaintDevice& device)
      : device_(device), mm_(device.logicalDpiY() / 25.4), width_(device.width()) {}

  qreal mm() const { return mm_; }
  qreal width() const { return width_; }

  void AddText(const QString& text, const QFont& font, const QColor& color, qreal spaceBefore,
               bool keepWithNext);

  // A table: `note` (where given: a paragraph in place of a column all rows share), its
  // header, then its rows. A page the table continues on opens with `repeatTitle` (where
  // given), then the header unless the note goes on there. The note and the first rows
  // keep with the header and the last row with the one before it, so no page holds a
  // lone heading or a lone row.
  void AddTable(std::shared_ptr<const Table> table, const QStringList& header,
                std::vector<TableRow> rows, qreal spaceBefore, const QString& repeatTitle,
                const QString& note = QString());

  // A box the width of the page, headed `heading`, with `notes` in it as paragraphs
  // (bulleted where there are several). It may break between lines; a note's lines and
  // the heading with the first line keep together where they fit on a page.
  void AddBox(const QString& heading, const QStringList& notes, qreal spaceBefore);

  // An item of the caller's own making (a list of facts, lines to sign on).
  void Add(Item item) { items_.push_back(std::move(item)); }

  // A row of `table` with `cells` wrapped to its columns; a cell past them is left out.
  TableRow MakeRow(const Table& table, const QStringList& cells, bool bold) const;

  // Splits the items into pages of `body` height. A chain of keep-with-next items moves
  // to a new page whole, unless it would not fit on any page.
  std::vector<std::vector<Placed>> Paginate(qreal body) const;

 private:
  struct Repeated {
    std::vector<Item> title;
    Item header;
  };

  Item RowItem(std::shared_ptr<const Table> table, TableRow row, int index) const;
  // The note above a table that all its rows share, as one breakable item.
  Item NoteItem(const QString& note, qreal spaceBefore, int table) const;

  QPaintDevice& device_;
  qreal mm_;
  qreal width_;
  std::vector<Item> items_;
  std::vector<Repeated> repeats_;
};

// Paints the flow's pages on `device`, each with a rule and `footer` at its foot on the
// left and "Sayfa N / M" on the right.
std::optional<FormatError> PaintPages(QPagedPaintDevice& device, const Flow& flow,
                                      const QString& footer);

// A PDF file at `path`: A4, 300 dpi, fonts embedded, `title` and `creator` (where
// given) in its properties, its pages painted by `paint`. Io errors where the file cannot
// be made or written out.
std::optional<FormatError> WritePdfFile(
    const std::string& path, const QString& title, const QString& creator,
    const std::function<std::optional<FormatError>(QPdfWriter&)>& paint);

}  // namespace yas::formats::pages
