// SPDX-License-Identifier: GPL-3.0-or-later
// The .xlsx reader: libzip opens the package, expat parses its parts, and the chosen
// worksheet is parsed a chunk at a time as its rows are asked for.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "formats/cell_values.h"
#include "formats/utf8.h"
#include "formats/xlsx.h"
#include "formats/zip_xml.h"

namespace yas::formats {
namespace {

using namespace std::chrono;
using namespace zipxml;

constexpr DocumentWords kWords{
    ".xlsx", "çalışma kitabı", "Çalışma kitabının", "Çalışma kitabını",
    "Dosya eski Excel biçiminde (.xls) ya da parolayla korunuyor; Excel'de parolasız .xlsx olarak "
    "kaydedip yeniden deneyin."};

FormatError PartError(Kind kind, const std::string& part, std::string_view what) {
  return zipxml::PartError(kWords, kind, part, what);
}

// ---- Small parses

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
    ref.column = ref.column * 26 + static_cast<std::uint64_t>(upper - 'A' + 1);
  }
  const std::string_view digits = text.substr(letters);
  if (letters == 0 || digits.empty() || digits.front() < '0' || digits.front() > '9') return std::nullopt;
  const auto row = ParseUnsigned<std::uint64_t>(digits);
  if (!row || *row == 0 || digits.size() != Trim(digits).size()) return std::nullopt;
  ref.row = *row;
  return ref;
}

// The UTF-16 unit of an "_xHHHH_" escape starting at `at`.
std::optional<char32_t> EscapeAt(std::string_view text, std::size_t at) {
  if (text.size() - at < 7 || text.compare(at, 2, "_x") != 0 || text[at + 6] != '_') return std::nullopt;
  char32_t unit = 0;
  for (std::size_t i = at + 2; i < at + 6; ++i) {
    const char c = text[i];
    const int digit = (c >= '0' && c <= '9')   ? c - '0'
                      : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                      : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                               : -1;
    if (digit < 0) return std::nullopt;
    unit = unit * 16 + static_cast<char32_t>(digit);
  }
  return unit;
}

// Excel writes characters XML cannot carry (control characters) as _xHHHH_, and a
// literal "_x" that would read as one as _x005F_x. One pass, left to right, so the
// decoded text is never decoded again.
std::string DecodeEscapes(std::string_view text) {
  if (text.find("_x") == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto unit = EscapeAt(text, i);
    if (!unit) {
      out += text[i++];
      continue;
    }
    i += 7;
    char32_t c = *unit;
    if (c >= 0xD800 && c <= 0xDBFF) {
      const auto low = EscapeAt(text, i);
      if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (*low - 0xDC00);
        i += 7;
      } else {
        c = 0xFFFD;
      }
    } else if ((c >= 0xDC00 && c <= 0xDFFF) || c == 0) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return out;
}

// ---- Dates and numbers

Cell TextCell(std::string text) {
  Cell cell;
  cell.text = std::move(text);
  return cell;
}

constexpr sys_days kLastDay = sys_days{9999y / December / 31};

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const char c = text[i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != prefix[i]) return false;
  }
  return true;
}

