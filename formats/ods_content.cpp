// SPDX-License-Identifier: GPL-3.0-or-later
// content.xml of an .ods package parsed: the tables' names, and one table's cells made
// from their value types, their paragraphs' text and their repeat counts.
#include "formats/ods_content.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <utility>

#include "formats/cell_values.h"

namespace yas::formats::ods {

using namespace std::chrono;
using namespace zipxml;

namespace {

// Elements and attributes are matched by these namespace names, not by prefix, so a file may bind
// whatever prefixes it likes.
constexpr std::string_view kOfficeNs = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr std::string_view kTableNs = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
constexpr std::string_view kTextNs = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
constexpr std::string_view kCalcExtNs =
    "urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0";

// Tests the room left before adding, so the sum sticks at the maximum instead of wrapping. Repeat
// counts come from the file: a wrapped total would look small and pass the limit checks.
std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) {
  return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max()
                                                           : a + b;
}

Cell TextCell(std::string text) {
  Cell cell;
  cell.text = std::move(text);
  return cell;
}

// A number 0 is a value, since `number` is then set. A formula without a stored result also
// counts, so that it keeps its place in the row.
bool IsEmpty(const Cell& cell) {
  return cell.text.empty() && !cell.date && !cell.number && !cell.uncachedFormula;
}

// An xsd:duration as LibreOffice writes a time ("PT09H30M00S", "-PT36H00M00.5S"), in
// days. Years and months have no fixed length and are refused.
std::optional<double> ParseDuration(std::string_view text) {
  text = Trim(text);
  const bool negative = text.starts_with('-');
  if (negative) text.remove_prefix(1);
  // The shortest form accepted has three characters, such as "P1D".
  if (!text.starts_with('P') || text.size() < 3) return std::nullopt;
  text.remove_prefix(1);
  double seconds = 0;
  bool inTime = false;
  bool any = false;
  while (!text.empty()) {
    // 'T' separates days from the time and may come once. It decides what the units mean: 'M' is
    // minutes after it, and before it months, which are refused below.
    if (text.front() == 'T') {
      if (inTime) return std::nullopt;
      inTime = true;
      text.remove_prefix(1);
      continue;
    }
    const auto unitAt = text.find_first_not_of("0123456789.");
    // Refuses a unit without a number before it and a number without a unit after it.
    if (unitAt == 0 || unitAt == std::string_view::npos) return std::nullopt;
    const auto value = ParseNumber(text.substr(0, unitAt));
    if (!value || *value < 0) return std::nullopt;
    const char unit = text[unitAt];
    if (!inTime && unit == 'D') {
      seconds += *value * 86400;
    } else if (inTime && unit == 'H') {
      seconds += *value * 3600;
    } else if (inTime && unit == 'M') {
      seconds += *value * 60;
    } else if (inTime && unit == 'S') {
      seconds += *value;
    } else {
      return std::nullopt;
    }
    any = true;
    text.remove_prefix(unitAt + 1);
  }
  if (!any || !std::isfinite(seconds)) return std::nullopt;
  // "PT09H30M00S" is 32400 + 1800 = 34200 seconds, and 34200 / 86400 is 0.3958... days.
  const double result = seconds / 86400;
  // The test for zero keeps "-PT0S" from becoming negative zero.
  return negative && result != 0 ? -result : result;
}

}  // namespace

// Follows the fixed frame from the root to the spreadsheet element. The tag returned becomes
// `parent` for the element's children. kOther has no case of its own here or in the handlers, so
// everything below such an element is ignored.
int ContentHandler::StartOutline(std::string_view ns, std::string_view name, int parent) {
  if (parent == kRoot) {
    if (ns != kOfficeNs || name != "document-content") return NotASpreadsheet();
    return kDocument;
  }
  if (parent == kDocument && ns == kOfficeNs && name == "body") return kBody;
  if (parent == kBody && ns == kOfficeNs) {
    // Another office element inside the body, such as that of a text document, means the file is
    // OpenDocument but no spreadsheet.
    if (name != "spreadsheet") return NotASpreadsheet();
    sawSpreadsheet_ = true;
    return kSpreadsheet;
  }
  return kOther;
}

