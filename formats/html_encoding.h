// SPDX-License-Identifier: GPL-3.0-or-later
// A web page's encoding, found as browsers find it, and the page given out as UTF-8 a
// chunk at a time; with the ASCII comparisons HTML makes of names. Internal to the
// web-page reader.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace yas::formats::html {

inline constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
inline constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
inline constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

// ---- Bytes and names, the ASCII way HTML compares them

inline bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

inline char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// `prefix` in lower case.
inline bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (Lower(text[i]) != prefix[i]) return false;
  }
  return true;
}

inline bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && StartsWithNoCase(a, b);
}

inline std::string_view TrimSpace(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

// Whether `text` at `at` starts the tag `name` (lower case, with its '<'): the name
// must end there.
bool TagAt(std::string_view text, std::size_t at, std::string_view name);

// ---- The encoding

enum class Charset { Utf8, Utf8Lenient, Windows1254, Iso8859_9, Utf16Le, Utf16Be };

struct Encoding {
  Charset charset;
  std::size_t start;  // after the byte-order mark
};

// A byte-order mark, else the first <meta> that names an encoding we know, else UTF-8
// where the whole page is valid UTF-8 and Windows-1254 where it is not.
Encoding EncodingOf(std::string_view bytes);

// The page as UTF-8, a chunk at a time; a chunk never ends inside a character, so
// that libxml2 never sees half of one.
class Utf8Chunks {
 public:
  Utf8Chunks(std::string_view bytes, Encoding encoding)
      : bytes_(bytes), charset_(encoding.charset), at_(encoding.start) {}

  bool done() const { return at_ >= bytes_.size(); }
  void Next(std::string& out);

 private:
  const std::string_view bytes_;
  const Charset charset_;
  std::size_t at_;
};

}  // namespace yas::formats::html
