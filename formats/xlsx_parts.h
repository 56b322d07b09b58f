// SPDX-License-Identifier: GPL-3.0-or-later
// The parts of an .xlsx package read before its sheets: the relationships, the workbook,
// the number format of each cell style and the shared strings. Internal to the reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "formats/xlsx.h"
#include "formats/zip_xml.h"

namespace yas::formats::xlsx {

using zipxml::Kind;

inline constexpr zipxml::DocumentWords kWords{
    ".xlsx", "çalışma kitabı", "Çalışma kitabının", "Çalışma kitabını",
    "Dosya eski Excel biçiminde (.xls) ya da parolayla korunuyor; Excel'de parolasız .xlsx olarak "
    "kaydedip yeniden deneyin."};

FormatError PartError(Kind kind, const std::string& part, std::string_view what);

// Excel writes characters XML cannot carry (control characters) as _xHHHH_, and a
// literal "_x" that would read as one as _x005F_x; this undoes both.
std::string DecodeEscapes(std::string_view text);

// ---- Part names

// "xl/workbook.xml" -> "xl/"
std::string Folder(const std::string& part);
// "xl/workbook.xml" -> "xl/_rels/workbook.xml.rels"
std::string RelsPartOf(const std::string& part);
// A relationship's target as a part name: relative to the source part's folder, or
// from the package root when it starts with '/'.
std::string ResolveTarget(const std::string& folder, std::string_view target);

// ---- Relationships and the workbook

struct Relationship {
  std::string id;
  std::string type;
  std::string target;
};

// Whether the relationship's type ends in "/" and this kind ("worksheet", "styles").
bool TypeIs(const Relationship& relationship, std::string_view kind);

class RelationshipsHandler final : public zipxml::XmlHandler {
 public:
  enum Tag { kOther, kRelationships, kRelationship };

  int Start(std::string_view ns, std::string_view name, const XML_Char** attributes, int parent) override;

  const Relationship* Find(const std::string& id) const;
  const Relationship* FindType(std::string_view kind) const;

  std::vector<Relationship> relationships;

 private:
  std::unordered_map<std::string, std::size_t> byId_;  // a workbook may list many sheets
};

class WorkbookHandler final : public zipxml::XmlHandler {
 public:
  enum Tag { kOther, kWorkbook, kSheets };

  struct SheetEntry {
    std::string name;
    std::string id;  // the relationship naming its part
  };

  WorkbookHandler(const XlsxLimits& limits, std::string part);

  int Start(std::string_view ns, std::string_view name, const XML_Char** attributes, int parent) override;

  bool isWorkbook = false;
  bool date1904 = false;
  std::vector<SheetEntry> sheets;  // in the workbook's order

 private:
  const XlsxLimits& limits_;
  std::string part_;
};

// ---- Styles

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
class StylesHandler final : public zipxml::XmlHandler {
 public:
  enum Tag { kOther, kStyleSheet, kNumFmts, kCellXfs };

  explicit StylesHandler(std::string part);

  int Start(std::string_view ns, std::string_view name, const XML_Char** attributes, int parent) override;

  // A format the workbook defines overrides a built-in one of the same number.
  CellStyles Styles();

 private:
  struct Custom {
    std::uint32_t id;
    CellStyles::Format format;
  };

  int Bad(std::string_view what);
  int TooMany();

  std::string part_;
  std::vector<Custom> custom_;
  std::vector<std::uint32_t> styleFormats_;  // numFmtId of each cell style
};

// ---- Shared strings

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

class SharedStringsHandler final : public zipxml::XmlHandler {
 public:
  enum Tag { kOther, kSst, kSi, kRun, kT };

  SharedStringsHandler(const XlsxLimits& limits, SharedStrings& strings);

  int Start(std::string_view ns, std::string_view name, const XML_Char** attributes, int parent) override;
  void Text(std::string_view text, int tag) override;
  void End(int tag) override;

 private:
  const XlsxLimits& limits_;
  SharedStrings& strings_;
  std::string item_;
};

}  // namespace yas::formats::xlsx