// Returns a tag so that StartOutline can set the failure and leave in one statement.
int ContentHandler::NotASpreadsheet() {
  failure = FormatError{Kind::NotAList, "Dosya bir OpenDocument belgesi ama hesap tablosu değil."};
  return kOther;
}

int TableNamesHandler::Start(std::string_view ns, std::string_view name, const XML_Char** attributes,
                             int parent) {
  // Only tables directly below the spreadsheet element are sheets. Returning kOther for each skips
  // its contents, so a table nested deeper is not listed.
  if (parent == kSpreadsheet && ns == kTableNs && name == "table") {
    if (names.size() >= limits_.maxSheets) {
      failure = PartError(kWords, Kind::TooLarge, std::string(kContent),
                          "nde çok fazla sayfa var (en çok " + std::to_string(limits_.maxSheets) + ").");
      return kOther;
    }
    const XML_Char* tableName = Attribute(attributes, kTableNs, "name");
    // names.size() is read before the push, so it is the number of sheets before this one.
    names.push_back(SheetName(tableName ? tableName : "", names.size()));
    return kOther;
  }
  return StartOutline(ns, name, parent);
}

// A state machine over the parent's tag: each case accepts the children that have a meaning there,
// prepares the state for them and returns their tag. Whatever is not recognised becomes kOther and
// is skipped with all it contains.
int SheetHandler::Start(std::string_view ns, std::string_view name, const XML_Char** attributes, int parent) {
  switch (parent) {
    case kSpreadsheet:
      if (ns != kTableNs || name != "table") return kOther;
      // tables_ counts every table, so that target_ is an index in the same order as the listed
      // names. The tables not asked for are skipped as kOther.
      return tables_++ == target_ ? int{kTable} : int{kOther};
    case kTable:
    case kRowGroup:
      if (ns != kTableNs) return kOther;
      if (name == "table-row") {
        StartRow(attributes);
        return kRow;
      }
      // Groups are transparent: they share the case of kTable, so their rows, at any depth of
      // nesting, are read as rows of the table.
      if (name == "table-header-rows" || name == "table-row-group" || name == "table-rows")
        return kRowGroup;
      return kOther;
    case kRow:
      if (ns != kTableNs) return kOther;
      if (name == "table-cell") {
        StartCell(attributes, false);
        return kCell;
      }
      if (name == "covered-table-cell") {
        StartCell(attributes, true);
        return kCovered;
      }
      return kOther;
    case kCell:
    case kCellBlock:
      if (ns != kTextNs) return kOther;  // annotations, drawings
      if (name == "p" || name == "h") {
        // The line break goes between paragraphs, so none comes before the first. An empty
        // paragraph still counts: "a", "", "b" gives "a\n\nb".
        if (paragraphs_++ > 0) Append("\n");
        // Drops the space still pending from the end of the paragraph before.
        pendingSpace_ = false;
        paragraphHasText_ = false;
        return kParagraph;
      }
      // Lists and sections add nothing themselves; their paragraphs join the cell's text like
      // direct ones.
      if (name == "list" || name == "list-item" || name == "list-header" || name == "section") {
        return kCellBlock;
      }
      return kOther;
    case kParagraph:
    case kSpan:
      if (ns != kTextNs) return kOther;  // drawings, annotations anchored in the text
      if (name == "s") {
        const XML_Char* count = Attribute(attributes, kTextNs, "c");
        const auto spaces = count ? ParseUnsigned<std::uint64_t>(count) : std::nullopt;
        // A count that is absent, unreadable or 0 stands for one space.
        Special(std::string_view(" "), spaces && *spaces > 0 ? *spaces : 1);
        return kOther;
      }
      if (name == "tab") {
        Special("\t", 1);
        return kOther;
      }
      if (name == "line-break") {
        Special("\n", 1);
        return kOther;
      }
      // Footnotes and ruby annotations are no part of the paragraph's text.
      if (name == "note" || name == "ruby-text") return kOther;
      // Other text elements, links for example, are treated as spans: their text belongs to the
      // paragraph.
      return kSpan;
    case kRoot:
    case kDocument:
    case kBody:
      return StartOutline(ns, name, parent);
    // Covers kCovered as well: the contents of a covered cell are not read, as MakeCell leaves it
    // empty anyway.
    default:
      return kOther;
  }
}

