// SPDX-License-Identifier: GPL-3.0-or-later
// Text in the encodings Turkish files come in, made UTF-8: Windows-1254, UTF-8 with
// stray Windows-1254 bytes in it, and UTF-16 given piece by piece. Internal to the CSV
// and web-page readers.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace yas::formats::encoding {

// Windows-1254 bytes as UTF-8, appended to `out`.
void AppendWindows1254(std::string& out, std::string_view bytes);

// UTF-8 as it stands, except bytes that are no part of a well-formed sequence: those are
// read as Windows-1254, the other encoding such a file could have been saved in. The
// sequences that start before `stop` are taken, each checked against the whole of
// `text`; the result is where the next one starts: `stop`, or just past it where a
// sequence goes on over it.
std::size_t AppendUtf8Lenient(std::string& out, std::string_view text, std::size_t stop);

inline void AppendUtf8Lenient(std::string& out, std::string_view text) {
  AppendUtf8Lenient(out, text, text.size());
}

// UTF-16 given piece by piece, out as UTF-8. A unit cut between two pieces, or a pair of
// surrogates, waits for the rest; a surrogate without its partner becomes U+FFFD, and
// so does an odd byte at the very end.
class Utf16Decoder {
 public:
  explicit Utf16Decoder(bool bigEndian) : bigEndian_(bigEndian) {}

  // `last`: nothing follows `bytes`, so that nothing may wait.
  void Decode(std::string_view bytes, bool last, std::string& out);

 private:
  static constexpr char32_t kReplacement = 0xFFFD;

  char16_t Join(unsigned char first, unsigned char second) const {
    return bigEndian_ ? static_cast<char16_t>(first << 8 | second)
                      : static_cast<char16_t>(second << 8 | first);
  }

  void Unit(char16_t unit, std::string& out);

  const bool bigEndian_;
  char16_t high_ = 0;  // a first surrogate waiting for its second
  std::optional<unsigned char> oddByte_;
};

}  // namespace yas::formats::encoding