// Whether a number format shows a date: d, m or y outside quotes, escapes and
// brackets. An m run is minutes when an h comes before it or an s after it (the letters
// between them aside), as Excel reads it; [h], [m] and [s] are elapsed time.
bool IsDateFormat(std::string_view code) {
  char last = 0;  // the last of h, m, s seen, lower case
  bool monthPending = false;
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '"') {
      const auto close = code.find('"', i + 1);
      if (close == std::string_view::npos) break;
      i = close;
      continue;
    }
    if (c == '\\' || c == '_' || c == '*') {
      ++i;
      continue;
    }
    if (c == '[') {
      const auto close = code.find(']', i + 1);
      if (close == std::string_view::npos) break;
      const std::string_view inside = code.substr(i + 1, close - i - 1);
      if (!inside.empty() && inside.find_first_not_of("hHmMsS") == std::string_view::npos) {
        if (inside[0] == 's' || inside[0] == 'S') {
          monthPending = false;
        } else if (monthPending) {
          return true;
        }
        last = 'h';  // an m after [h] or [m] is minutes too
      }
      i = close;
      continue;
    }
    if (StartsWithNoCase(code.substr(i), "am/pm")) {
      i += 4;
      continue;
    }
    if (StartsWithNoCase(code.substr(i), "a/p")) {
      i += 2;
      continue;
    }
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    switch (lower) {
      case 'd':
      case 'y':
        return true;
      case 'h':
        if (monthPending) return true;
        last = 'h';
        break;
      case 's':
        monthPending = false;
        last = 's';
        break;
      case 'm':
        if (last != 'm') monthPending = last != 'h';
        last = 'm';
        break;
      default:
        break;
    }
  }
  return monthPending;
}

bool IsBuiltInDateFormat(std::uint32_t id) { return (id >= 14 && id <= 17) || id == 22; }

// The codes of Excel's built-in number formats, as a workbook leaves them implied. 14
// and 22 follow the regional settings; they are given as Excel set to Turkish shows
// them, so that a writer storing the code shows the cell as the user saw it. The other
// regional ones (currencies 5-8, accounting 41-44, the East Asian dates) are left out:
// no code stands for them everywhere.
struct BuiltInFormat {
  std::uint32_t id;
  std::string_view code;
};
constexpr BuiltInFormat kBuiltInFormats[] = {
    {1, "0"},
    {2, "0.00"},
    {3, "#,##0"},
    {4, "#,##0.00"},
    {9, "0%"},
    {10, "0.00%"},
    {11, "0.00E+00"},
    {12, "# ?/?"},
    {13, "# ?\?/?\?"},  // "# ??/??", no trigraph
    {14, "dd.mm.yyyy"},
    {15, "d-mmm-yy"},
    {16, "d-mmm"},
    {17, "mmm-yy"},
    {18, "h:mm AM/PM"},
    {19, "h:mm:ss AM/PM"},
    {20, "h:mm"},
    {21, "h:mm:ss"},
    {22, "dd.mm.yyyy hh:mm"},
    {37, "#,##0 ;(#,##0)"},
    {38, "#,##0 ;[Red](#,##0)"},
    {39, "#,##0.00;(#,##0.00)"},
    {40, "#,##0.00;[Red](#,##0.00)"},
    {45, "mm:ss"},
    {46, "[h]:mm:ss"},
    {47, "mmss.0"},
    {48, "##0.0E+0"},
    {49, "@"},
};

// Empty for General (0) and the regional ones.
std::string_view BuiltInFormatCode(std::uint32_t id) {
  for (const BuiltInFormat& format : kBuiltInFormats) {
    if (format.id == id) return format.code;
  }
  return {};
}

// ---- Package parts

// "xl/workbook.xml" -> "xl/"
std::string Folder(const std::string& part) {
  const auto slash = part.rfind('/');
  return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

std::string RelsPartOf(const std::string& part) {
  const auto slash = part.rfind('/');
  const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
  return part.substr(0, name) + "_rels/" + part.substr(name) + ".rels";
}

// A relationship's target as a part name: relative to the source part's folder, or
// from the package root when it starts with '/'.
std::string ResolveTarget(const std::string& folder, std::string_view target) {
  const std::string joined =
      target.starts_with('/') ? std::string(target.substr(1)) : folder + std::string(target);
  std::vector<std::string_view> segments;
  std::string_view rest = joined;
  while (!rest.empty()) {
    const auto slash = rest.find('/');
    const std::string_view segment = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (segment.empty() || segment == ".") continue;
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
      continue;
    }
    segments.push_back(segment);
  }
  std::string name;
  for (const auto segment : segments) {
    if (!name.empty()) name += '/';
    name += segment;
  }
  return name;
}

// ---- The parts before the sheet