void SheetHandler::Text(std::string_view text, int tag) {
  // Takes text directly inside a paragraph or span. White space between the elements of a row or a
  // cell arrives with other tags and is dropped.
  if (tag != kParagraph && tag != kSpan) return;
  // White space runs collapse to one space, and none starts or ends a paragraph.
  std::size_t start = 0;
  // The state lives in members, because one paragraph may arrive in several calls, split anywhere
  // or by spans. For "a  b": "a" is appended, both spaces set the same flag, then one space and
  // "b" are appended. The failure test stops the loop once the cell is too long.
  while (start < text.size() && !failure) {
    const auto space = text.find_first_of(" \t\r\n", start);
    const std::string_view word =
        text.substr(start, space == std::string_view::npos ? space : space - start);
    if (!word.empty()) {
      if (pendingSpace_) Append(" ");
      pendingSpace_ = false;
      Append(word);
      paragraphHasText_ = true;
    }
    if (space == std::string_view::npos) break;
    // Without text before it, the space would start the paragraph, so it is not noted.
    if (paragraphHasText_) pendingSpace_ = true;
    start = space + 1;
  }
}

void SheetHandler::End(int tag) {
  switch (tag) {
    case kCell:
    case kCovered:
      FinishCell();
      break;
    case kRow:
      FinishRow();
      // Requests a stop after every row, so that finished rows can be taken before more of the
      // sheet is parsed.
      pause = true;
      break;
    case kTable:
      // Empty rows still waiting in pendingRows_ are not queued here, which is how the empty tail
      // of a sheet disappears.
      done_ = true;
      pause = true;
      break;
    default:
      break;
  }
}

// A repeat count: 1 where the file gives none.
std::uint64_t SheetHandler::Repeat(const XML_Char* text) {
  if (!text) return 1;
  const auto count = ParseUnsigned<std::uint64_t>(text);
  // A count of 0 is refused like an unreadable one. The 1 returned after the failure merely gives
  // the caller a usable value; FinishCell and FinishRow return on `failure`.
  if (!count || *count == 0) {
    Fail(Kind::Malformed, "Sayfanın " + std::to_string(RowNumber()) +
                              ". satırında geçersiz bir tekrar sayısı var: " + Quoted(text) + ".");
    return 1;
  }
  return *count;
}

void SheetHandler::StartRow(const XML_Char** attributes) {
  cells_.clear();
  // Empty cells left over from the end of the previous row are dropped here. pendingRows_ is not
  // reset, since it has to last from row to row.
  pendingCells_ = 0;
  rowBytes_ = 0;
  rowRepeat_ = Repeat(Attribute(attributes, kTableNs, "number-rows-repeated"));
}

// The attributes are read in one pass: a list has millions of cells.
void SheetHandler::StartCell(const XML_Char** attributes, bool covered) {
  // Every per-cell member has to be reset here, because one handler serves all cells. A value left
  // over from the cell before would be taken for this one's in MakeCell.
  covered_ = covered;
  text_.clear();
  paragraphs_ = 0;
  pendingSpace_ = false;
  paragraphHasText_ = false;
  valueType_.clear();
  isError_ = formula_ = false;
  value_ = dateValue_ = timeValue_ = booleanValue_ = stringValue_ = std::nullopt;
  const XML_Char* repeat = nullptr;
  for (; *attributes; attributes += 2) {
    const std::string_view ns = NamespaceOf(attributes[0]);
    const std::string_view name = LocalName(attributes[0]);
    const XML_Char* value = attributes[1];
    if (ns == kOfficeNs) {
      if (name == "value-type") valueType_ = value;
      if (name == "value") value_ = value;
      if (name == "date-value") dateValue_ = value;
      if (name == "time-value") timeValue_ = value;
      if (name == "boolean-value") booleanValue_ = value;
      if (name == "string-value") stringValue_ = value;
    } else if (ns == kTableNs) {
      if (name == "formula") formula_ = true;
      if (name == "number-columns-repeated") repeat = value;
    } else if (ns == kCalcExtNs && name == "value-type") {
      // This extension attribute is used for one thing, to recognise an error result; the ordinary
      // type still comes from the office namespace.
      isError_ = std::string_view(value) == "error";
    }
  }
  cellRepeat_ = Repeat(repeat);
  // This text comes from an attribute and does not go through Append, so its length needs a check
  // of its own.
  if (stringValue_ && stringValue_->size() > limits_.maxCellBytes) TooLong();
}

