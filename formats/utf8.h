// SPDX-License-Identifier: GPL-3.0-or-later
// UTF-8 encoding and checking, shared by the readers and the Turkish text functions.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace yas::formats {

// The UTF-8 bytes of one code point: how many (1 to 4), written to the front of `out`.
// Constant-evaluable, so that code tables can be encoded at compile time.
constexpr std::size_t EncodeUtf8(char32_t c, char (&out)[4]) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

inline void AppendUtf8(std::string& out, char32_t c) {
  char bytes[4] = {};
  out.append(bytes, EncodeUtf8(c, bytes));
}

// The length of the well-formed UTF-8 sequence starting at p (Unicode's table 3-7: no
// overlong forms, no surrogates, nothing past U+10FFFF); 0 where none starts there; -1
// where the bytes begin one but `end` cuts it short.
int Utf8SequenceLength(const unsigned char* p, const unsigned char* end);

enum class Utf8Check {
  Valid,    // well-formed throughout
  Cut,      // well-formed, but the last sequence is cut short by the end of the text
  Invalid,  // a byte that starts or continues no well-formed sequence
};
Utf8Check CheckUtf8(std::string_view text);

}  // namespace yas::formats