struct Relationship {
  std::string id;
  std::string type;
  std::string target;
};

bool TypeIs(const Relationship& relationship, std::string_view kind) {
  return relationship.type.ends_with(kind) && relationship.type.size() > kind.size() &&
         relationship.type[relationship.type.size() - kind.size() - 1] == '/';
}

class RelationshipsHandler final : public XmlHandler {
 public:
  enum Tag { kOther, kRelationships, kRelationship };

  int Start(std::string_view /*ns*/, std::string_view name, const XML_Char** attributes,
            int parent) override {
    if (parent == kRoot && name == "Relationships") return kRelationships;
    if (parent != kRelationships || name != "Relationship") return kOther;
    const XML_Char* mode = Attribute(attributes, "TargetMode");
    if (mode && std::string_view(mode) == "External") return kOther;
    const XML_Char* id = Attribute(attributes, "Id");
    const XML_Char* type = Attribute(attributes, "Type");
    const XML_Char* target = Attribute(attributes, "Target");
    if (id && type && target && byId_.emplace(id, relationships.size()).second) {
      relationships.push_back({id, type, target});
    }
    return kRelationship;
  }

  const Relationship* Find(const std::string& id) const {
    const auto found = byId_.find(id);
    return found == byId_.end() ? nullptr : &relationships[found->second];
  }

  const Relationship* FindType(std::string_view kind) const {
    for (const auto& relationship : relationships) {
      if (TypeIs(relationship, kind)) return &relationship;
    }
    return nullptr;
  }

  std::vector<Relationship> relationships;

 private:
  std::unordered_map<std::string, std::size_t> byId_;  // a workbook may list many sheets
};

class WorkbookHandler final : public XmlHandler {
 public:
  enum Tag { kOther, kWorkbook, kSheets };

  struct SheetEntry {
    std::string name;
    std::string id;  // the relationship naming its part
  };

  WorkbookHandler(const XlsxLimits& limits, std::string part) : limits_(limits), part_(std::move(part)) {}

  int Start(std::string_view /*ns*/, std::string_view name, const XML_Char** attributes,
            int parent) override {
    if (parent == kRoot) {
      isWorkbook = name == "workbook";
      return kWorkbook;
    }
    if (parent == kWorkbook && name == "workbookPr") {
      const XML_Char* value = Attribute(attributes, "date1904");
      const std::string_view text = value ? Trim(value) : std::string_view();
      date1904 = text == "1" || text == "true" || text == "on";
    } else if (parent == kWorkbook && name == "sheets") {
      return kSheets;
    } else if (parent == kSheets && name == "sheet") {
      if (sheets.size() >= limits_.maxSheets) {
        failure = PartError(Kind::TooLarge, part_,
                            "nde çok fazla sayfa var (en çok " + std::to_string(limits_.maxSheets) + ").");
        return kOther;
      }
      const XML_Char* sheetName = Attribute(attributes, "name");
      const XML_Char* id = Attribute(attributes, "id");
      sheets.push_back({SheetName(sheetName ? sheetName : "", sheets.size()), id ? id : ""});
    }
    return kOther;
  }

  bool isWorkbook = false;
  bool date1904 = false;
  std::vector<SheetEntry> sheets;  // in the workbook's order

 private:
  const XlsxLimits& limits_;
  std::string part_;
};

// The number format of each cell style.
struct CellStyles {
  struct Format {
    bool date = false;
    std::string code;  // empty for General
  };
  std::vector<Format> formats;
  std::vector<std::uint32_t> ofStyle;  // cellXfs index -> formats index

  // A style the workbook does not define is read as General, as Excel does.
  const Format* Of(std::size_t style) const {
    return style < ofStyle.size() ? &formats[ofStyle[style]] : nullptr;
  }
};

// Reads numFmts and cellXfs: which number format each cell style shows.
class StylesHandler final : public XmlHandler {
 public:
  enum Tag { kOther, kStyleSheet, kNumFmts, kCellXfs };

