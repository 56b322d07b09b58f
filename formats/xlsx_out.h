// SPDX-License-Identifier: GPL-3.0-or-later
// SpreadsheetML for the workbook writer: worksheets written a row at a time into deflated
// pieces, the cell styles, and the small parts that tie a package together. No Qt.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/zip_out.h"

namespace yas::formats {

// The cell formats a workbook uses: a weight and a number format code. Style 0 is the
// default one, plain and General.
class StylesOut {
 public:
  unsigned Style(bool bold, const std::string& code);
  std::string Xml() const;

 private:
  std::map<std::pair<bool, std::string>, unsigned> styles_;
  std::vector<std::pair<bool, unsigned>> cellFormats_;  // bold, number format id
  std::map<std::string, unsigned> numberFormats_;       // code -> id, custom ids from 164
};

// A cell range, zero-based and inclusive.
struct CellRange {
  std::size_t firstRow = 0, firstColumn = 0, lastRow = 0, lastColumn = 0;
};

// "A1" for (0, 0), "XFD1048576" for the last cell of a sheet.
std::string CellName(std::size_t row, std::size_t column);
// "A1:F31"; a single cell as "A1".
std::string RangeName(const CellRange& range);

// One worksheet. Cells come row by row and, within a row, left to right; the rows are
// deflated as they come, and what goes in front of them (the used range, the frozen
// rows, the columns' widths) is written at the end.
class SheetOut {
 public:
  // `text` must be well-formed UTF-8; it is escaped as Excel escapes text.
  void Text(std::size_t row, std::size_t column, std::string_view text, unsigned style);
  void Number(std::size_t row, std::size_t column, double value, unsigned style);
  // A width in characters of the default font, as Excel's column width dialog counts.
  void Width(std::size_t firstColumn, std::size_t lastColumn, double width);
  // Keeps the rows above `row` in view.
  void FreezeAbove(std::size_t row) { frozenRows_ = row; }
  void Filter(const CellRange& range) { filter_ = range; }
  void Select() { selected_ = true; }
  const std::optional<CellRange>& filter() const { return filter_; }

  // Ends the sheet and adds it to `zip` as `name`.
  void WriteTo(ZipOut& zip, const char* name);

 private:
  void StartCell(std::size_t row, std::size_t column, unsigned style);
  void EndRow();
  std::string Head() const;
  std::string Tail() const;

  DeflatedPiece body_;
  std::string row_;  // the row being written
  std::optional<std::size_t> rowNumber_;
  std::optional<CellRange> used_;
  std::map<std::size_t, std::pair<std::size_t, double>> widths_;  // first -> last, width
  std::size_t frozenRows_ = 0;
  std::optional<CellRange> filter_;
  bool selected_ = false;
};

// The package's parts around the sheets, named in order; the filter of the sheet that
// has one goes into the workbook as Excel keeps it.
struct SheetName {
  std::string name;
  std::optional<CellRange> filter;
};
std::string ContentTypesXml(std::size_t sheets);
std::string PackageRelsXml();
std::string WorkbookXml(const std::vector<SheetName>& sheets);
std::string WorkbookRelsXml(std::size_t sheets);

}  // namespace yas::formats
