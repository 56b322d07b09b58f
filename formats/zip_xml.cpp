// SPDX-License-Identifier: GPL-3.0-or-later
// Package access and streaming XML for the .xlsx and .ods readers.
#include "formats/zip_xml.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

namespace yas::formats::zipxml {

using namespace std::chrono;

namespace {

// Opens a zip package from a path or from bytes, finds its entries and streams their XML through
// Expat to a handler. PartReader inflates an entry and counts its bytes, XmlStream feeds them to
// the parser a chunk at a time, and the parser's callbacks pass elements and text on with the
// integer tags the handler chose. A handler can pause the parse, which the next Step resumes, or
// fail it. Limits on file size, inflated size, nesting and token length end the work early, and
// failures travel as FormatError values.
constexpr std::size_t kChunkBytes = 64u << 10;
// Expat 2.5 scans an unfinished token again each time more bytes arrive, so one huge
// tag, attribute or comment costs time quadratic in its length; none of a workbook's
// comes near this.
constexpr std::int64_t kMaxTokenBytes = 1 << 20;

constexpr std::string_view kZipSignature = "PK\x03\x04";
constexpr std::string_view kCompoundSignature = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

std::optional<int> Digits(std::string_view text) {
  // Signs and blanks are refused here, so "+5" and " 5" are no fields of a date. The upper bound
  // below keeps the result well inside an int.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  const auto value = ParseUnsigned<unsigned>(text);
  if (!value || *value > 1'000'000) return std::nullopt;
  return static_cast<int>(*value);
}

}  // namespace

// ---- Messages and small parses

std::string Quoted(std::string_view text) {
  constexpr std::size_t kMax = 24;
  std::string out = "\"";
  // The limit is in bytes. If the cut falls inside a UTF-8 character, the loop steps back to its
  // first byte: a two-byte character at bytes 23 and 24 moves the end from 24 to 23 and is left
  // out whole.
  std::size_t end = std::min(text.size(), kMax);
  while (end < text.size() && end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  // Line breaks and other control characters become spaces, so the quotation stays on one line of
  // the message.
  for (char c : text.substr(0, end)) out += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
  if (end < text.size()) out += "…";
  return out + "\"";
}

FormatError PartError(const DocumentWords& words, Kind kind, const std::string& part, std::string_view what) {
  // The text in `what` joins "bölümü" directly: callers pass either a case ending such as "nde" or
  // "ndeki", or a text that starts with its own space.
  return {kind, std::string(words.genitive) + " " + part + " bölümü" + std::string(what)};
}

std::string_view Trim(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n";
  const auto first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

std::string SheetName(std::string_view name, std::size_t index) {
  constexpr std::size_t kMaxBytes = 1024;
  // The index counts from 0 and the shown number from 1, so a nameless first sheet is "Sayfa1".
  if (name.empty()) return "Sayfa" + std::to_string(index + 1);
  std::size_t end = std::min(name.size(), kMaxBytes);
  while (end < name.size() && end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return std::string(name.substr(0, end));
}

std::optional<double> ParseNumber(std::string_view text) {
  text = Trim(text);
  // std::from_chars takes no leading plus, so one is dropped. "+-5" keeps its plus and therefore
  // fails, where dropping it would have read -5.
  if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must fill the whole text, so "12 kg" is refused. from_chars also reads "inf" and
  // "nan", which the finite check turns away.
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value == 0 ? 0.0 : value;  // no "-0"
}

std::optional<DateTime> ParseIsoDateTime(std::string_view text) {
  text = Trim(text);
  const bool negative = text.starts_with('-');
  if (negative) text.remove_prefix(1);
  const auto dash = text.find('-');
  // The year takes at least four characters, and "-MM-DD" the six from the first dash on. In
  // "2024-03-15" the dash is at 4, the length is 10 and the second dash stands at 7. This check
  // also keeps the substr calls below in range.
  if (dash == std::string_view::npos || dash < 4 || text.size() < dash + 6 || text[dash + 3] != '-') {
    return std::nullopt;
  }
  const auto y = Digits(text.substr(0, dash));
  const auto m = Digits(text.substr(dash + 1, 2));
  const auto d = Digits(text.substr(dash + 4, 2));
  if (!y || !m || !d) return std::nullopt;
  DateTime result;
  result.date = year_month_day{year{negative ? -*y : *y}, month{static_cast<unsigned>(*m)},
                               day{static_cast<unsigned>(*d)}};
  // Digits checks only the form; this refuses days the calendar lacks, such as 30 February.
  if (!result.date.ok()) return std::nullopt;
  std::string_view rest = text.substr(dash + 6);
  if (rest.empty()) return result;

  // "THH:MM[:SS[.fff]]" then an optional zone.
  if (rest.size() < 6 || rest[0] != 'T' || rest[3] != ':') return std::nullopt;
  const auto hh = Digits(rest.substr(1, 2));
  const auto mm = Digits(rest.substr(4, 2));
  if (!hh || !mm || *hh > 23 || *mm > 59) return std::nullopt;
  // Drops "THH:MM"; what is left may be seconds, a zone, both or nothing.
  rest.remove_prefix(6);
  int ss = 0;
  double fraction = 0;
  if (rest.starts_with(':')) {
    const auto s = rest.size() >= 3 ? Digits(rest.substr(1, 2)) : std::nullopt;
    if (!s || *s > 59) return std::nullopt;
    ss = *s;
    rest.remove_prefix(3);
    if (rest.starts_with('.')) {
      // With no character after the digits the result is npos, and substr then takes everything up
      // to the end.
      const auto digits = rest.find_first_not_of("0123456789", 1);
      const std::string_view decimals =
          rest.substr(1, digits == std::string_view::npos ? digits : digits - 1);
      if (decimals.empty()) return std::nullopt;
      // Only the first digit matters for rounding to the second.
      fraction = (decimals[0] - '0') / 10.0;
      rest.remove_prefix(1 + decimals.size());
    }
  }
  // A zone is checked for form and then dropped: the clock time stays as written and is not
  // shifted to UTC.
  if (rest == "Z") {
    rest = {};
  } else if (rest.size() == 6 && (rest[0] == '+' || rest[0] == '-') && rest[3] == ':') {
    const auto zh = Digits(rest.substr(1, 2));
    const auto zm = Digits(rest.substr(4, 2));
    if (!zh || !zm || *zh > 14 || *zm > 59) return std::nullopt;
    rest = {};
  }
  if (!rest.empty()) return std::nullopt;
  // Rounding can carry into the next day: 2024-12-31T23:59:59.6 gives 86,400 seconds, which the
  // step below turns into 2025-01-01 at 00:00:00.
  result.time = seconds{*hh * 3600 + *mm * 60 + ss + (fraction >= 0.5 ? 1 : 0)};  // [0, 86400]
  if (result.time == days{1}) {
    result.date = year_month_day{sys_days{result.date} + days{1}};
    result.time = seconds{0};
  }
  return result;
}

// ---- XML

std::string_view LocalName(const XML_Char* name) {
  const std::string_view text(name);
  // The parser is created with a space as its namespace separator, so a name arrives as "uri
  // local", or as the bare local name where no namespace applies.
  const auto space = text.rfind(' ');
  return space == std::string_view::npos ? text : text.substr(space + 1);
}

std::string_view NamespaceOf(const XML_Char* name) {
  const std::string_view text(name);
  const auto space = text.rfind(' ');
  return space == std::string_view::npos ? std::string_view() : text.substr(0, space);
}

const XML_Char* Attribute(const XML_Char** attributes, std::string_view name) {
  // Expat passes names and values in turn, ended by a null. This overload ignores the namespace,
  // so where an element has both "id" and "r:id" the first in the array wins; the overload below
  // tells them apart. An unprefixed attribute has an empty namespace, even under a default one.
  for (; *attributes; attributes += 2) {
    if (LocalName(attributes[0]) == name) return attributes[1];
  }
  return nullptr;
}

const XML_Char* Attribute(const XML_Char** attributes, std::string_view ns, std::string_view name) {
  for (; *attributes; attributes += 2) {
    if (LocalName(attributes[0]) == name && NamespaceOf(attributes[0]) == ns) return attributes[1];
  }
  return nullptr;
}

// ---- PartReader

std::optional<FormatError> PartReader::Open(zip_t* zip, zip_uint64_t index, std::string name,
                                            std::size_t maxBytes) {
  name_ = std::move(name);
  maxBytes_ = maxBytes;
  read_ = 0;
  // The state of an earlier part is cleared, so one reader can open several in turn. An error from
  // Open is returned to the caller and not stored in error_.
  error_.reset();
  file_.reset();
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(zip, index, 0, &stat) != 0) return Broken();
  // The size the archive declares lets an oversized part be refused before anything is inflated.
  // It may be absent or wrong, so Read also counts the bytes that really come out.
  if ((stat.valid & ZIP_STAT_SIZE) && stat.size > maxBytes_) return TooBig();
  file_.reset(zip_fopen_index(zip, index, 0));
  if (!file_) return Broken();
  return std::nullopt;
}

std::optional<std::size_t> PartReader::Read(void* buffer, std::size_t size) {
  if (!file_) {
    error_ = Broken();
    return std::nullopt;
  }
  const zip_int64_t count = zip_fread(file_.get(), buffer, size);
  if (count < 0) {
    error_ = Broken();
    return std::nullopt;
  }
  read_ += static_cast<std::uint64_t>(count);
  // The count is checked after inflating, so a part can overrun the limit by at most one buffer
  // before it stops. A part of exactly maxBytes_ passes, and a returned 0 means its end.
  if (read_ > maxBytes_) {
    error_ = TooBig();
    return std::nullopt;
  }
  return static_cast<std::size_t>(count);
}

FormatError PartReader::Broken() const { return PartError(words_, Kind::Malformed, name_, " bozuk."); }

FormatError PartReader::TooBig() const {
  return PartError(words_, Kind::TooLarge, name_,
                   " açıldığında çok büyük (en çok " + SizeText(maxBytes_) + ").");
}

// ---- XmlStream

XmlStream::XmlStream(PartReader& part, XmlHandler& handler, int maxDepth)
    : part_(part), handler_(handler), maxDepth_(maxDepth), parser_(XML_ParserCreateNS(nullptr, ' ')) {
  if (!parser_) {
    Finish({Kind::TooLarge, std::string(part_.words().accusative) + " okumaya bellek yetmedi."});
    return;
  }
  XML_Parser parser = parser_.get();
  // The callbacks get this object's address back as their data, so the stream must stay where it
  // is while the parser lives.
  XML_SetUserData(parser, this);
  XML_SetElementHandler(parser, &XmlStream::OnStart, &XmlStream::OnEnd);
  XML_SetCharacterDataHandler(parser, &XmlStream::OnText);
  XML_SetStartDoctypeDeclHandler(parser, &XmlStream::OnDoctype);
  XML_SetEntityDeclHandler(parser, &XmlStream::OnEntity);
}

void XmlStream::Step() {
  if (finished_) return;
  XML_Parser parser = parser_.get();
  XML_Status status;
  // A paused parser still holds unparsed bytes of the last chunk, so those are finished before
  // another is read.
  if (suspended_) {
    suspended_ = false;
    status = XML_ResumeParser(parser);
  } else {
    void* buffer = XML_GetBuffer(parser, static_cast<int>(kChunkBytes));
    if (!buffer) {
      return Finish({Kind::TooLarge, std::string(part_.words().accusative) + " okumaya bellek yetmedi."});
    }
    const auto count = part_.Read(buffer, kChunkBytes);
    if (!count) return Finish(*part_.error());
    // An empty read marks the end. Passing it on as the final buffer makes Expat check that the
    // document is complete, so a part cut off inside an element is reported as broken.
    final_ = *count == 0;
    fed_ += static_cast<std::int64_t>(*count);
    status = XML_ParseBuffer(parser, static_cast<int>(*count), final_);
  }
  if (status == XML_STATUS_ERROR) {
    // Expat also returns an error when a callback stopped the parse; the reason set by Stop is
    // then kept instead of the general message.
    if (!error_) {
      error_ = PartError(part_.words(), Kind::Malformed, part_.name(),
                         "ndeki XML bozuk (satır " + std::to_string(XML_GetCurrentLineNumber(parser)) + ").");
    }
    finished_ = true;
    return;
  }
  if (status == XML_STATUS_SUSPENDED) {
    // A pause in the last buffer leaves finished_ unset. final_ stays true, so the Step that
    // resumes and gets through the rest ends the stream.
    suspended_ = true;
  } else if (final_) {
    finished_ = true;
    return;
  }
  // Measures the bytes fed since the last reported event. With that event at byte 100,000 and 18
  // full chunks fed (1,179,648 bytes), the gap of 1,079,648 exceeds 1,048,576 and the parse ends.
  // Comments report no event here, so they count towards the gap.
  if (fed_ - lastEvent_ > kMaxTokenBytes) {
    Finish(PartError(part_.words(), Kind::TooLarge, part_.name(), "nde aşırı uzun bir XML öğesi var."));
  }
}

void XmlStream::OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
  XmlStream& self = *static_cast<XmlStream*>(data);
  // Expat may still deliver a callback or two after it has been stopped, so each handler looks at
  // error_ first.
  if (self.error_) return;
  self.Mark();
  // tags_ holds the open elements, so its size is the current depth. With a limit of 2 the root
  // and its child pass and a grandchild is refused; a negative limit counts as 0.
  if (self.tags_.size() >= static_cast<std::size_t>(std::max(self.maxDepth_, 0))) {
    return self.Stop(PartError(
        self.part_.words(), Kind::TooLarge, self.part_.name(),
        "ndeki XML çok derin iç içe geçmiş (en çok " + std::to_string(self.maxDepth_) + " düzey)."));
  }
  const int parent = self.tags_.empty() ? kRoot : self.tags_.back();
  // The integer the handler returns is kept for this element: its children get it as their parent,
  // and Text and End get it back, so a handler needs no stack of its own.
  self.tags_.push_back(self.handler_.Start(NamespaceOf(name), LocalName(name), attributes, parent));
  self.AfterHandler();
}

void XmlStream::OnEnd(void* data, const XML_Char* /*name*/) {
  XmlStream& self = *static_cast<XmlStream*>(data);
  if (self.error_ || self.tags_.empty()) return;
  self.Mark();
  const int tag = self.tags_.back();
  self.tags_.pop_back();
  self.handler_.End(tag);
  self.AfterHandler();
}

void XmlStream::OnText(void* data, const XML_Char* text, int length) {
  XmlStream& self = *static_cast<XmlStream*>(data);
  if (self.error_ || self.tags_.empty()) return;
  self.Mark();
  // Expat may split one run of text over several calls, at chunk borders or entities for instance,
  // so a handler has to join what it gets up to the end tag. The view is valid only during the
  // call.
  self.handler_.Text(std::string_view(text, static_cast<std::size_t>(length)), self.tags_.back());
  self.AfterHandler();
}

void XmlStream::OnDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
  XmlStream& self = *static_cast<XmlStream*>(data);
  if (self.error_) return;
  // Stopping at the declaration's start means no entity of its own gets defined, so a small part
  // cannot grow through entity expansion.
  self.Stop(PartError(self.part_.words(), Kind::Malformed, self.part_.name(),
                      "nde DOCTYPE bildirimi var; " + std::string(self.part_.words().extension) +
                          " dosyalarında bu bulunmaz."));
}

void XmlStream::OnEntity(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                         const XML_Char*, const XML_Char*, const XML_Char*) {
  OnDoctype(data, nullptr, nullptr, nullptr, 0);
}

void XmlStream::Mark() { lastEvent_ = XML_GetCurrentByteIndex(parser_.get()); }

void XmlStream::AfterHandler() {
  // A failure takes precedence over a pause. It is moved out of the handler, so it does not carry
  // over into the handler's next parse.
  if (handler_.failure) return Stop(*std::exchange(handler_.failure, std::nullopt));
  if (handler_.pause) {
    handler_.pause = false;
    XML_ParsingStatus status;
    XML_GetParsingStatus(parser_.get(), &status);
    // For an empty element Expat still reports the end after the start has paused it. If the
    // handler asks for a pause there too, the parser is already suspended and must not be stopped
    // again.
    if (status.parsing == XML_PARSING) XML_StopParser(parser_.get(), XML_TRUE);
  }
}

void XmlStream::Stop(FormatError error) {
  // Used inside callbacks: finished_ is left to Step, which sets it when the aborted parser
  // returns. Finish, used outside them, sets both at once.
  error_ = std::move(error);
  XML_StopParser(parser_.get(), XML_FALSE);
}

void XmlStream::Finish(FormatError error) {
  error_ = std::move(error);
  finished_ = true;
}

// ---- ZipPackage

FormatError ZipPackage::NotThisFormat() const {
  return {Kind::NotAList,
          "Dosya bir " + std::string(words_.extension) + " " + std::string(words_.noun) + " değil."};
}

std::optional<FormatError> ZipPackage::CheckSize(std::uintmax_t size) const {
  if (size == 0) return FormatError{Kind::NotAList, "Dosya boş."};
  // A file of exactly the limit still passes. Both ways of opening check this before libzip sees
  // the data.
  if (size > maxFileBytes_) {
    return FormatError{Kind::TooLarge, "Dosya çok büyük (en çok " + SizeText(maxFileBytes_) + ")."};
  }
  return std::nullopt;
}

// Why libzip would not open the file, told from its first bytes where that helps: a
// compound file is an .xls or a password-protected Office file, a cut-off package
// still starts like a zip.
FormatError ZipPackage::OpenError(int code, std::string_view head) const {
  switch (code) {
    case ZIP_ER_NOZIP:
      // The special message appears only where the format's words supply one; otherwise such a
      // file falls through to the plain "not this format" answer.
      if (head.starts_with(kCompoundSignature) && !words_.compoundFile.empty()) {
        return {Kind::NotAList, std::string(words_.compoundFile)};
      }
      if (head.starts_with(kZipSignature)) {
        return {Kind::Malformed, "Dosya bir " + std::string(words_.extension) + " " +
                                     std::string(words_.noun) + " gibi başlıyor ama bozuk ya da yarım."};
      }
      return NotThisFormat();
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
      return {Kind::Io, "Dosya okunamadı."};
    case ZIP_ER_MEMORY:
      return {Kind::TooLarge, std::string(words_.accusative) + " okumaya bellek yetmedi."};
    default:
      return {Kind::Malformed, std::string(words_.genitive) + " ZIP yapısı bozuk."};
  }
}

std::optional<FormatError> ZipPackage::OpenFile(const std::string& path, std::size_t maxFileBytes) {
  maxFileBytes_ = maxFileBytes;
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return FormatError{Kind::Io, "Dosya açılamadı."};
  if (auto error = CheckSize(size)) return error;
  char head[8] = {};
  std::ifstream in(path, std::ios::binary);
  // A file shorter than eight bytes sets eof and is no error here; gcount then limits the head to
  // what was read. A stream that could not be opened fails without eof and is reported.
  if (!in.read(head, sizeof head) && !in.eof()) return FormatError{Kind::Io, "Dosya okunamadı."};
  int code = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY, &code);
  if (!zip) return OpenError(code, std::string_view(head, static_cast<std::size_t>(in.gcount())));
  zip_.reset(zip);
  return std::nullopt;
}

