// SPDX-License-Identifier: GPL-3.0-or-later
// The parse of an .ods package's content.xml: the tables' names, and one table's rows as
// runs of repeated rows and cells. Internal to the reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/ods.h"
#include "formats/zip_xml.h"

namespace yas::formats::ods {

using zipxml::Kind;

inline constexpr zipxml::DocumentWords kWords{".ods", "hesap tablosu", "Hesap tablosunun", "Hesap tablosunu",
                                              ""};
inline constexpr std::string_view kContent = "content.xml";

// What the parse of content.xml holds of a sheet: a run of rows, the empty ones before
// it and its cells repeated as often as the file says.
struct RowRun {
  std::uint64_t emptyBefore = 0;
  Row cells;
  std::uint64_t repeat = 1;
};

// The elements down to the tables, shared by the scan for sheet names and the reading
// of one sheet: content.xml of anything but a spreadsheet is refused.
class ContentHandler : public zipxml::XmlHandler {
 public:
  enum Tag { kOther, kDocument, kBody, kSpreadsheet, kNextTag };

  bool sawSpreadsheet() const { return sawSpreadsheet_; }

 protected:
  // The elements down to office:spreadsheet; what is inside it is the caller's.
  int StartOutline(std::string_view ns, std::string_view name, int parent);
  int NotASpreadsheet();

 private:
  bool sawSpreadsheet_ = false;
};

// The tables' names, their contents skipped.
class TableNamesHandler final : public ContentHandler {
 public:
  explicit TableNamesHandler(const OdsLimits& limits) : limits_(limits) {}

  int Start(std::string_view ns, std::string_view name, const XML_Char** attributes, int parent) override;

  std::vector<std::string> names;

 private:
  const OdsLimits& limits_;
};

// Turns one table into row runs: each <table:table-row> ends in the queue, and the parse
// pauses there so that no more than a run or two are held.
class SheetHandler final : public ContentHandler {
 public:
  enum Tag {
    kTable = kNextTag,
    kRowGroup,  // header rows, row groups: rows inside
    kRow,
    kCell,
    kCovered,
    kCellBlock,  // lists and sections inside a cell: paragraphs inside
    kParagraph,
    kSpan,  // text inside a paragraph: spans, links, fields
  };

  SheetHandler(const OdsLimits& limits, std::size_t target, std::deque<RowRun>& queue)
      : limits_(limits), target_(target), queue_(queue) {}

  // The chosen table has ended: nothing after it is read.
  bool done() const { return done_; }
  // Tables seen, the chosen one's included.
  std::size_t tables() const { return tables_; }

  int Start(std::string_view ns, std::string_view name, const XML_Char** attributes, int parent) override;
  void Text(std::string_view text, int tag) override;
  void End(int tag) override;

 private:
  std::uint64_t RowNumber() const { return rowsGiven_ + pendingRows_ + 1; }
  std::uint64_t ColumnNumber() const { return cells_.size() + pendingCells_ + 1; }
  std::string Here() const { return CellName(ColumnNumber(), RowNumber()); }

  void Fail(Kind kind, std::string message) {
    if (!failure) failure = FormatError{kind, std::move(message)};
  }

  std::uint64_t Repeat(const XML_Char* text);
  void StartRow(const XML_Char** attributes);
  void StartCell(const XML_Char** attributes, bool covered);
  void TooLong();
  void Append(std::string_view text);
  void Special(std::string_view text, std::uint64_t count);
  std::optional<Cell> Bad(std::string_view what, const std::optional<std::string>& value);
  std::optional<Cell> MakeCell();
  void FinishCell();
  void FinishRow();

  const OdsLimits& limits_;
  const std::size_t target_;
  std::deque<RowRun>& queue_;
  std::size_t tables_ = 0;
  bool done_ = false;

  std::uint64_t rowsGiven_ = 0;    // rows queued, the empty ones before them included
  std::uint64_t pendingRows_ = 0;  // empty rows since, saturating
  std::uint64_t cellCount_ = 0;
  std::uint64_t rowRepeat_ = 1;
  Row cells_;
  std::uint64_t pendingCells_ = 0;  // empty cells since the last with a value, saturating
  std::size_t rowBytes_ = 0;

  // The cell being read.
  std::uint64_t cellRepeat_ = 1;
  bool covered_ = false;
  std::string valueType_;
  bool isError_ = false;
  bool formula_ = false;
  std::optional<std::string> value_, dateValue_, timeValue_, booleanValue_, stringValue_;
  std::string text_;
  std::size_t paragraphs_ = 0;
  bool paragraphHasText_ = false;
  bool pendingSpace_ = false;
};

}  // namespace yas::formats::ods