  explicit StylesHandler(std::string part) : part_(std::move(part)) {}

  int Start(std::string_view /*ns*/, std::string_view name, const XML_Char** attributes,
            int parent) override {
    if (parent == kRoot) return kStyleSheet;
    if (parent == kStyleSheet && name == "numFmts") return kNumFmts;
    if (parent == kStyleSheet && name == "cellXfs") return kCellXfs;
    if (parent == kNumFmts && name == "numFmt") {
      const XML_Char* id = Attribute(attributes, "numFmtId");
      const XML_Char* code = Attribute(attributes, "formatCode");
      const auto number = id ? ParseUnsigned<std::uint32_t>(id) : std::nullopt;
      if (!number) return Bad("geçersiz bir sayı biçimi numarası");
      const std::string_view text = code ? code : "";
      // Excel keeps a code to 255 characters.
      if (text.size() > kMaxCodeBytes) return Bad("çok uzun bir sayı biçimi");
      if (custom_.size() >= kMaxStyles) return TooMany();
      custom_.push_back({*number, {IsDateFormat(text), IsGeneral(text) ? "" : std::string(text)}});
    } else if (parent == kCellXfs && name == "xf") {
      const XML_Char* id = Attribute(attributes, "numFmtId");
      const auto number = id ? ParseUnsigned<std::uint32_t>(id) : std::optional<std::uint32_t>(0);
      if (!number) return Bad("geçersiz bir sayı biçimi numarası");
      if (styleFormats_.size() >= kMaxStyles) return TooMany();
      styleFormats_.push_back(*number);
    }
    return kOther;
  }

  // A format the workbook defines overrides a built-in one of the same number.
  CellStyles Styles() {
    std::stable_sort(custom_.begin(), custom_.end(),
                     [](const auto& a, const auto& b) { return a.id < b.id; });
    CellStyles styles;
    std::unordered_map<std::uint32_t, std::uint32_t> known;  // numFmtId -> formats index
    styles.ofStyle.reserve(styleFormats_.size());
    for (const std::uint32_t id : styleFormats_) {
      auto [entry, added] = known.emplace(id, static_cast<std::uint32_t>(styles.formats.size()));
      if (added) {
        const auto defined =
            std::upper_bound(custom_.begin(), custom_.end(), id,
                             [](std::uint32_t value, const Custom& c) { return value < c.id; });
        if (defined != custom_.begin() && std::prev(defined)->id == id) {
          styles.formats.push_back(std::prev(defined)->format);
        } else {
          styles.formats.push_back({IsBuiltInDateFormat(id), std::string(BuiltInFormatCode(id))});
        }
      }
      styles.ofStyle.push_back(entry->second);
    }
    return styles;
  }

 private:
  static constexpr std::size_t kMaxCodeBytes = 4096;
  static constexpr std::size_t kMaxStyles = 1u << 20;  // Excel's own limit is 64,000

  struct Custom {
    std::uint32_t id;
    CellStyles::Format format;
  };

  static bool IsGeneral(std::string_view code) {
    code = Trim(code);
    return code.empty() || (code.size() == 7 && StartsWithNoCase(code, "general"));
  }

  int Bad(std::string_view what) {
    failure = PartError(Kind::Malformed, part_, "nde " + std::string(what) + " var.");
    return kOther;
  }

  int TooMany() {
    failure = PartError(Kind::TooLarge, part_, "nde çok fazla biçim var.");
    return kOther;
  }

  std::string part_;
  std::vector<Custom> custom_;
  std::vector<std::uint32_t> styleFormats_;  // numFmtId of each cell style
};

// All shared strings in one buffer, each ending where `ends` says.
struct SharedStrings {
  std::string text;
  std::vector<std::size_t> ends;

  std::size_t size() const { return ends.size(); }
  std::string_view operator[](std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : ends[i - 1];
    return std::string_view(text).substr(begin, ends[i] - begin);
  }
};

