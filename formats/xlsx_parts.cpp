// SPDX-License-Identifier: GPL-3.0-or-later
// The .xlsx parts before the sheets: relationships followed to the workbook, its sheets'
// names, each cell style's number format told date or not, and the shared strings.
#include "formats/xlsx_parts.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

#include "formats/utf8.h"

namespace yas::formats::xlsx {

using namespace zipxml;

namespace {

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

// Excel keeps a code to 255 characters.
constexpr std::size_t kMaxCodeBytes = 4096;
constexpr std::size_t kMaxStyles = 1u << 20;  // Excel's own limit is 64,000

bool IsGeneral(std::string_view code) {
  code = Trim(code);
  return code.empty() || (code.size() == 7 && StartsWithNoCase(code, "general"));
}

}  // namespace

FormatError PartError(Kind kind, const std::string& part, std::string_view what) {
  return zipxml::PartError(kWords, kind, part, what);
}

// One pass, left to right, so that the decoded text is never decoded again.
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

// ---- Part names

std::string Folder(const std::string& part) {
  const auto slash = part.rfind('/');
  return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

std::string RelsPartOf(const std::string& part) {
  const auto slash = part.rfind('/');
  const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
  return part.substr(0, name) + "_rels/" + part.substr(name) + ".rels";
}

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

// ---- Relationships and the workbook

bool TypeIs(const Relationship& relationship, std::string_view kind) {
  return relationship.type.ends_with(kind) && relationship.type.size() > kind.size() &&
         relationship.type[relationship.type.size() - kind.size() - 1] == '/';
}

int RelationshipsHandler::Start(std::string_view /*ns*/, std::string_view name, const XML_Char** attributes,
                                int parent) {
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

const Relationship* RelationshipsHandler::Find(const std::string& id) const {
  const auto found = byId_.find(id);
  return found == byId_.end() ? nullptr : &relationships[found->second];
}

const Relationship* RelationshipsHandler::FindType(std::string_view kind) const {
  for (const auto& relationship : relationships) {
    if (TypeIs(relationship, kind)) return &relationship;
  }
  return nullptr;
}

WorkbookHandler::WorkbookHandler(const XlsxLimits& limits, std::string part)
    : limits_(limits), part_(std::move(part)) {}

int WorkbookHandler::Start(std::string_view /*ns*/, std::string_view name, const XML_Char** attributes,
                           int parent) {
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

// ---- Styles

StylesHandler::StylesHandler(std::string part) : part_(std::move(part)) {}

int StylesHandler::Start(std::string_view /*ns*/, std::string_view name, const XML_Char** attributes,
                         int parent) {
  if (parent == kRoot) return kStyleSheet;
  if (parent == kStyleSheet && name == "numFmts") return kNumFmts;
  if (parent == kStyleSheet && name == "cellXfs") return kCellXfs;
  if (parent == kNumFmts && name == "numFmt") {
    const XML_Char* id = Attribute(attributes, "numFmtId");
    const XML_Char* code = Attribute(attributes, "formatCode");
    const auto number = id ? ParseUnsigned<std::uint32_t>(id) : std::nullopt;
    if (!number) return Bad("geçersiz bir sayı biçimi numarası");
    const std::string_view text = code ? code : "";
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

CellStyles StylesHandler::Styles() {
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

int StylesHandler::Bad(std::string_view what) {
  failure = PartError(Kind::Malformed, part_, "nde " + std::string(what) + " var.");
  return kOther;
}

int StylesHandler::TooMany() {
  failure = PartError(Kind::TooLarge, part_, "nde çok fazla biçim var.");
  return kOther;
}

// ---- Shared strings

SharedStringsHandler::SharedStringsHandler(const XlsxLimits& limits, SharedStrings& strings)
    : limits_(limits), strings_(strings) {}

int SharedStringsHandler::Start(std::string_view /*ns*/, std::string_view name, const XML_Char**,
                                int parent) {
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

void SharedStringsHandler::Text(std::string_view text, int tag) {
  if (tag != kT) return;
  if (item_.size() + text.size() > limits_.maxCellBytes) {
    failure =
        FormatError{Kind::TooLarge, "Çalışma kitabının paylaşılan metinlerinden biri çok uzun (en çok " +
                                        SizeText(limits_.maxCellBytes) + ")."};
    return;
  }
  item_ += text;
}

void SharedStringsHandler::End(int tag) {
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

}  // namespace yas::formats::xlsx
