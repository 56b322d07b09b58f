// SPDX-License-Identifier: GPL-3.0-or-later
// A page's tables from the HTML parser's events: captions collected, and one table's
// cells laid out in its grid, colspan and rowspan read as browsers read them.
#include "formats/html_table_events.h"

#include <algorithm>
#include <array>
#include <utility>

#include "formats/html_encoding.h"
#include "formats/reader_support.h"

namespace yas::formats::html {
namespace {

// A caption longer than this is cut for the sheet's name.
constexpr std::size_t kMaxNameBytes = 100;

enum class Element { Other, Table, Caption, RowGroup, Row, Cell, LineBreak, Block };

Element ElementNamed(std::string_view name) {
  static constexpr std::array<std::string_view, 24> kBlocks = {
      "p",   "div",     "li",      "ul",     "ol",     "dl",      "dt",     "dd",
      "h1",  "h2",      "h3",      "h4",     "h5",     "h6",      "pre",    "blockquote",
      "hr",  "address", "center",  "form",   "section", "article", "header", "footer"};
  if (name == "table") return Element::Table;
  if (name == "caption") return Element::Caption;
  if (name == "thead" || name == "tbody" || name == "tfoot") return Element::RowGroup;
  if (name == "tr") return Element::Row;
  if (name == "td" || name == "th") return Element::Cell;
  if (name == "br") return Element::LineBreak;
  if (std::find(kBlocks.begin(), kBlocks.end(), name) != kBlocks.end()) return Element::Block;
  return Element::Other;
}

// A span attribute by HTML's rules for non-negative integers: white space, an optional
// '+', digits, anything after them ignored ("2px" is 2); nullopt where there are none.
std::optional<std::size_t> SpanValue(std::string_view text) {
  // Works as three steps: skip white space, skip at most one '+', then demand a digit. " +3px"
  // gives 3, while "-2", "" and "+ 3" give nullopt, and StartCell then keeps its default of 1.
  std::size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  if (i < text.size() && text[i] == '+') ++i;
  if (i >= text.size() || text[i] < '0' || text[i] > '9') return std::nullopt;
  std::size_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Capping at 2^30 on every digit keeps the next multiplication by ten within a 64-bit size_t,
    // however long the run of digits. StartCell lowers the result to maxSpan afterwards.
    value = std::min<std::size_t>(value * 10 + static_cast<std::size_t>(text[i] - '0'), 1u << 30);
  }
  return value;
}

}  // namespace

// ---- Cell text

void TextBuilder::Add(std::string_view chars) {
  // White space is only noted here and written when a later character needs it, so none ends up at
  // the end of the text. The flags outlive the call, so the result is the same when the parser
  // delivers one run of text in several pieces.
  for (const char c : chars) {
    if (IsSpace(c)) {
      space_ = true;
      continue;
    }
    if (!text_.empty() && text_.back() != '\n') {
      // A block's edge wins over a space: "a</p> <p>b" becomes "a\nb". At the start of the text,
      // or right after a line break, neither is written.
      if (block_) {
        text_.push_back('\n');
      } else if (space_) {
        text_.push_back(' ');
      }
    }
    space_ = false;
    block_ = false;
    text_.push_back(c);
  }
}

std::string TextBuilder::Take() {
  // Only line breaks need trimming, since Add writes a space only in front of another character.
  // Blank lines inside stay: "a<br><br>b" keeps both breaks.
  const std::size_t first = text_.find_first_not_of('\n');
  std::string text;
  if (first != std::string::npos) {
    text = text_.substr(first, text_.find_last_not_of('\n') - first + 1);
  }
  Clear();
  return text;
}

std::string SheetName(std::string caption, std::size_t number) {
  // Take leaves line breaks inside a caption, from <br> or blocks, and a name has to be one line.
  std::replace(caption.begin(), caption.end(), '\n', ' ');
  if (caption.empty()) return "Tablo " + std::to_string(number);
  if (caption.size() <= kMaxNameBytes) return caption;
  // Steps back from the cut to the start of a UTF-8 character. If a two-byte letter fills bytes 99
  // and 100, caption[100] is a continuation byte, so end drops to 99 and the whole letter goes.
  // The size check above keeps caption[end] in range.
  std::size_t end = kMaxNameBytes;
  while (end > 0 && (static_cast<unsigned char>(caption[end]) & 0xC0) == 0x80) --end;
  caption.resize(end);
  // The ellipsis comes on top of kMaxNameBytes, so a cut name can be a few bytes longer than that.
  return caption + "…";
}

// ---- The tables

