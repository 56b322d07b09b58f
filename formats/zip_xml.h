// SPDX-License-Identifier: GPL-3.0-or-later
// What the zipped-XML readers (.xlsx, .ods) share: the package opened with its size
// checked, a part inflated a chunk at a time within a limit, expat fed with the element
// depth and token size bounded and no DTD, and a reader's start on its package. Internal
// to the readers.
#pragma once

#include <expat.h>
#include <zip.h>

#include <charconv>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "formats/reader_support.h"
#include "formats/table.h"

namespace yas::formats::zipxml {

using Kind = FormatError::Kind;

// How the messages name the document of a format.
struct DocumentWords {
  std::string_view extension;   // ".xlsx"
  std::string_view noun;        // "çalışma kitabı"
  std::string_view genitive;    // "Çalışma kitabının", opening a sentence
  std::string_view accusative;  // "Çalışma kitabını", opening a sentence
  // What a compound (OLE) file is said to be, or empty for just "not this format".
  std::string_view compoundFile;
};

// ---- Messages and small parses

// A value from the file inside a message: short, on one line, in quotes.
std::string Quoted(std::string_view text);

// "Çalışma kitabının xl/styles.xml bölümü" followed by `what` (which starts with the
// suffix it needs: " bozuk.", "nde ...").
FormatError PartError(const DocumentWords& words, Kind kind, const std::string& part, std::string_view what);

std::string_view Trim(std::string_view text);

// A sheet's name as the readers give it: cut to 1 KiB at a character's start (Excel
// allows 31 characters; a longer one is no name anyone reads), "Sayfa N" where the
// file gives none. `index` counts from 0.
std::string SheetName(std::string_view name, std::size_t index);

template <typename T>
std::optional<T> ParseUnsigned(std::string_view text) {
  text = Trim(text);
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A finite decimal number, spaces around it and a leading '+' allowed; -0 reads as 0.
std::optional<double> ParseNumber(std::string_view text);

struct DateTime {
  std::chrono::year_month_day date;  // year not checked against any range
  std::chrono::seconds time{0};      // [0, 86400)
};

// "2018-03-05", "2025-06-02T09:30:00", with fractional seconds (rounded to the nearest
// second, 23:59:59.6 carrying into the next day) and a zone ("Z", "+03:00") read and
// ignored: a spreadsheet shows the wall time it stores. The year has four digits or
// more, a '-' before it for years before 1 AD.
std::optional<DateTime> ParseIsoDateTime(std::string_view text);

// ---- XML

constexpr int kRoot = -1;

std::string_view LocalName(const XML_Char* name);
// The namespace of an element or attribute name as expat gives it ("uri local").
std::string_view NamespaceOf(const XML_Char* name);
// The attribute with this local name whatever its namespace (so r:id is "id"), or null.
const XML_Char* Attribute(const XML_Char** attributes, std::string_view name);
// The attribute with this namespace and local name; `ns` empty for an unprefixed one.
const XML_Char* Attribute(const XML_Char** attributes, std::string_view ns, std::string_view name);

// ---- Package access

struct ZipDiscard {
  void operator()(zip_t* zip) const { zip_discard(zip); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipDiscard>;

struct ZipFileClose {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ZipFilePtr = std::unique_ptr<zip_file_t, ZipFileClose>;

// One part, inflated a chunk at a time, its size held to the limit both as the zip
// declares it and as it comes out: a zip may declare less than it holds.
class PartReader {
 public:
  explicit PartReader(const DocumentWords& words) : words_(words) {}

  std::optional<FormatError> Open(zip_t* zip, zip_uint64_t index, std::string name, std::size_t maxBytes);
  // Bytes read, 0 at the end, nullopt on failure (then error() says why).
  std::optional<std::size_t> Read(void* buffer, std::size_t size);

  const std::string& name() const { return name_; }
  const DocumentWords& words() const { return words_; }
  const std::optional<FormatError>& error() const { return error_; }

 private:
  FormatError Broken() const;
  FormatError TooBig() const;

  const DocumentWords& words_;
  std::string name_;
  std::size_t maxBytes_ = 0;
  std::uint64_t read_ = 0;
  ZipFilePtr file_;
  std::optional<FormatError> error_;
};

// What one part's parse does with its elements. Start returns a tag, the handler's own
// small number for the element, which the stream keeps on a stack and hands back as the
// parent of the elements inside and with the text and the end. `ns` is the element's
// namespace and `name` its local name, whatever prefix the file gave it.
class XmlHandler {
 public:
  virtual ~XmlHandler() = default;
  virtual int Start(std::string_view ns, std::string_view name, const XML_Char** attributes, int parent) = 0;
  virtual void Text(std::string_view /*text*/, int /*tag*/) {}
  virtual void End(int /*tag*/) {}

  std::optional<FormatError> failure;  // set to stop the parse
  bool pause = false;                  // set to return from the parse after this element
};

struct ParserFree {
  void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};
using ParserPtr = std::unique_ptr<std::remove_pointer_t<XML_Parser>, ParserFree>;

// Feeds a part to expat, a chunk per step, with the element depth bounded and no DTD:
// no part of either format needs one, and refusing it keeps entity expansion out
// altogether.
class XmlStream {
 public:
  XmlStream(PartReader& part, XmlHandler& handler, int maxDepth);
  XmlStream(const XmlStream&) = delete;
  XmlStream& operator=(const XmlStream&) = delete;

  // Parses on until the handler pauses, the chunk is used up, the part ends or the
  // parse fails.
  void Step();
  void ParseToEnd() {
    while (!finished_) Step();
  }

  bool finished() const { return finished_; }
  const std::optional<FormatError>& error() const { return error_; }

 private:
  static void OnStart(void* data, const XML_Char* name, const XML_Char** attributes);
  static void OnEnd(void* data, const XML_Char* name);
  static void OnText(void* data, const XML_Char* text, int length);
  static void OnDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int);
  static void OnEntity(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                       const XML_Char*, const XML_Char*, const XML_Char*);

  void Mark();
  void AfterHandler();
  void Stop(FormatError error);
  void Finish(FormatError error);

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

// A zip package from a file or from bytes in memory. Neither copied nor moved: libzip
// reads the bytes where they are.
class ZipPackage {
 public:
  explicit ZipPackage(const DocumentWords& words) : words_(words) {}
  ZipPackage(const ZipPackage&) = delete;
  ZipPackage& operator=(const ZipPackage&) = delete;

  // Opens the package, refusing an empty file or one beyond maxFileBytes before libzip
  // reads it. The error tells a cut-off zip, a compound file and other files apart.
  std::optional<FormatError> OpenFile(const std::string& path, std::size_t maxFileBytes);
  std::optional<FormatError> OpenBytes(std::string bytes, std::size_t maxFileBytes);

  // Part names are case-insensitive in a package; an exact match first spares the scan.
  std::optional<zip_uint64_t> Find(const std::string& name) const;
  // Parses a whole part.
  std::optional<FormatError> Parse(zip_uint64_t index, const std::string& name, XmlHandler& handler,
                                   std::size_t maxPartBytes, int maxDepth) const;
  // A whole part as bytes, for the small ones that are no XML.
  std::optional<FormatError> Read(zip_uint64_t index, const std::string& name, std::size_t maxBytes,
                                  std::string& bytes) const;

  zip_t* zip() const { return zip_.get(); }
  const DocumentWords& words() const { return words_; }
  FormatError NotThisFormat() const;

 private:
  std::optional<FormatError> CheckSize(std::uintmax_t size) const;
  FormatError OpenError(int code, std::string_view head) const;

  const DocumentWords& words_;
  std::size_t maxFileBytes_ = 0;
  std::string bytes_;  // before zip_, which reads it
  ZipPtr zip_;
};

// A reader of either format: its package opened from a file or from bytes, then
// OpenPackage() reads what the format needs before the first sheet. The package is built
// before the parts and streams of the reader derived from this, and outlives them.
class PackageReader : public RowReader {
 public:
  void OpenFile(const std::string& path) {
    if (auto error = package_.OpenFile(path, maxFileBytes_)) return Refuse(*error);
    OpenPackage();
  }

  void OpenBytes(std::string bytes) {
    if (auto error = package_.OpenBytes(std::move(bytes), maxFileBytes_)) return Refuse(*error);
    OpenPackage();
  }

  const std::optional<FormatError>& error() const override { return error_; }

 protected:
  PackageReader(const DocumentWords& words, std::size_t maxFileBytes)
      : package_(words), maxFileBytes_(maxFileBytes) {}

  virtual void OpenPackage() = 0;
  void Refuse(FormatError error) { error_ = std::move(error); }

  ZipPackage package_;
  std::optional<FormatError> error_;

 private:
  std::size_t maxFileBytes_;
};

}  // namespace yas::formats::zipxml
