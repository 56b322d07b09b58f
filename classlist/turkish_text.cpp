// SPDX-License-Identifier: GPL-3.0-or-later
#include "classlist/turkish_text.h"

#include <array>
#include <cstdint>
#include <utility>

#include "formats/utf8.h"

namespace yas::classlist {

namespace {

using formats::AppendUtf8;

// One code point off the front of `text`; a byte that does not start valid UTF-8 comes
// back as itself, in 0xDC80–0xDCFF so that it matches no letter.
char32_t NextCodePoint(std::string_view& text, std::size_t& length) {
  const auto b0 = static_cast<unsigned char>(text[0]);
  const auto continuation = [&](std::size_t i) {
    return i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
  };
  char32_t cp = 0xDC00 + b0;
  length = 1;
  if (b0 < 0x80) {
    cp = b0;
  } else if (b0 >= 0xC2 && b0 < 0xE0 && continuation(1)) {
    cp = (char32_t{b0} & 0x1F) << 6 | (static_cast<unsigned char>(text[1]) & 0x3F);
    length = 2;
  } else if (b0 >= 0xE0 && b0 < 0xF0 && continuation(1) && continuation(2)) {
    cp = (char32_t{b0} & 0x0F) << 12 | (static_cast<unsigned char>(text[1]) & 0x3F) << 6 |
         (static_cast<unsigned char>(text[2]) & 0x3F);
    length = 3;
  } else if (b0 >= 0xF0 && b0 < 0xF5 && continuation(1) && continuation(2) && continuation(3)) {
    cp = (char32_t{b0} & 0x07) << 18 | (static_cast<unsigned char>(text[1]) & 0x3F) << 12 |
         (static_cast<unsigned char>(text[2]) & 0x3F) << 6 | (static_cast<unsigned char>(text[3]) & 0x3F);
    length = 4;
  }
  text.remove_prefix(length);
  return cp;
}

// Upper-case letters of Turkish texts and their lower case. ASCII I is dotless here.
constexpr std::array<std::pair<char32_t, char32_t>, 9> kUpper{{
    {U'I', U'ı'}, {U'İ', U'i'}, {U'Ç', U'ç'}, {U'Ğ', U'ğ'}, {U'Ö', U'ö'},
    {U'Ş', U'ş'}, {U'Ü', U'ü'}, {U'Â', U'â'}, {U'Î', U'î'}}};

char32_t Lower(char32_t cp) {
  for (const auto& [upper, lower] : kUpper) {
    if (cp == upper) return lower;
  }
  if (cp == U'Û') return U'û';
  if (cp >= U'A' && cp <= U'Z') return cp - U'A' + U'a';
  return cp;
}

// The alphabet with the letters foreign names bring (q, w, x).
constexpr std::u32string_view kAlphabet = U"abcçdefgğhıijklmnoöpqrsştuüvwxyz";

// Primary weight: digits, then letters, then everything else by code point.
std::uint32_t Weight(char32_t cp) {
  if (cp >= U'0' && cp <= U'9') return cp - U'0';
  char32_t lower = Lower(cp);
  if (lower == U'â') lower = U'a';
  if (lower == U'î') lower = U'i';
  if (lower == U'û') lower = U'u';
  if (const std::size_t at = kAlphabet.find(lower); at != std::u32string_view::npos) {
    return 16 + static_cast<std::uint32_t>(at);
  }
  return 64 + static_cast<std::uint32_t>(cp);
}

}  // namespace

std::string FoldTurkishCase(std::string_view text) {
  std::string folded;
  folded.reserve(text.size());
  while (!text.empty()) {
    const std::string_view before = text;
    std::size_t length = 0;
    const char32_t cp = NextCodePoint(text, length);
    const char32_t lower = Lower(cp);
    if (lower == cp) {
      folded.append(before.substr(0, length));
    } else {
      AppendUtf8(folded, lower);
    }
  }
  return folded;
}

bool ContainsFolded(std::string_view text, std::string_view foldedQuery) {
  if (foldedQuery.empty()) return true;
  // Most cells are short and ASCII-free of upper case; folding them whole is simplest.
  thread_local std::string folded;
  folded = FoldTurkishCase(text);
  return folded.find(foldedQuery) != std::string::npos;
}

int CompareTurkish(std::string_view a, std::string_view b) {
  std::string_view x = a, y = b;
  while (!x.empty() && !y.empty()) {
    std::size_t lx = 0, ly = 0;
    const std::uint32_t wx = Weight(NextCodePoint(x, lx));
    const std::uint32_t wy = Weight(NextCodePoint(y, ly));
    if (wx != wy) return wx < wy ? -1 : 1;
  }
  if (x.empty() != y.empty()) return x.empty() ? -1 : 1;
  const int bytes = a.compare(b);
  return bytes < 0 ? -1 : bytes > 0 ? 1 : 0;
}

}  // namespace yas::classlist