class SharedStringsHandler final : public XmlHandler {
 public:
  enum Tag { kOther, kSst, kSi, kRun, kT };

  SharedStringsHandler(const XlsxLimits& limits, SharedStrings& strings)
      : limits_(limits), strings_(strings) {}

  int Start(std::string_view /*ns*/, std::string_view name, const XML_Char**, int parent) override {
    if (parent == kRoot && name == "sst") return kSst;
    if (parent == kSst && name == "si") {
      item_.clear();
      return kSi;
    }
    // Phonetic runs (rPh) are a reading aid, not the text.
    if ((parent == kSi || parent == kRun) && name == "t") return kT;
    if (parent == kSi && name == "r") return kRun;
    return kOther;
  }

  void Text(std::string_view text, int tag) override {
    if (tag != kT) return;
    if (item_.size() + text.size() > limits_.maxCellBytes) {
      failure =
          FormatError{Kind::TooLarge, "Çalışma kitabının paylaşılan metinlerinden biri çok uzun (en çok " +
                                          SizeText(limits_.maxCellBytes) + ")."};
      return;
    }
    item_ += text;
  }

  void End(int tag) override {
    if (tag != kSi) return;
    if (strings_.size() >= limits_.maxSharedStrings) {
      failure = FormatError{Kind::TooLarge, "Çalışma kitabında çok fazla paylaşılan metin var (en çok " +
                                                std::to_string(limits_.maxSharedStrings) + ")."};
      return;
    }
    const std::string decoded = DecodeEscapes(item_);
    if (strings_.text.size() + decoded.size() > limits_.maxSharedStringBytes) {
      failure =
          FormatError{Kind::TooLarge, "Çalışma kitabının paylaşılan metinleri toplamda çok büyük (en çok " +
                                          SizeText(limits_.maxSharedStringBytes) + ")."};
      return;
    }
    strings_.text += decoded;
    strings_.ends.push_back(strings_.text.size());
  }

 private:
  const XlsxLimits& limits_;
  SharedStrings& strings_;
  std::string item_;
};

// ---- The sheet

struct NumberedRow {
  std::uint64_t number;  // 1-based
  Row cells;
};

enum class CellType { Number, Shared, Inline, FormulaText, Boolean, Error, Date };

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

// Turns sheetData into rows: each <row> ends in the queue, and the parse pauses there
// so that no more than a row or two are held.
class SheetHandler final : public XmlHandler {
 public:
  enum Tag { kOther, kWorksheet, kSheetData, kRow, kCell, kValue, kInline, kRun, kT };

  SheetHandler(const XlsxLimits& limits, const SharedStrings& strings, const CellStyles& styles,
               bool date1904, std::deque<NumberedRow>& queue)
      : limits_(limits), strings_(strings), styles_(styles), date1904_(date1904), queue_(queue) {}