void TableEvents::Start(std::string_view name, const xmlChar** attributes) {
  if (stopped) return;
  // Counts every element, not just those of tables, and End takes one off for each. With a
  // maxDepth of 256, the 256th level passes and the 257th fails.
  if (++depth_ > limits_.maxDepth) {
    return Fail(Kind::TooLarge, "Dosyadaki HTML öğeleri çok fazla iç içe geçmiş (en çok " +
                                    std::to_string(limits_.maxDepth) + " düzey).");
  }
  switch (ElementNamed(name)) {
    case Element::Table:
      return StartTable();
    case Element::Caption:
      // Captions are collected in the survey alone. There is one caption buffer, so a caption
      // starting while another is open, as in a table nested in a caption, is passed over.
      if (!selected_ && !open_.empty() && !caption_) {
        caption_ = open_.back();
        captionText_.Clear();
      }
      break;
    case Element::RowGroup:
      return RowGroupEdge();
    case Element::Row:
      if (InSelected()) StartRow();
      break;
    case Element::Cell:
      if (InSelected()) StartCell(attributes);
      break;
    case Element::LineBreak:
      if (InCell()) {
        text_.LineBreak();
        CheckCellSize();
      }
      // A long caption is no error: once the buffer holds 400 bytes nothing more is added, and
      // SheetName cuts it anyway.
      if (InCaption() && captionText_.size() < 4 * kMaxNameBytes) captionText_.LineBreak();
      break;
    case Element::Block:
      return BlockEdge();
    case Element::Other:
      break;
  }
}

void TableEvents::End(std::string_view name) {
  if (stopped) return;
  --depth_;
  switch (ElementNamed(name)) {
    case Element::Table:
      return EndTable();
    case Element::Caption:
      if (InCaption()) {
        // The first caption with text wins; a second one in the same table counts only if the
        // earlier one was empty. captions has one entry per table begun, so the table's number is
        // its index.
        if (captions[*caption_].empty()) captions[*caption_] = captionText_.Take();
        caption_.reset();
      }
      break;
    case Element::RowGroup:
      return RowGroupEdge();
    case Element::Row:
      if (InSelected()) FinishRow();
      break;
    case Element::Cell:
      if (InSelected()) FinishCell();
      break;
    case Element::Block:
      return BlockEdge();
    case Element::LineBreak:
    case Element::Other:
      break;
  }
}

void TableEvents::Text(std::string_view text) {
  if (stopped) return;
  // The two branches cannot compete: cells open only in a read, captions only in the survey.
  if (InCell()) {
    text_.Add(text);
    CheckCellSize();
  } else if (InCaption() && captionText_.size() < 4 * kMaxNameBytes) {
    captionText_.Add(text);
  }
}

void TableEvents::EndOfPage() {
  // Searches all open tables instead of asking InSelected, because the page may break off inside a
  // table nested in the selected one, and the outer row must still be given out.
  if (!stopped && selected_ && std::find(open_.begin(), open_.end(), *selected_) != open_.end()) {
    FinishRow();
  }
}

void TableEvents::Fail(Kind kind, std::string message) {
  failure = FormatError{kind, std::move(message)};
  // The flag makes Start, End, Text and EndOfPage return at once, so events that still arrive
  // after the stop change nothing and the first failure is kept.
  stopped = true;
  if (parser) xmlStopParser(parser);
}

void TableEvents::CheckCellSize() {
  // Checked after the text was added, so the buffer can exceed the limit by what one event
  // brought, but no further.
  if (text_.size() <= limits_.maxCellBytes) return;
  Fail(Kind::TooLarge, "Tablonun " + std::to_string(row_ + 1) + ". satırındaki bir hücre çok uzun (en çok " +
                           SizeText(limits_.maxCellBytes) + ").");
}

// Cells count against maxCells by the places they take, the empty ones included.
bool TableEvents::Charge(std::size_t places) {
  // The count runs over the whole table and is not reset per row. On false the failure is already
  // set, and the caller must return without placing anything.
  cells_ += places;
  if (cells_ <= limits_.maxCells) return true;
  Fail(Kind::TooLarge, "Tabloda çok fazla hücre var (en çok " + std::to_string(limits_.maxCells) + ").");
  return false;
}

void TableEvents::StartTable() {
  // Must come before the push below: InCell holds only while the selected table is the innermost
  // one.
  if (InCell()) text_.BlockEdge();
  if (tables_ == limits_.maxTables) {
    return Fail(Kind::TooLarge, "Dosyada çok fazla tablo var (en çok " + std::to_string(limits_.maxTables) + ").");
  }
  if (!selected_) captions.emplace_back();
  // Tables are numbered from 0 in the order they start, nested ones included. The survey and a
  // read count alike, which is why a sheet's index can serve as `selected`.
  open_.push_back(tables_++);
}

// The table read ends the pass; a nested one's end is a block's edge in its cell.
void TableEvents::EndTable() {
  // A </table> with no table open is ignored.
  if (open_.empty()) return;
  if (InSelected()) {
    FinishRow();
    stopped = true;
    if (parser) xmlStopParser(parser);
    return;
  }
  // A caption still open when its table ends is forgotten; otherwise it would keep later captions
  // from being opened.
  if (caption_ == open_.back()) caption_.reset();
  // Popping first makes the outer table innermost again, so that InCell can see the cell around
  // the nested table.
  open_.pop_back();
  if (InCell()) text_.BlockEdge();
}

void TableEvents::BlockEdge() {
  if (InCell()) text_.BlockEdge();
  if (InCaption()) captionText_.BlockEdge();
}

