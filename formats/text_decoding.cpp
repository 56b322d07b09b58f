// SPDX-License-Identifier: GPL-3.0-or-later
// Windows-1254 and UTF-16 made UTF-8, by table and a unit at a time, for the CSV and
// web-page readers.
#include "formats/text_decoding.h"

#include <array>
#include <cstdint>

#include "formats/csv.h"
#include "formats/utf8.h"

namespace yas::formats {
namespace encoding {
namespace {

// Windows-1254 bytes 0x80-0xFF as code points, from the code page's table. The seven
// unassigned bytes (0x81, 0x8D-0x90, 0x9D, 0x9E) become the C1 controls of the same
// number, as the header promises; everything from 0xA0 on is Latin-1 except the six
// Turkish letters at 0xD0, 0xDD, 0xDE, 0xF0, 0xFD and 0xFE.
constexpr std::array<char16_t, 128> kWindows1254High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x008E, 0x008F,  // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x009E, 0x0178,  // 0x98
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,  // 0xA0
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,  // 0xA8
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // 0xB0
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,  // 0xB8
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,  // 0xC0
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,  // 0xC8
    0x011E, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7,  // 0xD0 Ğ
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x0130, 0x015E, 0x00DF,  // 0xD8 İ Ş
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,  // 0xE0
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,  // 0xE8
    0x011F, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,  // 0xF0 ğ
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x0131, 0x015F, 0x00FF,  // 0xF8 ı ş
};

// The same table already encoded, so that decoding a byte is one short append.
struct Utf8Char {
  char bytes[4];
  std::uint8_t size;
};

constexpr std::array<Utf8Char, 128> EncodeHighHalf() {
  std::array<Utf8Char, 128> table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    table[i].size = static_cast<std::uint8_t>(EncodeUtf8(kWindows1254High[i], table[i].bytes));
  }
  return table;
}
constexpr std::array<Utf8Char, 128> kWindows1254Utf8 = EncodeHighHalf();
static_assert(kWindows1254High[0x7F] == u'ÿ' && kWindows1254High[0x5D] == u'İ',
              "the table starts at byte 0x80");

void AppendWindows1254Byte(std::string& out, unsigned char byte) {
  const Utf8Char& c = kWindows1254Utf8[byte - 0x80];
  out.append(c.bytes, c.size);
}

}  // namespace

void AppendWindows1254(std::string& out, std::string_view bytes) {
  for (const char b : bytes) {
    const auto byte = static_cast<unsigned char>(b);
    if (byte < 0x80) {
      out.push_back(b);
    } else {
      AppendWindows1254Byte(out, byte);
    }
  }
}

std::size_t AppendUtf8Lenient(std::string& out, std::string_view text, std::size_t stop) {
  const auto begin = reinterpret_cast<const unsigned char*>(text.data());
  const auto end = begin + text.size();
  auto p = begin;
  while (p < begin + stop) {
    const int length = Utf8SequenceLength(p, end);
    if (length > 0) {
      out.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(length));
      p += length;
    } else {
      AppendWindows1254Byte(out, *p);
      ++p;
    }
  }
  return static_cast<std::size_t>(p - begin);
}

void Utf16Decoder::Decode(std::string_view bytes, bool last, std::string& out) {
  auto p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto end = p + bytes.size();
  if (oddByte_ && p < end) {
    Unit(Join(*oddByte_, *p++), out);
    oddByte_.reset();
  }
  for (; end - p >= 2; p += 2) Unit(Join(p[0], p[1]), out);
  if (p < end) oddByte_ = *p;
  if (last) {
    if (high_ != 0) AppendUtf8(out, kReplacement);
    if (oddByte_) AppendUtf8(out, kReplacement);
    high_ = 0;
    oddByte_.reset();
  }
}

void Utf16Decoder::Unit(char16_t unit, std::string& out) {
  if (high_ != 0) {
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((char32_t{high_} - 0xD800) << 10) + (unit - 0xDC00u));
      high_ = 0;
      return;
    }
    AppendUtf8(out, kReplacement);
    high_ = 0;
  }
  if (unit < 0x80) {
    out.push_back(static_cast<char>(unit));
  } else if (unit >= 0xD800 && unit <= 0xDBFF) {
    high_ = unit;
  } else {
    AppendUtf8(out, unit >= 0xDC00 && unit <= 0xDFFF ? kReplacement : char32_t{unit});
  }
}

}  // namespace encoding

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  encoding::Utf16Decoder(bigEndian).Decode(bytes, true, out);
  return out;
}

std::string Windows1254ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  encoding::AppendWindows1254(out, bytes);
  return out;
}

}  // namespace yas::formats