  int Start(std::string_view /*ns*/, std::string_view name, const XML_Char** attributes,
            int parent) override {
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

  void Text(std::string_view text, int tag) override {
    std::string* into = tag == kValue ? &value_ : tag == kT ? &inline_ : nullptr;
    if (!into) return;
    if (into->size() + text.size() > limits_.maxCellBytes) {
      failure = FormatError{Kind::TooLarge, Here() + " hücresindeki metin çok uzun (en çok " +
                                                SizeText(limits_.maxCellBytes) + ")."};
      return;
    }
    *into += text;
  }

  void End(int tag) override {
    if (tag == kCell) {
      FinishCell();
    } else if (tag == kRow) {
      FinishRow();
      pause = true;
    }
  }

 private:
  std::string Here() const { return CellName(column_, row_); }

  void Fail(Kind kind, std::string message) { failure = FormatError{kind, std::move(message)}; }

  // Row numbers rise strictly; a row without one follows the one before.
  bool SetRow(std::uint64_t number) {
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

  void StartRow(const XML_Char** attributes) {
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

  void StartCell(const XML_Char** attributes) {
    hasValue_ = false;
    hasFormula_ = false;
    value_.clear();
    inline_.clear();
    if (const XML_Char* r = Attribute(attributes, "r")) {
      const auto ref = ParseCellRef(r);
      if (!ref) return Fail(Kind::Malformed, "Sayfada geçersiz bir hücre adresi var: " + Quoted(r) + ".");
      if (ref->column > limits_.maxColumns) return TooManyColumns();
      if (row_ == 0) {
        if (!SetRow(ref->row)) return;
      } else if (ref->row != row_) {
        return Fail(Kind::Malformed, CellName(ref->column, ref->row) + " hücresi " + std::to_string(row_) +
                                         ". satırın içinde duruyor.");
      }
      if (ref->column <= column_) {
        return Fail(Kind::Malformed, "Sayfanın " + std::to_string(row_) + ". satırındaki hücreler sırasız (" +
                                         CellName(ref->column, ref->row) + ").");
      }
      column_ = ref->column;
    } else {
      if (row_ == 0 && !SetRow(lastRow_ + 1)) return;
      if (++column_ > limits_.maxColumns) return TooManyColumns();
    }

    const XML_Char* t = Attribute(attributes, "t");
    const auto type = ParseCellType(t ? Trim(t) : "n");
    if (!type) return Fail(Kind::Malformed, Here() + " hücresinin türü bilinmiyor: " + Quoted(t) + ".");
    type_ = *type;

    format_ = nullptr;
    if (const XML_Char* s = Attribute(attributes, "s")) {
      const auto style = ParseUnsigned<std::size_t>(s);
      if (!style) {
        return Fail(Kind::Malformed, Here() + " hücresinin biçim numarası geçersiz: " + Quoted(s) + ".");
      }
      format_ = styles_.Of(*style);
    }
  }

  void TooManyColumns() {
    Fail(Kind::TooLarge, "Sayfada çok fazla sütun var (en çok " + std::to_string(limits_.maxColumns) + ").");
  }

  std::optional<Cell> MakeCell() {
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
        return format_ && format_->date ? SerialDateCell(*number, date1904_, code) : NumberCell(*number, code);
      }
      case CellType::Shared: {
        const auto index = ParseUnsigned<std::size_t>(value);
        if (!index) return Bad("geçersiz paylaşılan metin sırası");
        if (*index >= strings_.size()) {
          Fail(Kind::Malformed, Here() + " hücresi olmayan bir paylaşılan metne başvuruyor (sıra " +
                                    std::to_string(*index) + ").");
          return std::nullopt;
        }
        return TextCell(std::string(strings_[*index]));
      }
      case CellType::FormulaText:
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
        if (!when || when->date.year() < year{1} || sys_days{when->date} > kLastDay)
          return Bad("geçersiz tarih");
        return DateTimeCell(sys_days{when->date}, when->time, code);
      }
      case CellType::Inline:
        break;
    }
    return Cell{};
  }

  std::optional<Cell> Bad(std::string_view what) {
    Fail(Kind::Malformed, Here() + " hücresinde " + std::string(what) + ": " + Quoted(value_) + ".");
    return std::nullopt;
  }

  // Empty cells are not stored: a later cell fills the gap, and trailing ones vanish.
  void FinishCell() {
    auto cell = MakeCell();
    if (!cell || (cell->text.empty() && !cell->date && !cell->number && !cell->uncachedFormula)) return;
    rowBytes_ += cell->text.size();
    if (rowBytes_ > limits_.maxRowBytes) {
      return Fail(Kind::TooLarge, "Sayfanın " + std::to_string(row_) + ". satırı çok büyük (en çok " +
                                      SizeText(limits_.maxRowBytes) + ").");
    }
    const std::uint64_t added = column_ - cells_.size();
    if (added > limits_.maxCells - std::min(cellCount_, limits_.maxCells)) {
      return Fail(Kind::TooLarge,
                  "Sayfada çok fazla hücre var (en çok " + std::to_string(limits_.maxCells) + ").");
    }
    cellCount_ += added;
    cells_.resize(column_ - 1);
    cells_.push_back(std::move(*cell));
  }

