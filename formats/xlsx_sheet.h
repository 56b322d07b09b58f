// SPDX-License-Identifier: GPL-3.0-or-later
// The .xlsx worksheet parser: sheetData's rows and cells as the reader gives them out.
// Internal to the reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "formats/xlsx_parts.h"

namespace yas::formats::xlsx {

struct NumberedRow {
  std::uint64_t number;  // 1-based
  Row cells;
};

enum class CellType { Number, Shared, Inline, FormulaText, Boolean, Error, Date };

// Turns sheetData into rows: each <row> ends in the queue, and the parse pauses there
// so that no more than a row or two are held.
class SheetHandler final : public zipxml::XmlHandler {
 public:
  enum Tag { kOther, kWorksheet, kSheetData, kRow, kCell, kValue, kInline, kRun, kT };

  SheetHandler(const XlsxLimits& limits, const SharedStrings& strings, const CellStyles& styles,
               bool date1904, std::deque<NumberedRow>& queue)
      : limits_(limits), strings_(strings), styles_(styles), date1904_(date1904), queue_(queue) {}

  int Start(std::string_view ns, std::string_view name, const XML_Char** attributes, int parent) override;
  void Text(std::string_view text, int tag) override;
  void End(int tag) override;

 private:
  std::string Here() const { return CellName(column_, row_); }
  void Fail(Kind kind, std::string message) { failure = FormatError{kind, std::move(message)}; }

  bool SetRow(std::uint64_t number);
  void StartRow(const XML_Char** attributes);
  void StartCell(const XML_Char** attributes);
  void TooManyColumns();
  std::optional<Cell> MakeCell();
  std::optional<Cell> Bad(std::string_view what);
  void FinishCell();
  void FinishRow();

  const XlsxLimits& limits_;
  const SharedStrings& strings_;
  const CellStyles& styles_;
  const bool date1904_;
  std::deque<NumberedRow>& queue_;

  std::uint64_t lastRow_ = 0;
  std::uint64_t row_ = 0;
  std::uint64_t column_ = 0;
  std::uint64_t cellCount_ = 0;
  std::size_t rowBytes_ = 0;
  Row cells_;
  CellType type_ = CellType::Number;
  const CellStyles::Format* format_ = nullptr;  // null for General
  bool hasValue_ = false;
  bool hasFormula_ = false;
  std::string value_;
  std::string inline_;
};

}  // namespace yas::formats::xlsx