std::optional<FormatError> ZipPackage::OpenBytes(std::string bytes, std::size_t maxFileBytes) {
  maxFileBytes_ = maxFileBytes;
  // libzip reads straight from this buffer and, with the 0 passed as its free flag, does not own
  // it. bytes_ must therefore stay unchanged as long as zip_ is open.
  bytes_ = std::move(bytes);
  if (auto error = CheckSize(bytes_.size())) return error;
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes_.data(), bytes_.size(), 0, &error);
  zip_t* zip = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  if (!zip) {
    // zip_open_from_source takes over the source only on success, so after a failure it has to be
    // freed here.
    if (source) zip_source_free(source);
    const int code = zip_error_code_zip(&error);
    zip_error_fini(&error);
    return OpenError(code, std::string_view(bytes_).substr(0, 8));
  }
  zip_error_fini(&error);
  zip_.reset(zip);
  return std::nullopt;
}

std::optional<zip_uint64_t> ZipPackage::Find(const std::string& name) const {
  if (!zip_) return std::nullopt;
  zip_int64_t index = zip_name_locate(zip_.get(), name.c_str(), 0);
  // The exact name goes first, so where two entries differ only in case the one asked for wins;
  // ignoring case is the fallback.
  if (index < 0) index = zip_name_locate(zip_.get(), name.c_str(), ZIP_FL_NOCASE);
  if (index < 0) return std::nullopt;
  return static_cast<zip_uint64_t>(index);
}

std::optional<FormatError> ZipPackage::Parse(zip_uint64_t index, const std::string& name, XmlHandler& handler,
                                             std::size_t maxPartBytes, int maxDepth) const {
  PartReader part(words_);
  if (auto error = part.Open(zip_.get(), index, name, maxPartBytes)) return error;
  // The stream keeps a reference to the part and the handler, so both have to outlive it.
  XmlStream stream(part, handler, maxDepth);
  stream.ParseToEnd();
  return stream.error();
}

std::optional<FormatError> ZipPackage::Read(zip_uint64_t index, const std::string& name, std::size_t maxBytes,
                                            std::string& bytes) const {
  PartReader part(words_);
  if (auto error = part.Open(zip_.get(), index, name, maxBytes)) return error;
  // If opening fails the caller's string is untouched; if a later read fails it holds the bytes
  // that came before, so the result counts only when no error is returned.
  bytes.clear();
  char chunk[4096];
  for (;;) {
    const auto count = part.Read(chunk, sizeof chunk);
    if (!count) return part.error();
    if (*count == 0) return std::nullopt;
    bytes.append(chunk, *count);
  }
}

}  // namespace yas::formats::zipxml