  void FinishRow() {
    if (row_ == 0 && !SetRow(lastRow_ + 1)) return;
    lastRow_ = row_;
    queue_.push_back({row_, std::move(cells_)});
    cells_ = Row();
  }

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

// ---- The reader

class XlsxReader final : public RowReader {
 public:
  explicit XlsxReader(const XlsxLimits& limits) : limits_(limits) {}

  void OpenFile(const std::string& path) {
    if (auto error = package_.OpenFile(path, limits_.maxFileBytes)) return Refuse(*error);
    OpenPackage();
  }

  void OpenBytes(std::string bytes) {
    if (auto error = package_.OpenBytes(std::move(bytes), limits_.maxFileBytes)) return Refuse(*error);
    OpenPackage();
  }

  bool Next(Row& row) override {
    row.clear();
    if (error_ || !stream_) return false;
    while (queue_.empty() && !stream_->finished()) stream_->Step();
    if (queue_.empty()) {
      error_ = stream_->error();
      stream_.reset();
      return false;
    }
    if (nextRow_ < queue_.front().number) {
      ++nextRow_;
      return true;
    }
    row = std::move(queue_.front().cells);
    queue_.pop_front();
    ++nextRow_;
    return true;
  }

  const std::optional<FormatError>& error() const override { return error_; }

  std::vector<std::string> Sheets() const override {
    std::vector<std::string> names;
    names.reserve(sheets_.size());
    for (const auto& sheet : sheets_) names.push_back(sheet.name);
    return names;
  }

  bool SelectSheet(std::size_t index) override {
    if (!opened_) return false;  // the package's own error stays
    stream_.reset();
    sheet_.reset();
    sheetPart_.reset();
    queue_.clear();
    nextRow_ = 1;
    error_.reset();
    if (index >= sheets_.size()) {
      Refuse({Kind::Malformed, "Çalışma kitabında " + std::to_string(index + 1) + ". sayfa yok (" +
                                   std::to_string(sheets_.size()) + " sayfa var)."});
      return false;
    }
    const Sheet& sheet = sheets_[index];
    const auto part = package_.Find(sheet.part);
    if (!part) {
      Refuse({Kind::Malformed,
              "Çalışma kitabının " + Quoted(sheet.name) + " sayfası (" + sheet.part + ") dosyada yok."});
      return false;
    }
    sheetPart_ = std::make_unique<PartReader>(kWords);
    if (auto error = sheetPart_->Open(package_.zip(), *part, sheet.part, limits_.maxPartBytes)) {
      Refuse(*error);
      return false;
    }
    sheet_ = std::make_unique<SheetHandler>(limits_, strings_, styles_, date1904_, queue_);
    stream_ = std::make_unique<XmlStream>(*sheetPart_, *sheet_, limits_.maxXmlDepth);
    return true;
  }

 private:
  struct Sheet {
    std::string name;
    std::string part;
  };

  void Refuse(FormatError error) { error_ = std::move(error); }

  std::optional<FormatError> Parse(zip_uint64_t index, const std::string& name, XmlHandler& handler) {
    return package_.Parse(index, name, handler, limits_.maxPartBytes, limits_.maxXmlDepth);
  }

  // Relationships of a part, if it has any: nullopt when there are none.
  std::optional<RelationshipsHandler> Relationships(const std::string& part) {
    const std::string name = RelsPartOf(part);
    const auto index = package_.Find(name);
    if (!index) return std::nullopt;
    RelationshipsHandler handler;
    if (auto error = Parse(*index, name, handler)) {
      Refuse(*error);
      return std::nullopt;
    }
    return handler;
  }

