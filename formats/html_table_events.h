// SPDX-License-Identifier: GPL-3.0-or-later
// What the HTML parser's events make of a page's tables: their captions, and the rows of
// the one asked for, each cell in its column as the spans of the rows above leave it.
// Internal to the web-page reader.
#pragma once

#include <libxml/HTMLparser.h>

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/html_table.h"

namespace yas::formats::html {

using Kind = FormatError::Kind;

// Text as a browser lays it out: runs of white space one space, none at the ends or
// around a line break, a block's edge one line break.
class TextBuilder {
 public:
  void Clear() {
    text_.clear();
    space_ = false;
    block_ = false;
  }

  void Add(std::string_view chars);

  // <br>: a line of its own, even an empty one.
  void LineBreak() {
    text_.push_back('\n');
    space_ = false;
    block_ = false;
  }

  // The start or end of a block: a line break before whatever text follows.
  void BlockEdge() { block_ = true; }

  std::size_t size() const { return text_.size(); }

  // The text, without the line breaks at its ends.
  std::string Take();

 private:
  std::string text_;
  bool space_ = false;
  bool block_ = false;
};

// A caption as a sheet's name: on one line, and short; "Tablo 3" for table 3 without one.
std::string SheetName(std::string caption, std::size_t number);

// A cell with text, by its column; the others of a row are empty.
struct PlacedText {
  std::size_t column;
  std::string text;
};
using SparseRow = std::vector<PlacedText>;

// Turns the parser's events into what one pass needs: the survey counts the tables and
// reads their captions; a read of table `selected` lays its cells out in rows.
class TableEvents {
 public:
  TableEvents(const HtmlLimits& limits, std::optional<std::size_t> selected)
      : limits_(limits), selected_(selected) {}

  htmlParserCtxtPtr parser = nullptr;
  std::vector<std::string> captions;  // the survey's: one per table, empty where none
  std::deque<SparseRow> rows;         // the read's: rows laid out, not yet taken
  std::optional<FormatError> failure;
  bool stopped = false;  // a failure, or the table read is over

  void Start(std::string_view name, const xmlChar** attributes);
  void End(std::string_view name);
  void Text(std::string_view text);
  // After the last chunk: a row the page left open ends with it.
  void EndOfPage();

  std::size_t tables() const { return tables_; }

 private:
  // Columns [first, end) taken by a cell of an earlier row through row lastRow.
  struct Span {
    std::size_t first;
    std::size_t end;
    std::size_t lastRow;
  };

  void Fail(Kind kind, std::string message);
  void CheckCellSize();

  bool InSelected() const { return selected_ && !open_.empty() && open_.back() == *selected_; }
  bool InCell() const { return cellOpen_ && InSelected(); }
  bool InCaption() const { return caption_ && !open_.empty() && open_.back() == *caption_; }

  void StartTable();
  void EndTable();
  void BlockEdge();
  bool Charge(std::size_t places);
  void StartRow();
  void StartCell(const xmlChar** attributes);
  void FinishCell();
  void FinishRow();
  void RowGroupEdge();

  const HtmlLimits& limits_;
  const std::optional<std::size_t> selected_;
  int depth_ = 0;
  std::size_t tables_ = 0;              // tables begun so far
  std::vector<std::size_t> open_;       // the tables open around the parser, innermost last
  std::optional<std::size_t> caption_;  // the table whose caption is open
  TextBuilder captionText_;

  // The selected table's layout.
  std::size_t row_ = 0;  // rows begun before the current one
  bool rowOpen_ = false;
  bool cellOpen_ = false;
  std::vector<Span> spans_;  // rowspans from this row and those above
  std::vector<Span> taken_;  // the current row's columns taken from above, merged
  std::size_t nextTaken_ = 0;
  std::size_t column_ = 0;  // where the next cell's search for a free column starts
  std::size_t cellColumn_ = 0;
  std::size_t cells_ = 0;
  SparseRow rowCells_;
  TextBuilder text_;
};

}  // namespace yas::formats::html
