// SPDX-License-Identifier: GPL-3.0-or-later
// The .xlsx reader: libzip opens the package, expat parses its parts, and the first
// worksheet is parsed a chunk at a time as its rows are asked for.
#include <expat.h>
#include <zip.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "formats/utf8.h"
#include "formats/xlsx.h"

namespace yas::formats {
namespace {

using Kind = FormatError::Kind;
using namespace std::chrono;

constexpr std::size_t kChunkBytes = 64u << 10;
// Expat 2.5 scans an unfinished token again each time more bytes arrive, so one huge
// tag, attribute or comment costs time quadratic in its length; none of a workbook's
// comes near this.
constexpr std::int64_t kMaxTokenBytes = 1 << 20;

// ---- Messages

std::string SizeText(std::size_t bytes) {
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MB";
  return std::to_string(bytes) + " bayt";
}

// A value from the file inside a message: short, on one line.
std::string Quoted(std::string_view text) {
  constexpr std::size_t kMax = 24;
  std::string out = "\"";
  std::size_t end = std::min(text.size(), kMax);
  while (end < text.size() && end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  for (char c : text.substr(0, end)) out += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
  if (end < text.size()) out += "…";
  return out + "\"";
}

std::string ColumnName(std::uint64_t column) {
  std::string name;
  for (; column > 0; column = (column - 1) / 26) {
    name.insert(name.begin(), static_cast<char>('A' + (column - 1) % 26));
  }
  return name;
}

std::string CellName(std::uint64_t column, std::uint64_t row) {
  return ColumnName(column) + std::to_string(row);
}

FormatError PartError(Kind kind, const std::string& part, std::string_view what) {
  return {kind, "Çalışma kitabının " + part + " bölümü" + std::string(what)};
}

// ---- Small parses

std::string_view Trim(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n";
  const auto first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

template <typename T>
std::optional<T> ParseUnsigned(std::string_view text) {
  text = Trim(text);
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<double> ParseNumber(std::string_view text) {
  text = Trim(text);
  if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value == 0 ? 0.0 : value;  // no "-0"
}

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

std::string NumberText(double value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

Cell NumberCell(double value) { return Cell{NumberText(value), std::nullopt, value}; }

constexpr sys_days kLastDay = sys_days{9999y / December / 31};

// A date-formatted number. The 1900 system counts as Lotus 1-2-3 did: serial 1 is
// 1 January 1900 and 60 is a 29 February 1900 that never was, so from serial 61 on the
// days fall one earlier than a plain count from 31 December 1899.
Cell SerialCell(double serial, bool date1904) {
  const double whole = std::floor(serial);
  const sys_days epoch = date1904 ? sys_days{1904y / January / 1} : sys_days{1899y / December / 30};
  if (whole < 0 || whole > static_cast<double>((kLastDay - epoch).count())) return NumberCell(serial);
  const int count = static_cast<int>(whole);  // [0, 2958465]
  if (date1904) return DateCell(epoch + days{count});
  if (count == 0) return Cell{"00.01.1900", std::nullopt, std::nullopt};
  if (count == 60) return Cell{"29.02.1900", std::nullopt, std::nullopt};
  return DateCell(epoch + days{count < 60 ? count + 1 : count});
}

// "2018-03-05" or "2018-03-05T00:00:00...", as strict workbooks store dates.
std::optional<sys_days> ParseIsoDate(std::string_view text) {
  text = Trim(text);
  if (text.size() < 10 || text[4] != '-' || text[7] != '-' || (text.size() > 10 && text[10] != 'T')) {
    return std::nullopt;
  }
  const auto y = ParseUnsigned<unsigned>(text.substr(0, 4));
  const auto m = ParseUnsigned<unsigned>(text.substr(5, 2));
  const auto d = ParseUnsigned<unsigned>(text.substr(8, 2));
  if (!y || !m || !d || *y == 0) return std::nullopt;
  const year_month_day ymd{year{static_cast<int>(*y)}, month{*m}, day{*d}};
  if (!ymd.ok()) return std::nullopt;
  return sys_days{ymd};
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

// ---- Package access

struct ZipDiscard {
  void operator()(zip_t* zip) const { zip_discard(zip); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipDiscard>;

struct ZipFileClose {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ZipFilePtr = std::unique_ptr<zip_file_t, ZipFileClose>;

struct ParserFree {
  void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};
using ParserPtr = std::unique_ptr<std::remove_pointer_t<XML_Parser>, ParserFree>;

// Part names are case-insensitive in a package; an exact match first spares the scan.
std::optional<zip_uint64_t> FindPart(zip_t* zip, const std::string& name) {
  zip_int64_t index = zip_name_locate(zip, name.c_str(), 0);
  if (index < 0) index = zip_name_locate(zip, name.c_str(), ZIP_FL_NOCASE);
  if (index < 0) return std::nullopt;
  return static_cast<zip_uint64_t>(index);
}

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

// One part, inflated a chunk at a time, its size held to the limit both as the zip
// declares it and as it comes out: a zip may declare less than it holds.
class PartReader {
 public:
  std::optional<FormatError> Open(zip_t* zip, zip_uint64_t index, std::string name, std::size_t maxBytes) {
    name_ = std::move(name);
    maxBytes_ = maxBytes;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(zip, index, 0, &stat) != 0) return Broken();
    if ((stat.valid & ZIP_STAT_SIZE) && stat.size > maxBytes_) return TooBig();
    file_.reset(zip_fopen_index(zip, index, 0));
    if (!file_) return Broken();
    return std::nullopt;
  }

  // Bytes read, 0 at the end, nullopt on failure (then error() says why).
  std::optional<std::size_t> Read(void* buffer, std::size_t size) {
    const zip_int64_t count = zip_fread(file_.get(), buffer, size);
    if (count < 0) {
      error_ = Broken();
      return std::nullopt;
    }
    read_ += static_cast<std::uint64_t>(count);
    if (read_ > maxBytes_) {
      error_ = TooBig();
      return std::nullopt;
    }
    return static_cast<std::size_t>(count);
  }

  const std::string& name() const { return name_; }
  const std::optional<FormatError>& error() const { return error_; }

 private:
  FormatError Broken() const { return PartError(Kind::Malformed, name_, " bozuk."); }
  FormatError TooBig() const {
    return PartError(Kind::TooLarge, name_, " açıldığında çok büyük (en çok " + SizeText(maxBytes_) + ").");
  }

  std::string name_;
  std::size_t maxBytes_ = 0;
  std::uint64_t read_ = 0;
  ZipFilePtr file_;
  std::optional<FormatError> error_;
};

// ---- XML

constexpr int kRoot = -1;

std::string_view LocalName(const XML_Char* name) {
  const std::string_view text(name);
  const auto space = text.rfind(' ');
  return space == std::string_view::npos ? text : text.substr(space + 1);
}

// The attribute with this local name (namespaces aside, so r:id is "id"), or null.
const XML_Char* Attribute(const XML_Char** attributes, std::string_view name) {
  for (; *attributes; attributes += 2) {
    if (LocalName(attributes[0]) == name) return attributes[1];
  }
  return nullptr;
}

// What one part's parse does with its elements. Start returns a tag, the handler's own
// small number for the element, which the stream keeps on a stack and hands back as the
// parent of the elements inside and with the text and the end. Elements are matched by
// local name, so prefixed and strict-namespace workbooks read the same.
class XmlHandler {
 public:
  virtual ~XmlHandler() = default;
  virtual int Start(std::string_view name, const XML_Char** attributes, int parent) = 0;
  virtual void Text(std::string_view /*text*/, int /*tag*/) {}
  virtual void End(int /*tag*/) {}

  std::optional<FormatError> failure;  // set to stop the parse
  bool pause = false;                  // set to return from the parse after this element
};

// Feeds a part to expat, a chunk per step, with the element depth bounded and no DTD:
// no workbook part needs one, and refusing it keeps entity expansion out altogether.
class XmlStream {
 public:
  XmlStream(PartReader& part, XmlHandler& handler, int maxDepth)
      : part_(part), handler_(handler), maxDepth_(maxDepth), parser_(XML_ParserCreateNS(nullptr, ' ')) {
    if (!parser_) {
      Finish(OutOfMemory());
      return;
    }
    XML_Parser parser = parser_.get();
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, &XmlStream::OnStart, &XmlStream::OnEnd);
    XML_SetCharacterDataHandler(parser, &XmlStream::OnText);
    XML_SetStartDoctypeDeclHandler(parser, &XmlStream::OnDoctype);
    XML_SetEntityDeclHandler(parser, &XmlStream::OnEntity);
  }

  // Parses on until the handler pauses, the chunk is used up, the part ends or the
  // parse fails.
  void Step() {
    if (finished_) return;
    XML_Parser parser = parser_.get();
    XML_Status status;
    if (suspended_) {
      suspended_ = false;
      status = XML_ResumeParser(parser);
    } else {
      void* buffer = XML_GetBuffer(parser, static_cast<int>(kChunkBytes));
      if (!buffer) return Finish(OutOfMemory());
      const auto count = part_.Read(buffer, kChunkBytes);
      if (!count) return Finish(*part_.error());
      final_ = *count == 0;
      fed_ += static_cast<std::int64_t>(*count);
      status = XML_ParseBuffer(parser, static_cast<int>(*count), final_);
    }
    if (status == XML_STATUS_ERROR) {
      if (!error_) {
        error_ =
            PartError(Kind::Malformed, part_.name(),
                      "ndeki XML bozuk (satır " + std::to_string(XML_GetCurrentLineNumber(parser)) + ").");
      }
      finished_ = true;
      return;
    }
    if (status == XML_STATUS_SUSPENDED) {
      suspended_ = true;
    } else if (final_) {
      finished_ = true;
      return;
    }
    if (fed_ - lastEvent_ > kMaxTokenBytes) {
      Finish(PartError(Kind::TooLarge, part_.name(), "nde aşırı uzun bir XML öğesi var."));
    }
  }

  bool finished() const { return finished_; }
  const std::optional<FormatError>& error() const { return error_; }

  void ParseToEnd() {
    while (!finished_) Step();
  }

 private:
  static XmlStream& Self(void* data) { return *static_cast<XmlStream*>(data); }

  static void OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    XmlStream& self = Self(data);
    if (self.error_) return;
    self.Mark();
    if (self.tags_.size() >= static_cast<std::size_t>(std::max(self.maxDepth_, 0))) {
      return self.Stop(PartError(
          Kind::TooLarge, self.part_.name(),
          "ndeki XML çok derin iç içe geçmiş (en çok " + std::to_string(self.maxDepth_) + " düzey)."));
    }
    const int parent = self.tags_.empty() ? kRoot : self.tags_.back();
    self.tags_.push_back(self.handler_.Start(LocalName(name), attributes, parent));
    self.AfterHandler();
  }

  static void OnEnd(void* data, const XML_Char* /*name*/) {
    XmlStream& self = Self(data);
    if (self.error_ || self.tags_.empty()) return;
    self.Mark();
    const int tag = self.tags_.back();
    self.tags_.pop_back();
    self.handler_.End(tag);
    self.AfterHandler();
  }

  static void OnText(void* data, const XML_Char* text, int length) {
    XmlStream& self = Self(data);
    if (self.error_ || self.tags_.empty()) return;
    self.Mark();
    self.handler_.Text(std::string_view(text, static_cast<std::size_t>(length)), self.tags_.back());
    self.AfterHandler();
  }

  static void OnDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    XmlStream& self = Self(data);
    if (self.error_) return;
    self.Stop(PartError(Kind::Malformed, self.part_.name(),
                        "nde DOCTYPE bildirimi var; .xlsx dosyalarında bu bulunmaz."));
  }

  static void OnEntity(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                       const XML_Char*, const XML_Char*, const XML_Char*) {
    OnDoctype(data, nullptr, nullptr, nullptr, 0);
  }

  void Mark() { lastEvent_ = XML_GetCurrentByteIndex(parser_.get()); }

  void AfterHandler() {
    if (handler_.failure) return Stop(*std::exchange(handler_.failure, std::nullopt));
    if (handler_.pause) {
      handler_.pause = false;
      XML_ParsingStatus status;
      XML_GetParsingStatus(parser_.get(), &status);
      if (status.parsing == XML_PARSING) XML_StopParser(parser_.get(), XML_TRUE);
    }
  }

  void Stop(FormatError error) {
    error_ = std::move(error);
    XML_StopParser(parser_.get(), XML_FALSE);
  }

  void Finish(FormatError error) {
    error_ = std::move(error);
    finished_ = true;
  }

  static FormatError OutOfMemory() { return {Kind::TooLarge, "Çalışma kitabını okumaya bellek yetmedi."}; }

  PartReader& part_;
  XmlHandler& handler_;
  int maxDepth_;
  ParserPtr parser_;
  std::vector<int> tags_;
  std::int64_t fed_ = 0;
  std::int64_t lastEvent_ = 0;
  bool suspended_ = false;
  bool final_ = false;
  bool finished_ = false;
  std::optional<FormatError> error_;
};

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

  int Start(std::string_view name, const XML_Char** attributes, int parent) override {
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

  int Start(std::string_view name, const XML_Char** attributes, int parent) override {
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
      const XML_Char* id = Attribute(attributes, "id");
      sheetIds.emplace_back(id ? id : "");
    }
    return kOther;
  }

  bool isWorkbook = false;
  bool date1904 = false;
  std::vector<std::string> sheetIds;  // in the workbook's order
};

// Which cell styles (cellXfs, by index) show a date.
class StylesHandler final : public XmlHandler {
 public:
  enum Tag { kOther, kStyleSheet, kNumFmts, kCellXfs };

  int Start(std::string_view name, const XML_Char** attributes, int parent) override {
    if (parent == kRoot) return kStyleSheet;
    if (parent == kStyleSheet && name == "numFmts") return kNumFmts;
    if (parent == kStyleSheet && name == "cellXfs") return kCellXfs;
    if (parent == kNumFmts && name == "numFmt") {
      const XML_Char* id = Attribute(attributes, "numFmtId");
      const XML_Char* code = Attribute(attributes, "formatCode");
      const auto number = id ? ParseUnsigned<std::uint32_t>(id) : std::nullopt;
      if (!number) return Bad();
      formats_.emplace_back(*number, code && IsDateFormat(code));
    } else if (parent == kCellXfs && name == "xf") {
      const XML_Char* id = Attribute(attributes, "numFmtId");
      const auto number = id ? ParseUnsigned<std::uint32_t>(id) : std::optional<std::uint32_t>(0);
      if (!number) return Bad();
      styleFormats_.push_back(*number);
    }
    return kOther;
  }

  // A format the workbook defines overrides a built-in one of the same number.
  std::vector<bool> DateStyles() {
    std::stable_sort(formats_.begin(), formats_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<bool> dates;
    dates.reserve(styleFormats_.size());
    for (const std::uint32_t id : styleFormats_) {
      auto defined =
          std::upper_bound(formats_.begin(), formats_.end(), id,
                           [](std::uint32_t value, const auto& entry) { return value < entry.first; });
      if (defined != formats_.begin() && std::prev(defined)->first == id) {
        dates.push_back(std::prev(defined)->second);
      } else {
        dates.push_back(IsBuiltInDateFormat(id));
      }
    }
    return dates;
  }

  std::string part;

 private:
  int Bad() {
    failure = PartError(Kind::Malformed, part, "nde geçersiz bir sayı biçimi numarası var.");
    return kOther;
  }

  std::vector<std::pair<std::uint32_t, bool>> formats_;  // numFmtId, shows a date
  std::vector<std::uint32_t> styleFormats_;              // numFmtId of each cell style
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

  int Start(std::string_view name, const XML_Char**, int parent) override {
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

  SheetHandler(const XlsxLimits& limits, const SharedStrings& strings, std::vector<bool> dateStyles,
               bool date1904, std::deque<NumberedRow>& queue)
      : limits_(limits),
        strings_(strings),
        dateStyles_(std::move(dateStyles)),
        date1904_(date1904),
        queue_(queue) {}

  int Start(std::string_view name, const XML_Char** attributes, int parent) override {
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

    dateStyle_ = false;
    if (const XML_Char* s = Attribute(attributes, "s")) {
      const auto style = ParseUnsigned<std::size_t>(s);
      if (!style) {
        return Fail(Kind::Malformed, Here() + " hücresinin biçim numarası geçersiz: " + Quoted(s) + ".");
      }
      // A style the workbook does not define is read as General, as Excel does.
      dateStyle_ = *style < dateStyles_.size() && dateStyles_[*style];
    }
  }

  void TooManyColumns() {
    Fail(Kind::TooLarge, "Sayfada çok fazla sütun var (en çok " + std::to_string(limits_.maxColumns) + ").");
  }

  std::optional<Cell> MakeCell() {
    const std::string_view value = Trim(value_);
    if (type_ == CellType::Inline) return Cell{DecodeEscapes(inline_), std::nullopt, std::nullopt};
    if (!hasValue_) return Cell{};
    switch (type_) {
      case CellType::Number: {
        if (value.empty()) return Cell{};
        const auto number = ParseNumber(value);
        if (!number) return Bad("geçersiz sayı");
        return dateStyle_ ? SerialCell(*number, date1904_) : NumberCell(*number);
      }
      case CellType::Shared: {
        const auto index = ParseUnsigned<std::size_t>(value);
        if (!index) return Bad("geçersiz paylaşılan metin sırası");
        if (*index >= strings_.size()) {
          Fail(Kind::Malformed, Here() + " hücresi olmayan bir paylaşılan metne başvuruyor (sıra " +
                                    std::to_string(*index) + ").");
          return std::nullopt;
        }
        return Cell{std::string(strings_[*index]), std::nullopt, std::nullopt};
      }
      case CellType::FormulaText:
        return Cell{DecodeEscapes(value_), std::nullopt, std::nullopt};
      case CellType::Boolean:
        if (value == "1" || value == "true") return Cell{"TRUE", std::nullopt, std::nullopt};
        if (value == "0" || value == "false") return Cell{"FALSE", std::nullopt, std::nullopt};
        if (value.empty()) return Cell{};
        return Bad("geçersiz mantıksal değer");
      case CellType::Error:
        return Cell{std::string(value), std::nullopt, std::nullopt};
      case CellType::Date: {
        if (value.empty()) return Cell{};
        const auto day = ParseIsoDate(value);
        if (!day || *day > kLastDay) return Bad("geçersiz tarih");
        return DateCell(*day);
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
    if (!cell || (cell->text.empty() && !cell->date && !cell->number)) return;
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
  const std::vector<bool> dateStyles_;
  const bool date1904_;
  std::deque<NumberedRow>& queue_;

  std::uint64_t lastRow_ = 0;
  std::uint64_t row_ = 0;
  std::uint64_t column_ = 0;
  std::uint64_t cellCount_ = 0;
  std::size_t rowBytes_ = 0;
  Row cells_;
  CellType type_ = CellType::Number;
  bool dateStyle_ = false;
  bool hasValue_ = false;
  std::string value_;
  std::string inline_;
};

// ---- The reader

constexpr std::string_view kZipSignature = "PK\x03\x04";
constexpr std::string_view kCompoundSignature = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

FormatError NotAWorkbook() { return {Kind::NotAList, "Dosya bir .xlsx çalışma kitabı değil."}; }

// Why libzip would not open the file, told from its first bytes where that helps:
// an .xls or a password-protected workbook is a compound file, a cut-off .xlsx still
// starts like a zip.
FormatError ZipOpenError(int code, std::string_view head) {
  switch (code) {
    case ZIP_ER_NOZIP:
      if (head.starts_with(kCompoundSignature)) {
        return {
            Kind::NotAList,
            "Dosya eski Excel biçiminde (.xls) ya da parolayla korunuyor; Excel'de parolasız .xlsx olarak "
            "kaydedip yeniden deneyin."};
      }
      if (head.starts_with(kZipSignature)) {
        return {Kind::Malformed, "Dosya bir .xlsx çalışma kitabı gibi başlıyor ama bozuk ya da yarım."};
      }
      return NotAWorkbook();
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
      return {Kind::Io, "Dosya okunamadı."};
    case ZIP_ER_MEMORY:
      return {Kind::TooLarge, "Çalışma kitabını okumaya bellek yetmedi."};
    default:
      return {Kind::Malformed, "Çalışma kitabının ZIP yapısı bozuk."};
  }
}

class XlsxReader final : public RowReader {
 public:
  explicit XlsxReader(const XlsxLimits& limits) : limits_(limits) {}

  void OpenFile(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return Refuse({Kind::Io, "Dosya açılamadı."});
    if (!CheckSize(size)) return;
    char head[8] = {};
    std::ifstream in(path, std::ios::binary);
    if (!in.read(head, sizeof head) && !in.eof()) return Refuse({Kind::Io, "Dosya okunamadı."});
    int code = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!zip) {
      return Refuse(ZipOpenError(code, std::string_view(head, static_cast<std::size_t>(in.gcount()))));
    }
    zip_.reset(zip);
    OpenPackage();
  }

  void OpenBytes(std::string bytes) {
    bytes_ = std::move(bytes);
    if (!CheckSize(bytes_.size())) return;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes_.data(), bytes_.size(), 0, &error);
    zip_t* zip = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (!zip) {
      if (source) zip_source_free(source);
      const int code = zip_error_code_zip(&error);
      zip_error_fini(&error);
      return Refuse(ZipOpenError(code, std::string_view(bytes_).substr(0, 8)));
    }
    zip_error_fini(&error);
    zip_.reset(zip);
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

 private:
  void Refuse(FormatError error) { error_ = std::move(error); }

  bool CheckSize(std::uintmax_t size) {
    if (size == 0) {
      Refuse({Kind::NotAList, "Dosya boş."});
      return false;
    }
    if (size > limits_.maxFileBytes) {
      Refuse({Kind::TooLarge, "Dosya çok büyük (en çok " + SizeText(limits_.maxFileBytes) + ")."});
      return false;
    }
    return true;
  }

  std::optional<FormatError> Parse(zip_uint64_t index, const std::string& name, XmlHandler& handler) {
    PartReader part;
    if (auto error = part.Open(zip_.get(), index, name, limits_.maxPartBytes)) return error;
    XmlStream stream(part, handler, limits_.maxXmlDepth);
    stream.ParseToEnd();
    return stream.error();
  }

  // Relationships of a part, if it has any: nullopt when there are none.
  std::optional<RelationshipsHandler> Relationships(const std::string& part) {
    const std::string name = RelsPartOf(part);
    const auto index = FindPart(zip_.get(), name);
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
  // first worksheet, its styles and shared strings.
  void OpenPackage() {
    const auto packageRels = Relationships("");
    if (error_) return;
    const Relationship* office = packageRels ? packageRels->FindType("officeDocument") : nullptr;
    const std::string workbookName = office ? ResolveTarget("", office->target) : "xl/workbook.xml";
    const auto workbookIndex = FindPart(zip_.get(), workbookName);
    if (!workbookIndex) {
      if (!office) return Refuse(NotAWorkbook());
      return Refuse({Kind::Malformed, "Çalışma kitabının ana bölümü (" + workbookName + ") eksik."});
    }
    WorkbookHandler workbook;
    if (auto error = Parse(*workbookIndex, workbookName, workbook)) return Refuse(*error);
    if (!workbook.isWorkbook) return Refuse(NotAWorkbook());

    const std::string folder = Folder(workbookName);
    const auto rels = Relationships(workbookName);
    if (error_) return;
    std::string sheetName;
    if (rels) {
      for (const auto& id : workbook.sheetIds) {
        const Relationship* relationship = rels->Find(id);
        if (relationship && TypeIs(*relationship, "worksheet")) {
          sheetName = ResolveTarget(folder, relationship->target);
          break;
        }
      }
      if (sheetName.empty()) return Refuse({Kind::Malformed, "Çalışma kitabında hiç çalışma sayfası yok."});
    } else {
      sheetName = folder + "worksheets/sheet1.xml";
    }
    const auto sheetIndex = FindPart(zip_.get(), sheetName);
    if (!sheetIndex) {
      return Refuse({Kind::Malformed, "Çalışma kitabının ilk sayfası (" + sheetName + ") dosyada yok."});
    }

    std::vector<bool> dateStyles;
    const std::string stylesName = Locate(rels, "styles", folder, "styles.xml");
    if (const auto index = FindPart(zip_.get(), stylesName)) {
      StylesHandler styles;
      styles.part = stylesName;
      if (auto error = Parse(*index, stylesName, styles)) return Refuse(*error);
      dateStyles = styles.DateStyles();
    }
    const std::string stringsName = Locate(rels, "sharedStrings", folder, "sharedStrings.xml");
    if (const auto index = FindPart(zip_.get(), stringsName)) {
      SharedStringsHandler strings(limits_, strings_);
      if (auto error = Parse(*index, stringsName, strings)) return Refuse(*error);
    }

    if (auto error = sheetPart_.Open(zip_.get(), *sheetIndex, sheetName, limits_.maxPartBytes)) {
      return Refuse(*error);
    }
    sheet_ =
        std::make_unique<SheetHandler>(limits_, strings_, std::move(dateStyles), workbook.date1904, queue_);
    stream_ = std::make_unique<XmlStream>(sheetPart_, *sheet_, limits_.maxXmlDepth);
  }

  // Declared in the order they are built on: the zip reads bytes_, the sheet's part
  // reads the zip, the stream reads the part and feeds the handler.
  XlsxLimits limits_;
  std::string bytes_;
  ZipPtr zip_;
  SharedStrings strings_;
  PartReader sheetPart_;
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
