// SPDX-License-Identifier: GPL-3.0-or-later
// A web page's encoding: a byte-order mark, a <meta> found by a prescan of the page's
// head, or a guess between UTF-8 and Windows-1254; then the page made UTF-8 chunk by chunk.
#include "formats/html_encoding.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "formats/csv.h"
#include "formats/text_decoding.h"
#include "formats/utf8.h"

namespace yas::formats::html {
namespace {

// What libxml2 is given at a time: the rows of one chunk wait in a queue, so that the
// queue stays short whatever the page holds.
constexpr std::size_t kChunkBytes = 64u << 10;
// Where a <meta> declaring the encoding is looked for.
constexpr std::size_t kPrescanBytes = 64u << 10;

// An attribute of a tag as the prescan reads it.
struct Attribute {
  std::string_view name;
  std::string_view value;
};

// The attributes from `at` (just after the tag's name) to its '>'.
std::vector<Attribute> ReadAttributes(std::string_view text, std::size_t at) {
  std::vector<Attribute> attributes;
  std::size_t i = at;
  const std::size_t n = text.size();
  while (i < n) {
    while (i < n && (IsSpace(text[i]) || text[i] == '/')) ++i;
    if (i >= n || text[i] == '>') break;
    const std::size_t nameStart = i;
    while (i < n && !IsSpace(text[i]) && text[i] != '=' && text[i] != '>' && text[i] != '/') ++i;
    Attribute attribute{text.substr(nameStart, i - nameStart), {}};
    while (i < n && IsSpace(text[i])) ++i;
    if (i < n && text[i] == '=') {
      ++i;
      while (i < n && IsSpace(text[i])) ++i;
      if (i < n && (text[i] == '"' || text[i] == '\'')) {
        const char quote = text[i++];
        const std::size_t end = std::min(text.find(quote, i), n);
        attribute.value = text.substr(i, end - i);
        i = end + 1;
      } else {
        const std::size_t valueStart = i;
        while (i < n && !IsSpace(text[i]) && text[i] != '>') ++i;
        attribute.value = text.substr(valueStart, i - valueStart);
      }
    }
    attributes.push_back(attribute);
  }
  return attributes;
}

// The value after "charset=" in a Content-Type (text/html; charset=windows-1254).
std::optional<std::string_view> CharsetOfContentType(std::string_view content) {
  for (std::size_t at = 0; at + 7 <= content.size(); ++at) {
    if (!StartsWithNoCase(content.substr(at), "charset")) continue;
    std::size_t i = at + 7;
    while (i < content.size() && IsSpace(content[i])) ++i;
    if (i >= content.size() || content[i] != '=') continue;
    ++i;
    while (i < content.size() && IsSpace(content[i])) ++i;
    std::size_t end = i;
    while (end < content.size() && content[end] != ';' && !IsSpace(content[end]) &&
           content[end] != '"' && content[end] != '\'') {
      ++end;
    }
    if (i < content.size() && (content[i] == '"' || content[i] == '\'')) {
      const std::size_t close = content.find(content[i], i + 1);
      if (close == std::string_view::npos) return std::nullopt;
      return content.substr(i + 1, close - i - 1);
    }
    return content.substr(i, end - i);
  }
  return std::nullopt;
}

// The encoding the first <meta> that names one declares, comments skipped: HTML's
// prescan, without its finer points.
std::optional<std::string_view> DeclaredCharset(std::string_view head) {
  std::size_t at = 0;
  while ((at = head.find('<', at)) != std::string_view::npos) {
    if (head.substr(at).starts_with("<!--")) {
      const std::size_t end = head.find("-->", at + 4);
      if (end == std::string_view::npos) return std::nullopt;
      at = end + 3;
      continue;
    }
    if (!TagAt(head, at, "<meta")) {
      ++at;
      continue;
    }
    std::optional<std::string_view> charset;
    std::optional<std::string_view> content;
    bool contentType = false;
    for (const Attribute& attribute : ReadAttributes(head, at + 5)) {
      if (EqualsNoCase(attribute.name, "charset")) charset = TrimSpace(attribute.value);
      if (EqualsNoCase(attribute.name, "content")) content = attribute.value;
      if (EqualsNoCase(attribute.name, "http-equiv")) {
        contentType = EqualsNoCase(TrimSpace(attribute.value), "content-type");
      }
    }
    if (charset) return charset;
    if (contentType && content) {
      if (const auto declared = CharsetOfContentType(*content)) return declared;
    }
    ++at;
  }
  return std::nullopt;
}

// The encodings a Turkish page is written in, by the names pages give them.
std::optional<Charset> CharsetNamed(std::string_view label) {
  static constexpr std::array<std::pair<std::string_view, Charset>, 15> kLabels = {{
      {"utf-8", Charset::Utf8},
      {"utf8", Charset::Utf8},
      {"unicode-1-1-utf-8", Charset::Utf8},
      {"windows-1254", Charset::Windows1254},
      {"cp1254", Charset::Windows1254},
      {"x-cp1254", Charset::Windows1254},
      {"iso-8859-9", Charset::Iso8859_9},
      {"iso8859-9", Charset::Iso8859_9},
      {"iso88599", Charset::Iso8859_9},
      {"iso_8859-9", Charset::Iso8859_9},
      {"iso_8859-9:1989", Charset::Iso8859_9},
      {"iso-ir-148", Charset::Iso8859_9},
      {"latin5", Charset::Iso8859_9},
      {"l5", Charset::Iso8859_9},
      {"csisolatin5", Charset::Iso8859_9},
  }};
  label = TrimSpace(label);
  for (const auto& [name, charset] : kLabels) {
    if (EqualsNoCase(label, name)) return charset;
  }
  return std::nullopt;
}

// ISO-8859-9 is Windows-1254 but for 0x80-0x9F, where it has the C1 controls.
void AppendIso8859_9(std::string& out, std::string_view bytes) {
  while (!bytes.empty()) {
    const auto c1 = std::find_if(bytes.begin(), bytes.end(), [](char b) {
      return static_cast<unsigned char>(b) >= 0x80 && static_cast<unsigned char>(b) <= 0x9F;
    });
    const auto run = static_cast<std::size_t>(c1 - bytes.begin());
    encoding::AppendWindows1254(out, bytes.substr(0, run));
    if (run == bytes.size()) break;
    AppendUtf8(out, static_cast<unsigned char>(bytes[run]));
    bytes.remove_prefix(run + 1);
  }
}

}  // namespace

bool TagAt(std::string_view text, std::size_t at, std::string_view name) {
  if (!StartsWithNoCase(text.substr(at), name)) return false;
  if (at + name.size() == text.size()) return true;
  const char next = text[at + name.size()];
  return IsSpace(next) || next == '>' || next == '/';
}

Encoding EncodingOf(std::string_view bytes) {
  const bool validUtf8 = CheckUtf8(bytes) == Utf8Check::Valid;
  const Charset utf8 = validUtf8 ? Charset::Utf8 : Charset::Utf8Lenient;
  if (bytes.starts_with(kUtf8Mark)) return {utf8, kUtf8Mark.size()};
  if (bytes.starts_with(kUtf16LeMark)) return {Charset::Utf16Le, kUtf16LeMark.size()};
  if (bytes.starts_with(kUtf16BeMark)) return {Charset::Utf16Be, kUtf16BeMark.size()};
  if (const auto declared = DeclaredCharset(bytes.substr(0, kPrescanBytes))) {
    if (const auto charset = CharsetNamed(*declared)) {
      return {*charset == Charset::Utf8 ? utf8 : *charset, 0};
    }
  }
  return {validUtf8 ? Charset::Utf8 : Charset::Windows1254, 0};
}

void Utf8Chunks::Next(std::string& out) {
  out.clear();
  std::size_t end = std::min(bytes_.size(), at_ + kChunkBytes);
  const std::string_view all = bytes_;
  switch (charset_) {
    case Charset::Utf8:
      while (end < all.size() && (static_cast<unsigned char>(all[end]) & 0xC0) == 0x80) ++end;
      out.assign(all.substr(at_, end - at_));
      break;
    case Charset::Utf8Lenient:
      // Sequences are checked against the whole page, not the chunk.
      end = at_ + encoding::AppendUtf8Lenient(out, all.substr(at_), end - at_);
      break;
    case Charset::Windows1254:
      out = Windows1254ToUtf8(all.substr(at_, end - at_));
      break;
    case Charset::Iso8859_9:
      AppendIso8859_9(out, all.substr(at_, end - at_));
      break;
    case Charset::Utf16Le:
    case Charset::Utf16Be: {
      const bool bigEndian = charset_ == Charset::Utf16Be;
      // Whole units, and a first surrogate left for the next chunk, with its second.
      if (end < all.size()) {
        end -= (end - at_) % 2;
        const auto byte = static_cast<unsigned char>(all[bigEndian ? end - 2 : end - 1]);
        if (byte >= 0xD8 && byte <= 0xDB) end -= 2;
      }
      out = Utf16ToUtf8(all.substr(at_, end - at_), bigEndian);
      break;
    }
  }
  at_ = end;
}

}  // namespace yas::formats::html
