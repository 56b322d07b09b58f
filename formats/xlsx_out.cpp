// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/xlsx_out.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace yas::formats {
namespace {

// Builds the XML of an .xlsx package as strings, except for worksheet rows, which go to a deflated
// piece as they are finished. Cells collect in one row's buffer that is flushed when the row
// number changes, so memory need not hold a sheet's XML. The text in front of the rows depends on
// all of them, so it is made last and put first when the sheet is added to the zip. Style numbers
// handed out for cells are indexes into the list that the styles part writes. The package parts
// agree only through matching sheet counts, file names and rId numbers.
constexpr std::string_view kXmlDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr std::string_view kMainNamespace =
    "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
constexpr std::string_view kRelationshipTypes =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

void AppendNumber(std::string& out, std::uint64_t n) { out += std::to_string(n); }

// The shortest text that reads back as the same double.
void AppendNumber(std::string& out, double value) {
  char buffer[32];
  // The shortest form of a double takes at most 24 characters, so 32 are enough. No terminating
  // zero is written, which is why the append stops at result.ptr.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

void AppendHexEscape(std::string& out, unsigned code) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += "_x";
  // Takes the four hex digits from the highest down: code 0x1F gives "_x001F_". Codes above 0xFFFF
  // would lose their upper bits.
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(code >> shift) & 0xF];
  out += '_';
}

bool IsHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// "_x" + four hex digits + "_", which Excel would read as an escape.
bool EscapeLike(std::string_view s, std::size_t i) {
  // The length test comes first and covers all the indexes after it. The caller has already
  // matched the underscore at i.
  return i + 7 <= s.size() && s[i + 1] == 'x' && IsHex(s[i + 2]) && IsHex(s[i + 3]) &&
         IsHex(s[i + 4]) && IsHex(s[i + 5]) && s[i + 6] == '_';
}

// Text as a cell holds it. XML 1.0 has no place for most control characters, and a
// parser turns a carriage return into a line feed: those, and U+FFFE and U+FFFF, take
// Excel's _xHHHH_ escapes, and a literal "_x0041_" keeps its underscore as _x005F_.
void AppendCellText(std::string& out, std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (c < 0x20 && c != '\t' && c != '\n') {
      // A carriage return becomes "_x000D_"; tab and line feed are legal in XML and stay as they
      // are.
      AppendHexEscape(out, c);
    } else if (c == '_' && EscapeLike(s, i)) {
      // Only the underscore is replaced, so "_x0041_" becomes "_x005F_x0041_". A reader decodes
      // the first seven characters to "_" and goes on at "x0041_", which no longer starts an
      // escape.
      AppendHexEscape(out, '_');
    } else if (c == 0xEF && s.substr(i, 2) == "\xEF\xBF" && i + 2 < s.size() &&
               (s[i + 2] == '\xBE' || s[i + 2] == '\xBF')) {
      AppendHexEscape(out, s[i + 2] == '\xBE' ? 0xFFFE : 0xFFFF);
      // Skips two bytes here and the third in the loop's own step.
      i += 2;
    } else {
      out += static_cast<char>(c);
    }
  }
}