  // The part a relationship of this kind names, else the usual part if present.
  std::string Locate(const std::optional<RelationshipsHandler>& rels, std::string_view kind,
                     const std::string& folder, std::string_view usual) {
    if (rels) {
      if (const Relationship* relationship = rels->FindType(kind)) {
        return ResolveTarget(folder, relationship->target);
      }
    }
    return folder + std::string(usual);
  }

  // From the package's relationships to the workbook, from the workbook's to its
  // worksheets, its styles and shared strings; then the first worksheet is opened.
  void OpenPackage() {
    const auto packageRels = Relationships("");
    if (error_) return;
    const Relationship* office = packageRels ? packageRels->FindType("officeDocument") : nullptr;
    const std::string workbookName = office ? ResolveTarget("", office->target) : "xl/workbook.xml";
    const auto workbookIndex = package_.Find(workbookName);
    if (!workbookIndex) {
      if (!office) return Refuse(package_.NotThisFormat());
      return Refuse({Kind::Malformed, "Çalışma kitabının ana bölümü (" + workbookName + ") eksik."});
    }
    WorkbookHandler workbook(limits_, workbookName);
    if (auto error = Parse(*workbookIndex, workbookName, workbook)) return Refuse(*error);
    if (!workbook.isWorkbook) return Refuse(package_.NotThisFormat());
    date1904_ = workbook.date1904;

    // Chart sheets, dialog sheets and macro sheets hold no rows.
    const std::string folder = Folder(workbookName);
    const auto rels = Relationships(workbookName);
    if (error_) return;
    if (rels) {
      for (auto& entry : workbook.sheets) {
        const Relationship* relationship = rels->Find(entry.id);
        if (relationship && TypeIs(*relationship, "worksheet")) {
          sheets_.push_back({std::move(entry.name), ResolveTarget(folder, relationship->target)});
        }
      }
      if (sheets_.empty()) return Refuse({Kind::Malformed, "Çalışma kitabında hiç çalışma sayfası yok."});
    } else {
      sheets_.push_back({workbook.sheets.empty() ? "Sayfa1" : std::move(workbook.sheets.front().name),
                         folder + "worksheets/sheet1.xml"});
    }

    const std::string stylesName = Locate(rels, "styles", folder, "styles.xml");
    if (const auto index = package_.Find(stylesName)) {
      StylesHandler styles(stylesName);
      if (auto error = Parse(*index, stylesName, styles)) return Refuse(*error);
      styles_ = styles.Styles();
    }
    const std::string stringsName = Locate(rels, "sharedStrings", folder, "sharedStrings.xml");
    if (const auto index = package_.Find(stringsName)) {
      SharedStringsHandler strings(limits_, strings_);
      if (auto error = Parse(*index, stringsName, strings)) return Refuse(*error);
    }
    opened_ = true;
    SelectSheet(0);
  }

  // Declared in the order they are built on: the zip reads its bytes, the sheet's part
  // reads the zip, the stream reads the part and feeds the handler.
  XlsxLimits limits_;
  ZipPackage package_{kWords};
  bool opened_ = false;
  std::vector<Sheet> sheets_;
  bool date1904_ = false;
  CellStyles styles_;
  SharedStrings strings_;
  std::unique_ptr<PartReader> sheetPart_;
  std::deque<NumberedRow> queue_;
  std::unique_ptr<SheetHandler> sheet_;
  std::unique_ptr<XmlStream> stream_;
  std::uint64_t nextRow_ = 1;
  std::optional<FormatError> error_;
};

}  // namespace

std::unique_ptr<RowReader> OpenXlsxReader(const std::string& path, XlsxLimits limits) {
  auto reader = std::make_unique<XlsxReader>(limits);
  reader->OpenFile(path);
  return reader;
}

std::unique_ptr<RowReader> OpenXlsxReaderFromBytes(std::string bytes, XlsxLimits limits) {
  auto reader = std::make_unique<XlsxReader>(limits);
  reader->OpenBytes(std::move(bytes));
  return reader;
}

}  // namespace yas::formats
