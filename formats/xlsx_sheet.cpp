// SPDX-License-Identifier: GPL-3.0-or-later
// The .xlsx worksheet parser: rows numbered and in order, cells placed by their
// references, and each value made a cell by its type and its style's number format.
#include "formats/xlsx_sheet.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "formats/cell_values.h"

namespace yas::formats::xlsx {

using namespace std::chrono;
using namespace zipxml;

namespace {

// Both numbers are 1-based, so zero can mean "not known yet" in the handler's row_ and column_.
struct CellRef {
  std::uint64_t column = 0;
  std::uint64_t row = 0;
};

// "C7" as column 3, row 7; nullopt for anything else. Up to seven letters, so that a
// column far beyond Excel's is told apart from a broken reference.
std::optional<CellRef> ParseCellRef(std::string_view text) {
  CellRef ref;
  std::size_t letters = 0;
  for (; letters < text.size(); ++letters) {
    const char c = text[letters];
    const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    if (upper < 'A' || upper > 'Z') break;
    if (letters == 7) return std::nullopt;
    // Letters count in base 26 with A as 1 and no zero digit: "AB" gives 1, then 1 * 26 + 2 = 28.
    // Seven letters reach about 8.35 billion, which needs the 64-bit type.
    ref.column = ref.column * 26 + static_cast<std::uint64_t>(upper - 'A' + 1);
  }
  const std::string_view digits = text.substr(letters);
  if (letters == 0 || digits.empty() || digits.front() < '0' || digits.front() > '9') return std::nullopt;
  const auto row = ParseUnsigned<std::uint64_t>(digits);
  // Comparing with the trimmed length refuses trailing space such as "C7 ", and the check on the
  // first character above has already refused a sign, a space or a "$".
  if (!row || *row == 0 || digits.size() != Trim(digits).size()) return std::nullopt;
  ref.row = *row;
  return ref;
}

Cell TextCell(std::string text) {
  Cell cell;
  cell.text = std::move(text);
  return cell;
}

constexpr sys_days kLastDay = sys_days{9999y / December / 31};

// The match is exact and case-sensitive; nullopt makes StartCell reject the cell instead of
// guessing how to read its value.
std::optional<CellType> ParseCellType(std::string_view t) {
  if (t == "n") return CellType::Number;
  if (t == "s") return CellType::Shared;
  if (t == "inlineStr") return CellType::Inline;
  if (t == "str") return CellType::FormulaText;
  if (t == "b") return CellType::Boolean;
  if (t == "e") return CellType::Error;
  if (t == "d") return CellType::Date;
  return std::nullopt;
}

}  // namespace

// The tag returned for an element comes back as the parent of its children. An element in an
// unexpected place gets kOther, and so does everything beneath it, so a <t> inside a phonetic
// <rPh> never reaches the cell's text.
int SheetHandler::Start(std::string_view /*ns*/, std::string_view name, const XML_Char** attributes,
                        int parent) {
  switch (parent) {
    case kRoot:
      return name == "worksheet" ? kWorksheet : kOther;
    case kWorksheet:
      return name == "sheetData" ? kSheetData : kOther;
    case kSheetData:
      if (name != "row") return kOther;
      StartRow(attributes);
      return kRow;
    case kRow:
      if (name != "c") return kOther;
      StartCell(attributes);
      return kCell;
    case kCell:
      if (name == "v") {
        value_.clear();
        hasValue_ = true;
        return kValue;
      }
      if (name == "is") {
        inline_.clear();
        return kInline;
      }
      // Only the presence of a formula matters, so its text is not collected; MakeCell uses the
      // flag to spot a missing result.
      if (name == "f") hasFormula_ = true;
      return kOther;
    case kInline:
      if (name == "t") return kT;
      return name == "r" ? kRun : kOther;
    case kRun:
      return name == "t" ? kT : kOther;
    default:
      return kOther;
  }
}

void SheetHandler::Text(std::string_view text, int tag) {
  std::string* into = tag == kValue ? &value_ : tag == kT ? &inline_ : nullptr;
  if (!into) return;
  // The parser may hand over one text in several pieces, so the limit is tested against what has
  // already gathered plus the new piece, before appending.
  if (into->size() + text.size() > limits_.maxCellBytes) {
    failure = FormatError{Kind::TooLarge, Here() + " hücresindeki metin çok uzun (en çok " +
                                              SizeText(limits_.maxCellBytes) + ")."};
    return;
  }
  *into += text;
}

void SheetHandler::End(int tag) {
  if (tag == kCell) {
    FinishCell();
  } else if (tag == kRow) {
    FinishRow();
    pause = true;
  }
}

// Row numbers rise strictly; a row without one follows the one before.
bool SheetHandler::SetRow(std::uint64_t number) {
  // Compares with lastRow_, which moves only in FinishRow, so the row being read is checked
  // against the last finished one. As lastRow_ starts at 0, the first row may have any number from
  // 1 to maxRows.
  if (number > limits_.maxRows) {
    Fail(Kind::TooLarge, "Sayfada çok fazla satır var (en çok " + std::to_string(limits_.maxRows) + ").");
    return false;
  }
  if (number <= lastRow_) {
    Fail(Kind::Malformed, "Sayfadaki satırlar sırasız: " + std::to_string(number) + ". satır, " +
                              std::to_string(lastRow_) + ". satırdan sonra geliyor.");
    return false;
  }
  row_ = number;
  return true;
}

void SheetHandler::StartRow(const XML_Char** attributes) {
  row_ = 0;  // not known until a reference says, or the row ends
  column_ = 0;
  cells_.clear();
  rowBytes_ = 0;
  if (const XML_Char* r = Attribute(attributes, "r")) {
    const auto number = ParseUnsigned<std::uint64_t>(r);
    if (!number || *number == 0) {
      return Fail(Kind::Malformed, "Sayfada geçersiz bir satır numarası var: " + Quoted(r) + ".");
    }
    SetRow(*number);
  }
}

void SheetHandler::StartCell(const XML_Char** attributes) {
  hasValue_ = false;
  hasFormula_ = false;
  value_.clear();
  inline_.clear();
  if (const XML_Char* r = Attribute(attributes, "r")) {
    const auto ref = ParseCellRef(r);
    if (!ref) return Fail(Kind::Malformed, "Sayfada geçersiz bir hücre adresi var: " + Quoted(r) + ".");
    if (ref->column > limits_.maxColumns) return TooManyColumns();
    // A <row> without a number takes it from its first cell that has a reference; after that, each
    // reference in the row must agree with it.
    if (row_ == 0) {
      if (!SetRow(ref->row)) return;
    } else if (ref->row != row_) {
      return Fail(Kind::Malformed, CellName(ref->column, ref->row) + " hücresi " + std::to_string(row_) +
                                       ". satırın içinde duruyor.");
    }
    // Columns must rise strictly, so a repeated column is refused too. FinishCell depends on this:
    // column_ stays above cells_.size(), and its subtraction cannot wrap.
    if (ref->column <= column_) {
      return Fail(Kind::Malformed, "Sayfanın " + std::to_string(row_) + ". satırındaki hücreler sırasız (" +
                                       CellName(ref->column, ref->row) + ").");
    }
    column_ = ref->column;
  } else {
    // With no reference, the cell sits just right of the previous one: after C7 comes D7. If the
    // row is unnumbered as well, it becomes the one after the last finished row.
    if (row_ == 0 && !SetRow(lastRow_ + 1)) return;
    if (++column_ > limits_.maxColumns) return TooManyColumns();
  }

  const XML_Char* t = Attribute(attributes, "t");
  const auto type = ParseCellType(t ? Trim(t) : "n");
  // Quoting t is possible here because it cannot be null: a missing attribute was read as "n",
  // which is a known type.
  if (!type) return Fail(Kind::Malformed, Here() + " hücresinin türü bilinmiyor: " + Quoted(t) + ".");
  type_ = *type;

  // Cleared for each cell so that the previous cell's format does not carry over; null stays for a
  // cell with no style or an undefined one.
  format_ = nullptr;
  if (const XML_Char* s = Attribute(attributes, "s")) {
    const auto style = ParseUnsigned<std::size_t>(s);
    if (!style) {
      return Fail(Kind::Malformed, Here() + " hücresinin biçim numarası geçersiz: " + Quoted(s) + ".");
    }
    format_ = styles_.Of(*style);
  }
}

void SheetHandler::TooManyColumns() {
  Fail(Kind::TooLarge, "Sayfada çok fazla sütun var (en çok " + std::to_string(limits_.maxColumns) + ").");
}

// Returns nullopt only after a failure has been recorded; a blank cell is an empty Cell instead.
// Inline text is handled first because it comes from <is>, and the test for a missing <v> would
// discard it.
std::optional<Cell> SheetHandler::MakeCell() {
  const std::string_view value = Trim(value_);
  if (type_ == CellType::Inline) return TextCell(DecodeEscapes(inline_));
  // A formula's text result may be empty; any other result has a value.
  if (hasFormula_ && (!hasValue_ || (value.empty() && type_ != CellType::FormulaText))) {
    Cell cell;
    cell.uncachedFormula = true;
    return cell;
  }
  if (!hasValue_) return Cell{};
  static const std::string kGeneral;
  const std::string& code = format_ ? format_->code : kGeneral;
  switch (type_) {
    case CellType::Number: {
      if (value.empty()) return Cell{};
      const auto number = ParseNumber(value);
      if (!number) return Bad("geçersiz sayı");
      // The format decides whether a number is a date. The workbook's date system matters only
      // then: the same serial falls 1462 days later in the 1904 system.
      return format_ && format_->date ? SerialDateCell(*number, date1904_, code) : NumberCell(*number, code);
    }
    case CellType::Shared: {
      const auto index = ParseUnsigned<std::size_t>(value);
      if (!index) return Bad("geçersiz paylaşılan metin sırası");
      // Indexes start at 0, so with 3 strings index 3 is already refused. The check must come
      // first, since SharedStrings' operator[] does no bounds check.
      if (*index >= strings_.size()) {
        Fail(Kind::Malformed, Here() + " hücresi olmayan bir paylaşılan metne başvuruyor (sıra " +
                                  std::to_string(*index) + ").");
        return std::nullopt;
      }
      return TextCell(std::string(strings_[*index]));
    }
    case CellType::FormulaText:
      // Takes value_ rather than the trimmed view, so spaces around a formula's text are kept.
      return TextCell(DecodeEscapes(value_));
    case CellType::Boolean:
      if (value == "1" || value == "true") return TextCell("TRUE");
      if (value == "0" || value == "false") return TextCell("FALSE");
      if (value.empty()) return Cell{};
      return Bad("geçersiz mantıksal değer");
    case CellType::Error:
      return TextCell(std::string(value));
    case CellType::Date: {
      if (value.empty()) return Cell{};
      const auto when = ParseIsoDateTime(value);
      // Accepts dates from year 1 up to and including 31 December 9999. The null test has to stay
      // first, as the others dereference the result.
      if (!when || when->date.year() < year{1} || sys_days{when->date} > kLastDay)
        return Bad("geçersiz tarih");
      return DateTimeCell(sys_days{when->date}, when->time, code);
    }
    case CellType::Inline:
      break;
  }
  return Cell{};
}

std::optional<Cell> SheetHandler::Bad(std::string_view what) {
  Fail(Kind::Malformed, Here() + " hücresinde " + std::string(what) + ": " + Quoted(value_) + ".");
  return std::nullopt;
}

// Empty cells are not stored: a later cell fills the gap, and trailing ones vanish.
void SheetHandler::FinishCell() {
  auto cell = MakeCell();
  // A failed cell and a blank one both stop here, but a formula without a stored result is kept
  // even though its text is empty.
  if (!cell || (cell->text.empty() && !cell->date && !cell->number && !cell->uncachedFormula)) return;
  rowBytes_ += cell->text.size();
  if (rowBytes_ > limits_.maxRowBytes) {
    return Fail(Kind::TooLarge, "Sayfanın " + std::to_string(row_) + ". satırı çok büyük (en çok " +
                                    SizeText(limits_.maxRowBytes) + ").");
  }
  // Counts the blanks that fill the gap as well as the cell itself: with only A stored, a cell in
  // D adds 4 - 1 = 3, for B, C and D.
  const std::uint64_t added = column_ - cells_.size();
  // Written as a subtraction so that a large count cannot overflow; the min keeps the remaining
  // allowance from going below zero.
  if (added > limits_.maxCells - std::min(cellCount_, limits_.maxCells)) {
    return Fail(Kind::TooLarge,
                "Sayfada çok fazla hücre var (en çok " + std::to_string(limits_.maxCells) + ").");
  }
  cellCount_ += added;
  // Pads with empty cells up to the column before this one, so the push puts column n at index n -
  // 1.
  cells_.resize(column_ - 1);
  cells_.push_back(std::move(*cell));
}

// A row with no number and no stored cells is still numbered and queued. Skipped numbers are not
// filled in here: after rows 2 and 5 are queued, the reader's Next gives empty rows for 1, 3 and
// 4.
void SheetHandler::FinishRow() {
  if (row_ == 0 && !SetRow(lastRow_ + 1)) return;
  lastRow_ = row_;
  queue_.push_back({row_, std::move(cells_)});
  // A moved-from container has no guaranteed contents, so the next row begins with a new one.
  cells_ = Row();
}

}  // namespace yas::formats::xlsx