void SheetHandler::TooLong() {
  Fail(Kind::TooLarge,
       Here() + " hücresindeki metin çok uzun (en çok " + SizeText(limits_.maxCellBytes) + ").");
}

void SheetHandler::Append(std::string_view text) {
  // Checked before the text is added, so text_ stays within the limit and a refused piece leaves
  // it unchanged.
  if (text_.size() + text.size() > limits_.maxCellBytes) return TooLong();
  text_ += text;
}

// Spaces, a tab or a line break the file marks as such: kept whatever is around them.
void SheetHandler::Special(std::string_view text, std::uint64_t count) {
  // An ordinary space noted before the marked character is kept: "a", a space, then a tab gives "a
  // \t".
  if (pendingSpace_) Append(" ");
  pendingSpace_ = false;
  // Marked white space counts as text, so an ordinary space after it is not taken for one at the
  // paragraph's start.
  paragraphHasText_ = true;
  // Compares the count with the room left instead of adding, as the file may name a number near
  // the top of 64 bits. With 10 bytes of 32767 used, up to 32757 fit. The callers pass one-byte
  // texts, so the count is also the number of bytes.
  if (count > limits_.maxCellBytes - std::min<std::size_t>(text_.size(), limits_.maxCellBytes)) {
    return TooLong();
  }
  for (std::uint64_t i = 0; i < count; ++i) text_ += text;
}

// Has the return type of MakeCell, so that a refused value is reported and passed on in one
// statement.
std::optional<Cell> SheetHandler::Bad(std::string_view what, const std::optional<std::string>& value) {
  Fail(Kind::Malformed,
       Here() + " hücresinde " + std::string(what) + ": " + Quoted(value.value_or("")) + ".");
  return std::nullopt;
}

std::optional<Cell> SheetHandler::MakeCell() {
  // The order of the tests matters: a covered cell is empty whatever its attributes say, and an
  // error gives its shown text before its value type could ask for a number.
  if (covered_) return Cell{};
  if (isError_) return TextCell(std::move(text_));
  const auto uncached = [&]() -> std::optional<Cell> {
    Cell cell;
    cell.uncachedFormula = true;
    return cell;
  };
  if (valueType_ == "float" || valueType_ == "percentage" || valueType_ == "currency") {
    // A missing value is acceptable for a formula whose result was not stored. In a cell without a
    // formula it is refused like an unreadable number.
    if (!value_ && formula_) return uncached();
    const auto number = value_ ? ParseNumber(*value_) : std::nullopt;
    if (!number) return Bad("geçersiz sayı", value_);
    return NumberCell(*number);
  }
  if (valueType_ == "date") {
    if (!dateValue_ && formula_) return uncached();
    const auto when = dateValue_ ? ParseIsoDateTime(*dateValue_) : std::nullopt;
    if (!when) return Bad("geçersiz tarih", dateValue_);
    // Dates outside these years are valid in the file, so they are not refused; the cell falls
    // back on its paragraphs' text.
    if (when->date.year() < year{1} || when->date.year() > year{9999}) return TextCell(std::move(text_));
    return DateTimeCell(sys_days{when->date}, when->time);
  }
  if (valueType_ == "time") {
    if (!timeValue_ && formula_) return uncached();
    const auto days = timeValue_ ? ParseDuration(*timeValue_) : std::nullopt;
    if (!days) return Bad("geçersiz süre", timeValue_);
    return NumberCell(*days, "[h]:mm:ss");
  }
  if (valueType_ == "boolean") {
    // The shown text comes first, as it is in the document's language; the stored value is used
    // only when there is no text.
    if (!text_.empty()) return TextCell(std::move(text_));
    if (!booleanValue_) return formula_ ? uncached() : Cell{};
    if (Trim(*booleanValue_) == "true") return TextCell("TRUE");
    if (Trim(*booleanValue_) == "false") return TextCell("FALSE");
    return Bad("geçersiz mantıksal değer", booleanValue_);
  }
  // Needs the type to be missing: a formula typed as a string with empty text has a stored result,
  // the empty string.
  if (valueType_.empty() && formula_ && text_.empty()) return uncached();
  // Reached for strings, for cells without a type and for types not named above. The attribute,
  // where present, replaces the paragraphs' text.
  if (stringValue_) return TextCell(std::move(*stringValue_));
  return TextCell(std::move(text_));
}

