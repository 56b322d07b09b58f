// SPDX-License-Identifier: GPL-3.0-or-later
// The parts of an .xls workbook stream read alike wherever they stand: strings in both
// BIFF versions, the shared strings over their CONTINUE records, and number formats.
#include "formats/xls_biff.h"

#include <algorithm>
#include <utility>

#include "formats/utf8.h"

namespace yas::formats::xls {
namespace {

// UTF-16 code units as UTF-8; a surrogate without its pair, and U+0000, become U+FFFD.
void AppendUnits(std::string& out, std::u16string_view units) {
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t c = units[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
    } else if ((c >= 0xD800 && c <= 0xDFFF) || c == 0) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
}

}  // namespace

FormatError NotAWorkbook() { return {Kind::NotAList, "Dosya bir Excel 97–2003 (.xls) çalışma kitabı değil."}; }

FormatError Broken(std::string_view why) {
  return {Kind::Malformed, "Excel 97–2003 çalışma kitabı bozuk: " + std::string(why)};
}

FormatError TooLarge(std::string what) { return {Kind::TooLarge, std::move(what)}; }

FormatError OldVersion() {
  return {Kind::Malformed,
          "Bu Excel sürümünün (Excel 2.x–4.x) dosyaları okunamıyor; dosyayı Excel 97–2003 ya da .xlsx olarak "
          "yeniden kaydedin."};
}

Shows ClassifyFormat(std::u16string_view code) {
  bool y = false, m = false, d = false, h = false, s = false;
  for (const char16_t c : code) {
    if (c == 0) break;  // freexl reads the code as a C string
    switch (c | 0x20) {
      case 'y':
        y = true;
        break;
      case 'm':
        m = true;
        break;
      case 'd':
        d = true;
        break;
      case 'h':
        h = true;
        break;
      case 's':
        s = true;
        break;
      default:
        break;
    }
  }
  if (y && m && d && h) return Shows::DateTime;
  if ((y && m) || (m && d)) return Shows::Date;
  if ((h && m) || (m && s)) return Shows::Time;
  return Shows::Number;
}

Shows BuiltinFormat(std::uint16_t id) {
  if (id >= 14 && id <= 17) return Shows::Date;
  if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47)) return Shows::Time;
  if (id == 22) return Shows::DateTime;
  return Shows::Number;
}

std::optional<BiffString> StringAt(std::string_view data, std::size_t at, bool biff8, std::size_t countBytes) {
  if (data.size() < at + countBytes) return std::nullopt;
  BiffString string;
  string.count = countBytes == 2 ? Le16(data, at) : static_cast<std::uint8_t>(data[at]);
  at += countBytes;
  if (biff8) {
    if (data.size() < at + 1) return std::nullopt;
    const auto flags = static_cast<std::uint8_t>(data[at]);
    string.wide = (flags & 0x01) != 0;
    at += 1 + ((flags & 0x08) ? 2 : 0) + ((flags & 0x04) ? 4 : 0);
  }
  const std::size_t bytes = std::size_t{string.count} * (string.wide ? 2 : 1);
  if (data.size() < at || data.size() - at < bytes) return std::nullopt;
  string.chars = data.substr(at, bytes);
  return string;
}

std::u16string Units(const BiffString& string) {
  std::u16string units;
  for (std::size_t i = 0; i < string.count; ++i) {
    units += string.wide ? static_cast<char16_t>(Le16(string.chars, 2 * i))
                         : static_cast<char16_t>(static_cast<unsigned char>(string.chars[i]));
  }
  return units;
}

std::uint32_t Texts::Add(std::u16string_view units) {
  AppendUnits(bytes_, units);
  ends_.push_back(bytes_.size());
  return static_cast<std::uint32_t>(ends_.size() - 1);
}

// The shared strings (SST and the CONTINUE records after it) as UTF-8. A string's
// characters may go on over any number of records, each continuation starting with a
// flags byte of its own; its formatting runs and extension data, which we skip, may too.
// freexl reads only strings that cross at most one record boundary, so we read them all
// here. A table that ends early leaves the rest out: cells that use them are errors.
std::optional<FormatError> SharedStrings(const std::vector<std::string_view>& parts, std::size_t maxStrings,
                                         Texts& strings) {
  const auto broken = [] { return Broken("paylaşılan metin tablosu tutarsız."); };
  if (parts[0].size() < 8) return broken();
  const std::uint32_t count = Le32(parts[0], 4);
  if (count > maxStrings) {
    return TooLarge("Çalışma kitabında çok fazla paylaşılan metin var (en çok " + std::to_string(maxStrings) + ").");
  }
  std::size_t part = 0;
  std::size_t at = 8;
  const auto nextPart = [&] {
    if (part + 1 == parts.size()) return false;
    ++part;
    at = 0;
    return true;
  };
  while (strings.size() < count) {
    if (at == parts[part].size() && !nextPart()) break;
    std::string_view data = parts[part];
    if (data.size() - at < 3) return broken();
    std::size_t left = Le16(data, at);
    auto flags = static_cast<std::uint8_t>(data[at + 2]);
    const std::size_t header = 3 + ((flags & 0x08) ? 2 : 0) + ((flags & 0x04) ? 4 : 0);
    if (data.size() - at < header) return broken();
    std::uint64_t skip = 0;
    if (flags & 0x08) skip += 4u * Le16(data, at + 3);
    if (flags & 0x04) skip += Le32(data, at + 3 + ((flags & 0x08) ? 2 : 0));
    at += header;
    std::u16string units;
    while (left > 0) {
      const std::size_t width = (flags & 0x01) ? 2 : 1;
      const std::size_t take = std::min(left, (data.size() - at) / width);
      for (std::size_t i = 0; i < take; ++i, at += width) {
        units += width == 2 ? static_cast<char16_t>(Le16(data, at))
                            : static_cast<char16_t>(static_cast<unsigned char>(data[at]));
      }
      left -= take;
      if (left == 0) break;
      if (!nextPart()) return std::nullopt;  // cut off in the middle: the table ends here
      data = parts[part];
      if (data.empty()) continue;
      flags = static_cast<std::uint8_t>(data[0]);
      at = 1;
    }
    strings.Add(units);
    while (skip > 0) {
      const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(skip, parts[part].size() - at));
      at += step;
      skip -= step;
      if (skip > 0 && !nextPart()) break;
    }
  }
  return std::nullopt;
}

}  // namespace yas::formats::xls
