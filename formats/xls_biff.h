// SPDX-License-Identifier: GPL-3.0-or-later
// An .xls workbook stream's records (BIFF5 and BIFF8): the walk over them, their strings,
// the shared strings, what a number format shows, and the messages of a broken workbook.
// Internal to the .xls reader.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/reader_support.h"
#include "formats/table.h"

namespace yas::formats::xls {

using Kind = FormatError::Kind;

// ---- Messages

FormatError NotAWorkbook();
FormatError Broken(std::string_view why);
FormatError TooLarge(std::string what);
FormatError OldVersion();

// Excel 2.x to 4.x kept a worksheet as a bare BIFF stream, these its first records.
inline bool IsOldBof(std::uint16_t type) { return type == 0x0009 || type == 0x0209 || type == 0x0409; }

// ---- Little-endian fields

inline double F64(std::string_view bytes, std::size_t at) { return std::bit_cast<double>(Le64(bytes, at)); }

inline void Put16(std::string& out, std::uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

inline void Put32(std::string& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// Overwrites a field, growing `out` to hold it.
inline void Set16(std::string& out, std::size_t at, std::uint16_t value) {
  if (out.size() < at + 2) out.resize(at + 2, '\0');
  out[at] = static_cast<char>(value & 0xFF);
  out[at + 1] = static_cast<char>(value >> 8);
}

// Overwrites a field `out` holds already.
inline void Set32(std::string& out, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// ---- Records

enum Record : std::uint16_t {
  kFormula = 0x0006,
  kEof = 0x000A,
  kDateMode = 0x0022,
  kFilePass = 0x002F,
  kContinue = 0x003C,
  kCodePage = 0x0042,
  kBoundSheet = 0x0085,
  kMulRk = 0x00BD,
  kRString = 0x00D6,
  kXf = 0x00E0,
  kSst = 0x00FC,
  kLabelSst = 0x00FD,
  kDimensions = 0x0200,
  kNumber = 0x0203,
  kLabel = 0x0204,
  kBoolErr = 0x0205,
  kString = 0x0207,
  kRk = 0x027E,
  kFormat = 0x041E,
  kBof = 0x0809,
};

// freexl reads a record into a buffer of this size and takes a longer one for the end.
inline constexpr std::size_t kMaxRecord = 8224;

struct BiffRecord {
  std::uint16_t type = 0;
  std::string_view data;
  std::size_t offset = 0;
};

class Records {
 public:
  explicit Records(std::string_view stream, std::size_t from = 0) : stream_(stream), pos_(from) {}
  std::size_t position() const { return pos_; }

  // The next record; nullopt at the end (a record of type and length zero is freexl's
  // end too: it is how the padding after the last record reads).
  std::optional<BiffRecord> Next(std::optional<FormatError>& error) {
    if (pos_ + 4 > stream_.size()) return std::nullopt;
    const std::uint16_t type = Le16(stream_, pos_);
    const std::uint16_t length = Le16(stream_, pos_ + 2);
    if (type == 0 && length == 0) return std::nullopt;
    if (length > kMaxRecord) {
      error = Broken("bir kaydı çok uzun.");
      return std::nullopt;
    }
    if (pos_ + 4 + length > stream_.size()) {
      error = Broken("son kaydı yarım kalmış.");
      return std::nullopt;
    }
    BiffRecord record{type, stream_.substr(pos_ + 4, length), pos_};
    pos_ += 4 + std::size_t{length};
    return record;
  }

  std::optional<std::uint16_t> PeekType() const {
    if (pos_ + 4 > stream_.size()) return std::nullopt;
    return Le16(stream_, pos_);
  }

 private:
  std::string_view stream_;
  std::size_t pos_;
};

inline void Emit(std::string& out, std::uint16_t type, std::string_view payload) {
  Put16(out, type);
  Put16(out, static_cast<std::uint32_t>(payload.size()));
  out.append(payload);
}

// ---- Number formats

// What a number format makes of a number in freexl: it looks for the letters alone, in
// any case and anywhere in the code.
enum class Shows : std::uint8_t { Number, Date, DateTime, Time };

Shows ClassifyFormat(std::u16string_view code);
Shows BuiltinFormat(std::uint16_t id);

// ---- Strings

// A string as BIFF8 stores it (XLUnicodeString and its rich form): the character count,
// a flags byte (bit 0: two bytes a character; bit 3: formatting runs follow; bit 2:
// extension data follows), the sizes of what follows, the characters.
struct BiffString {
  std::uint16_t count = 0;
  bool wide = false;
  std::string_view chars;  // as stored, count * (wide ? 2 : 1) bytes
};

// The string at `at`; nullopt if the record ends before its characters do. BIFF5
// strings are a count and bytes in the code page; `countBytes` is the size of the count.
std::optional<BiffString> StringAt(std::string_view data, std::size_t at, bool biff8, std::size_t countBytes = 2);

std::u16string Units(const BiffString& string);

// Texts as UTF-8, one after another in one buffer: 8 bytes over each text's own, where a
// std::string of its own would take 32.
class Texts {
 public:
  std::uint32_t Add(std::u16string_view units);
  std::string_view operator[](std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(bytes_).substr(begin, ends_[i] - begin);
  }
  std::size_t size() const { return ends_.size(); }

 private:
  std::string bytes_;
  std::vector<std::size_t> ends_;
};

// The shared strings (SST and the CONTINUE records after it) as UTF-8, added to
// `strings`. A table that ends early leaves the rest out: cells that use them are errors.
std::optional<FormatError> SharedStrings(const std::vector<std::string_view>& parts, std::size_t maxStrings,
                                         Texts& strings);

}  // namespace yas::formats::xls