// Empty cells wait: a later value places them, the row's end drops them.
void SheetHandler::FinishCell() {
  auto cell = MakeCell();
  if (!cell || failure) return;
  if (IsEmpty(*cell)) {
    // A cell repeated thousands of times without a value costs one addition here; no cells are
    // made for it.
    pendingCells_ = SaturatingAdd(pendingCells_, cellRepeat_);
    return;
  }
  const std::uint64_t room = limits_.maxColumns - cells_.size();  // cells_ never passes the limit
  // Two comparisons, since pendingCells_ plus cellRepeat_ could overflow. With 3 cells placed,
  // room is 16381; 16000 waiting leave 381, so a value repeated 400 times is refused.
  if (pendingCells_ > room || cellRepeat_ > room - pendingCells_) {
    return Fail(Kind::TooLarge,
                "Sayfada çok fazla sütun var (en çok " + std::to_string(limits_.maxColumns) + ").");
  }
  // cellRepeat_ is within maxColumns now, so the product is far from overflowing.
  rowBytes_ += cell->text.size() * cellRepeat_;
  // The size is charged for all repeats before any copy is made, so a long text repeated many
  // times fails without using the memory.
  if (rowBytes_ > limits_.maxRowBytes) {
    return Fail(Kind::TooLarge, "Sayfanın " + std::to_string(RowNumber()) + ". satırı çok büyük (en çok " +
                                    SizeText(limits_.maxRowBytes) + ").");
  }
  // The waiting empty cells now become real ones, which puts the value in its own column.
  cells_.resize(cells_.size() + pendingCells_);
  pendingCells_ = 0;
  // Makes one copy fewer than the count, and the last place takes the cell itself: a repeat of 3
  // is two copies and one move.
  for (std::uint64_t i = 1; i < cellRepeat_; ++i) cells_.push_back(*cell);
  cells_.push_back(std::move(*cell));
}

// Empty rows wait as cells do.
void SheetHandler::FinishRow() {
  if (failure) return;
  // A row of empty cells alone also ends here, because FinishCell adds to cells_ only when a value
  // comes.
  if (cells_.empty()) {
    pendingRows_ = SaturatingAdd(pendingRows_, rowRepeat_);
    return;
  }
  // The number of rows that come before this one, the waiting empty ones included. With 10 given
  // and 5 waiting, a row repeated twice has before = 15 and leaves rowsGiven_ at 17.
  const std::uint64_t before = SaturatingAdd(rowsGiven_, pendingRows_);
  // A saturated count is caught by the first test, which also keeps the subtraction in the second
  // from going below zero.
  if (before > limits_.maxRows || rowRepeat_ > limits_.maxRows - before) {
    return Fail(Kind::TooLarge,
                "Sayfada çok fazla satır var (en çok " + std::to_string(limits_.maxRows) + ").");
  }
  // Both factors are within the row and column limits.
  const std::uint64_t added = cells_.size() * rowRepeat_;
  // The limit is measured against what the rows stand for: 20 cells repeated 1000 times are
  // charged as 20000, although the queue holds them once.
  if (added > limits_.maxCells - std::min<std::uint64_t>(cellCount_, limits_.maxCells)) {
    return Fail(Kind::TooLarge,
                "Sayfada çok fazla hücre var (en çok " + std::to_string(limits_.maxCells) + ").");
  }
  cellCount_ += added;
  // The entry carries the empty rows before it, the cells once, and the repeat count, so a row
  // repeated many times takes no more memory than a single one.
  queue_.push_back({pendingRows_, std::move(cells_), rowRepeat_});
  rowsGiven_ = before + rowRepeat_;
  pendingRows_ = 0;
  // Gives the moved-from row a known, empty state again.
  cells_ = Row();
}

}  // namespace yas::formats::ods