void TableEvents::StartRow() {
  // Closes a row whose </tr> is missing. It also advances row_, which the test on lastRow below
  // relies on.
  FinishRow();
  rowOpen_ = true;
  // Spans that ended above this row go. One begun in row 2 with rowspan 3 has lastRow 4: it is
  // kept for rows 3 and 4 and dropped when row 5 starts.
  std::erase_if(spans_, [&](const Span& span) { return span.lastRow < row_; });
  // This row's taken columns, in order, overlaps merged.
  taken_.clear();
  std::size_t places = 0;
  for (const Span& span : spans_) {
    taken_.push_back(span);
    places += span.end - span.first;
  }
  if (!Charge(places)) return;
  std::sort(taken_.begin(), taken_.end(),
            [](const Span& a, const Span& b) { return a.first < b.first; });
  std::size_t merged = 0;
  for (const Span& span : taken_) {
    // Ranges that touch are joined as well as those that overlap: [1,3) and [3,5) become [1,5), so
    // StartCell skips them in one jump.
    if (merged > 0 && span.first <= taken_[merged - 1].end) {
      taken_[merged - 1].end = std::max(taken_[merged - 1].end, span.end);
    } else {
      taken_[merged++] = span;
    }
  }
  taken_.resize(merged);
  nextTaken_ = 0;
  column_ = 0;
}

void TableEvents::StartCell(const xmlChar** attributes) {
  // A cell outside any <tr> opens a row itself.
  if (!rowOpen_) StartRow();
  FinishCell();
  // Either call above may have failed: StartRow on the cell count, for example, which leaves
  // taken_ unmerged.
  if (stopped) return;
  const std::size_t maxSpan = std::max<std::size_t>(limits_.maxSpan, 1);
  std::size_t colspan = 1;
  std::size_t rowspan = 1;
  for (std::size_t i = 0; attributes && attributes[i]; i += 2) {
    const std::string_view name = reinterpret_cast<const char*>(attributes[i]);
    const char* value = reinterpret_cast<const char*>(attributes[i + 1]);
    // The list alternates names and values and ends with a null name; an attribute written without
    // a value has a null value.
    if (value == nullptr) continue;
    const std::optional<std::size_t> number = SpanValue(value);
    if (!number) continue;
    // As browsers read them: colspan="0" is 1; rowspan="0" runs to the group's end.
    if (EqualsNoCase(name, "colspan")) colspan = std::clamp<std::size_t>(*number, 1, maxSpan);
    // rowspan="0" becomes the largest span allowed, and RowGroupEdge cuts it off where the group
    // ends.
    if (EqualsNoCase(name, "rowspan")) rowspan = *number == 0 ? maxSpan : std::min(*number, maxSpan);
  }
  // The first column that no cell above reaches down into.
  for (;;) {
    while (nextTaken_ < taken_.size() && taken_[nextTaken_].end <= column_) ++nextTaken_;
    // nextTaken_ only moves forward, as column_ never falls within a row. With columns [1,3)
    // taken, the first cell goes to 0 and column_ becomes 1; the second finds 1 taken, jumps to 3
    // and goes there.
    if (nextTaken_ == taken_.size() || taken_[nextTaken_].first > column_) break;
    column_ = taken_[nextTaken_].end;
  }
  if (column_ >= limits_.maxColumns) {
    return Fail(Kind::TooLarge, "Tablonun " + std::to_string(row_ + 1) +
                                    ". satırında çok fazla sütun var (en çok " +
                                    std::to_string(limits_.maxColumns) + ").");
  }
  // A colspan reaching past the last allowed column is shortened, not refused: with 16384 columns,
  // colspan 10 at column 16380 takes 4. The check above makes the width at least 1.
  const std::size_t width = std::min(colspan, limits_.maxColumns - column_);
  if (!Charge(width)) return;
  cellColumn_ = column_;
  column_ += width;
  // A cell of one row needs no span, since column_ has already moved past it. The new span is not
  // added to taken_, which describes rows above.
  if (rowspan != 1) spans_.push_back({cellColumn_, column_, row_ + rowspan - 1});
  cellOpen_ = true;
  text_.Clear();
}

void TableEvents::FinishCell() {
  if (!cellOpen_) return;
  cellOpen_ = false;
  std::string text = text_.Take();
  // Cells without text are left out, but column_ has already counted them. Columns in rowCells_
  // therefore rise strictly, and the reader takes the last one as the row's width.
  if (!text.empty()) rowCells_.push_back({cellColumn_, std::move(text)});
}

void TableEvents::FinishRow() {
  if (!rowOpen_) return;
  FinishCell();
  // A row without text is pushed too, as an empty SparseRow, so it still comes out as a row.
  rows.push_back(std::move(rowCells_));
  rowCells_.clear();
  rowOpen_ = false;
  ++row_;
}

// A row group's start or end, in the table read, ends the rowspans begun before it.
void TableEvents::RowGroupEdge() {
  if (!InSelected()) return;
  // The open row is given out first; clearing the spans then keeps a rowspan from reaching into
  // the next group.
  FinishRow();
  spans_.clear();
}

}  // namespace yas::formats::html