// An attribute's value: the sheet names and number format codes, checked for control
// characters before they come here.
void AppendAttribute(std::string& out, std::string_view s) {
  for (const char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      // The values stand between double quotes, so an apostrophe needs no escape. The same
      // function serves for the element text of a defined name, where &quot; reads back just as
      // well.
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
}

// Column letters are a base 26 without a zero, hence the c - 1 in both the digit and the division.
// Column 27 starts as c = 28: 27 % 26 gives B, 27 / 26 leaves 1, which gives A, and the reversed
// letters read "AB". Column 25 gives "Z" and 26 gives "AA".
void AppendColumnName(std::string& out, std::size_t column) {
  char letters[4];
  int n = 0;
  for (std::size_t c = column + 1; c > 0 && n < 4; c = (c - 1) / 26) {
    letters[n++] = static_cast<char>('A' + (c - 1) % 26);
  }
  while (n > 0) out += letters[--n];
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Excel stores a column's width in characters plus the cell's padding, in 256ths of the
// default font's widest digit (7 pixels at Calibri 11, and 5 pixels of padding).
double StoredWidth(double width) {
  constexpr double kDigit = 7;
  constexpr double kPadding = 5;
  // Width 10 is 70 pixels and 75 with the padding; 75 / 7 * 256 is 2742.86, cut to 2742, so
  // 10.7109375 is stored.
  const double pixels = std::floor(width * kDigit + 0.5) + kPadding;
  return std::floor(pixels / kDigit * 256) / 256;
}

}  // namespace

// Gives the same number for the same pair each time, so it can be called for each cell without the
// list growing. Starting empty, Style(true, "") returns 1 with format id 0, and Style(false,
// "dd.mm.yyyy") then returns 2 with format id 164.
unsigned StylesOut::Style(bool bold, const std::string& code) {
  if (!bold && code.empty()) return 0;
  auto key = std::make_pair(bold, code);
  if (const auto found = styles_.find(key); found != styles_.end()) return found->second;
  unsigned id = 0;  // General
  if (!code.empty()) {
    // A code already known keeps its id, because emplace leaves an existing entry alone; the bold
    // and plain styles of one code thus share a number format.
    id = numberFormats_.emplace(code, static_cast<unsigned>(164 + numberFormats_.size()))
             .first->second;
  }
  cellFormats_.emplace_back(bold, id);
  // Taken after the push, so the first stored format is style 1. Xml() writes the default format
  // ahead of the list, and the two must stay in step.
  const auto style = static_cast<unsigned>(cellFormats_.size());  // 0 is the default
  styles_.emplace(std::move(key), style);
  return style;
}

// Call it after the last Style(), or cells will refer to formats the part does not hold. The
// schema fixes the order of the elements, with numFmts before fonts.
std::string StylesOut::Xml() const {
  std::string out(kXmlDeclaration);
  out += "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
  if (!numberFormats_.empty()) {
    out += "<numFmts count=\"" + std::to_string(numberFormats_.size()) + "\">";
    for (const auto& [code, id] : numberFormats_) {
      out += "<numFmt numFmtId=\"" + std::to_string(id) + "\" formatCode=\"";
      AppendAttribute(out, code);
      out += "\"/>";
    }
    out += "</numFmts>";
  }
  // The order of the two fonts matters: cell formats refer to 0 as plain and 1 as bold. Excel
  // keeps the first two fills, none and gray125, for itself, so both are written although cells
  // use only fill 0.
  out +=
      "<fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/>"
      "<family val=\"2\"/></font><font><b/><sz val=\"11\"/>"
      "<name val=\"Calibri\"/><family val=\"2\"/>"
      "</font></fonts><fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
      "<fill><patternFill patternType=\"gray125\"/></fill></fills><borders count=\"1\">"
      "<border><left/><right/><top/><bottom/><diagonal/></border></borders>"
      "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
      "</cellStyleXfs>";
  // One more than the list, for the default format written next.
  out += "<cellXfs count=\"" + std::to_string(cellFormats_.size() + 1) + "\">";
  out += "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>";
  for (const auto& [bold, id] : cellFormats_) {
    out += "<xf numFmtId=\"" + std::to_string(id) + "\" fontId=\"" + (bold ? "1" : "0") +
           "\" fillId=\"0\" borderId=\"0\" xfId=\"0\"";
    if (id != 0) out += " applyNumberFormat=\"1\"";
    if (bold) out += " applyFont=\"1\"";
    out += "/>";
  }
  out +=
      "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>"
      "</cellStyles><dxfs count=\"0\"/><tableStyles count=\"0\"/></styleSheet>";
  return out;
}

std::string CellName(std::size_t row, std::size_t column) {
  std::string out;
  AppendColumnName(out, column);
  AppendNumber(out, std::uint64_t{row} + 1);
  return out;
}

std::string RangeName(const CellRange& range) {
  std::string out = CellName(range.firstRow, range.firstColumn);
  // A range of one cell is written without a colon.
  if (range.lastRow != range.firstRow || range.lastColumn != range.firstColumn) {
    out += ':' + CellName(range.lastRow, range.lastColumn);
  }
  return out;
}

// Leaves the <c> tag open after its attributes, so that the caller can add a type and must write
// the closing '>'. An empty rowNumber_ differs from any row, so the first cell opens a row too.
// Going back to an earlier row would write a second <row> out of order.
void SheetOut::StartCell(std::size_t row, std::size_t column, unsigned style) {
  if (rowNumber_ != row) {
    EndRow();
    rowNumber_ = row;
    row_ += "<row r=\"";
    AppendNumber(row_, std::uint64_t{row} + 1);
    row_ += "\">";
  }
  if (!used_) {
    used_ = CellRange{row, column, row, column};
  } else {
    used_->firstColumn = std::min(used_->firstColumn, column);
    used_->lastColumn = std::max(used_->lastColumn, column);
    // Rows only go up, so the newest is the last and firstRow stays as first set. The columns need
    // min and max because each row may start and end elsewhere.
    used_->lastRow = row;
  }
  row_ += "<c r=\"";
  AppendColumnName(row_, column);
  AppendNumber(row_, std::uint64_t{row} + 1);
  row_ += '"';
  if (style != 0) {
    row_ += " s=\"";
    AppendNumber(row_, std::uint64_t{style});
    row_ += '"';
  }
}

void SheetOut::EndRow() {
  // With no row open there is nothing to do, which lets both the first StartCell() and the end of
  // an empty sheet call this.
  if (!rowNumber_) return;
  row_ += "</row>";
  body_.Append(row_);
  row_.clear();
  rowNumber_.reset();
}

// The text stands in the cell itself, so the package needs no shared strings part and no table of
// texts has to be kept in memory.
void SheetOut::Text(std::size_t row, std::size_t column, std::string_view text, unsigned style) {
  StartCell(row, column, style);
  row_ += " t=\"inlineStr\"><is><t";
  // Excel trims text at either end unless told to keep its spaces.
  if (!text.empty() && (IsSpace(text.front()) || IsSpace(text.back()))) {
    row_ += " xml:space=\"preserve\"";
  }
  row_ += '>';
  AppendCellText(row_, text);
  row_ += "</t></is></c>";
}

// A cell without a t attribute is a number. A date goes this way as well, as its serial, and only
// the number format of its style makes it show as a date.
void SheetOut::Number(std::size_t row, std::size_t column, double value, unsigned style) {
  StartCell(row, column, style);
  row_ += "><v>";
  AppendNumber(row_, value);
  row_ += "</v></c>";
}

void SheetOut::Width(std::size_t firstColumn, std::size_t lastColumn, double width) {
  // A second width for the same first column replaces the first one. The map also keeps the
  // columns in the ascending order that <cols> needs.
  widths_[firstColumn] = {lastColumn, width};
}

// Reads the used range, frozen rows, widths and selection as they stand, so it must run after the
// last cell. Its elements follow the schema's order, ending with sheetData left open for the rows.
std::string SheetOut::Head() const {
  std::string out(kXmlDeclaration);
  out += "<worksheet ";
  out += kMainNamespace;
  out += "><dimension ref=\"" + (used_ ? RangeName(*used_) : std::string("A1")) + "\"/>";
  out += "<sheetViews><sheetView ";
  if (selected_) out += "tabSelected=\"1\" ";
  out += "workbookViewId=\"0\"";
  // The row count doubles as the zero-based index of the first row that scrolls: with 1 frozen
  // row, ySplit is 1 and topLeftCell is "A2".
  if (frozenRows_ > 0) {
    out += "><pane ySplit=\"" + std::to_string(frozenRows_) + "\" topLeftCell=\"" +
           CellName(frozenRows_, 0) +
           "\" activePane=\"bottomLeft\" state=\"frozen\"/><selection pane=\"bottomLeft\"/>"
           "</sheetView>";
  } else {
    out += "/>";
  }
  out += "</sheetViews><sheetFormatPr defaultRowHeight=\"15\"/>";
  if (!widths_.empty()) {
    out += "<cols>";
    for (const auto& [first, rest] : widths_) {
      out += "<col min=\"" + std::to_string(first + 1) + "\" max=\"" +
             std::to_string(rest.first + 1) + "\" width=\"";
      AppendNumber(out, StoredWidth(rest.second));
      out += "\" customWidth=\"1\"/>";
    }
    out += "</cols>";
  }
  out += "<sheetData>";
  return out;
}

// Closes the sheetData that Head() opened. The filter has to come after the rows and before the
// page margins.
std::string SheetOut::Tail() const {
  std::string out = "</sheetData>";
  if (filter_) out += "<autoFilter ref=\"" + RangeName(*filter_) + "\"/>";
  out +=
      "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
      "footer=\"0.3\"/></worksheet>";
  return out;
}

// Ends the sheet for good: cells, widths, the filter and the frozen rows must all be set before.
// The open row is closed first, or the last row would be left out of the body.
void SheetOut::WriteTo(ZipOut& zip, const char* name) {
  EndRow();
  body_.End(false);
  DeflatedPiece head;
  head.Append(Head());
  head.End(false);
  DeflatedPiece tail;
  tail.Append(Tail());
  // Only the tail, the last of the three pieces in the part, is ended with true.
  tail.End(true);
  zip.Add(name, {&head, &body_, &tail});
}

std::string ContentTypesXml(std::size_t sheets) {
  std::string out(kXmlDeclaration);
  out +=
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" "
      "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Override PartName=\"/xl/workbook.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
      "<Override PartName=\"/xl/styles.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>";
  // Sheet files are numbered from 1. WorkbookRelsXml() uses the same names, so both must get the
  // same count, and the zip entries must be named to match.
  for (std::size_t i = 1; i <= sheets; ++i) {
    out += "<Override PartName=\"/xl/worksheets/sheet" + std::to_string(i) +
           ".xml\" ContentType=\"application/"
           "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
  }
  out += "</Types>";
  return out;
}

std::string PackageRelsXml() {
  std::string out(kXmlDeclaration);
  out += "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  out += "<Relationship Id=\"rId1\" Type=\"";
  out += kRelationshipTypes;
  out += "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
  return out;
}

std::string WorkbookXml(const std::vector<SheetName>& sheets) {
  std::string out(kXmlDeclaration);
  out += "<workbook ";
  out += kMainNamespace;
  out += "><bookViews><workbookView/></bookViews><sheets>";
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    out += "<sheet name=\"";
    AppendAttribute(out, sheets[i].name);
    // rId1 belongs to the first sheet, the numbering that WorkbookRelsXml() repeats.
    out += "\" sheetId=\"" + std::to_string(i + 1) + "\" r:id=\"rId" + std::to_string(i + 1) +
           "\"/>";
  }
  out += "</sheets>";
  std::string names;
  // A separate pass, because defined names come after the closed sheets list.
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    if (!sheets[i].filter) continue;
    const CellRange& r = *sheets[i].filter;
    std::string quoted = "'";
    // A sheet name in a reference stands in apostrophes, and one inside it is doubled: Ali's with
    // A1:F31 becomes 'Ali''s'!$A$1:$F$31.
    for (const char c : sheets[i].name) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    quoted += "'!";
    // localSheetId is the sheet's position counted from 0, unlike sheetId and rId above, which
    // count from 1.
    names += "<definedName name=\"_xlnm._FilterDatabase\" localSheetId=\"" + std::to_string(i) +
             "\" hidden=\"1\">";
    const auto absolute = [](std::size_t row, std::size_t column) {
      std::string cell = "$";
      AppendColumnName(cell, column);
      return cell + "$" + std::to_string(row + 1);
    };
    AppendAttribute(names, quoted + absolute(r.firstRow, r.firstColumn) + ':' +
                               absolute(r.lastRow, r.lastColumn));
    names += "</definedName>";
  }
  // With no filter the whole element is left out rather than written empty.
  if (!names.empty()) out += "<definedNames>" + names + "</definedNames>";
  out += "</workbook>";
  return out;
}

std::string WorkbookRelsXml(std::size_t sheets) {
  std::string out(kXmlDeclaration);
  out += "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (std::size_t i = 1; i <= sheets; ++i) {
    out += "<Relationship Id=\"rId" + std::to_string(i) + "\" Type=\"";
    out += kRelationshipTypes;
    out += "worksheet\" Target=\"worksheets/sheet" + std::to_string(i) + ".xml\"/>";
  }
  // The styles part takes the number after the last sheet, rId3 for two sheets, so it cannot clash
  // with the ids the workbook uses for its sheets.
  out += "<Relationship Id=\"rId" + std::to_string(sheets + 1) + "\" Type=\"";
  out += kRelationshipTypes;
  out += "styles\" Target=\"styles.xml\"/></Relationships>";
  return out;
}

}  // namespace yas::formats
