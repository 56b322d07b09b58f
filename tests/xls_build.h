// SPDX-License-Identifier: GPL-3.0-or-later
// Builds .xls files in memory, for the reader's tests and fuzz target: BIFF8 records,
// a workbook stream from its sheets' records, and a compound file around a stream.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace yas::xls_build {

inline std::string U16(std::uint32_t value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}
inline std::string U32(std::uint32_t value) { return U16(value & 0xFFFF) + U16(value >> 16); }
inline std::string F64(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  return U32(static_cast<std::uint32_t>(bits)) + U32(static_cast<std::uint32_t>(bits >> 32));
}

inline std::string Record(std::uint16_t type, std::string_view data = {}) {
  return U16(type) + U16(static_cast<std::uint32_t>(data.size())) + std::string(data);
}

// Row, column and XF, the start of every cell record.
inline std::string At(std::uint32_t row, std::uint32_t column, std::uint32_t xf = 0) {
  return U16(row) + U16(column) + U16(xf);
}

// A BIFF8 string of Latin-1 bytes (one byte a character), with a 16-bit count.
inline std::string Latin1(std::string_view text) {
  return U16(static_cast<std::uint32_t>(text.size())) + '\0' + std::string(text);
}
// The same with two bytes a character.
inline std::string Wide(std::u16string_view text) {
  std::string out = U16(static_cast<std::uint32_t>(text.size())) + '\1';
  for (const char16_t c : text) out += U16(c);
  return out;
}

inline std::string NumberRecord(std::uint32_t row, std::uint32_t column, double value, std::uint32_t xf = 0) {
  return Record(0x0203, At(row, column, xf) + F64(value));
}
inline std::string LabelRecord(std::uint32_t row, std::uint32_t column, std::string_view latin1) {
  return Record(0x0204, At(row, column) + Latin1(latin1));
}

// The globals (BOF, `extra`, a BOUNDSHEET a sheet, EOF), then each sheet's BOF, records
// and EOF; the BOUNDSHEETs point at their sheets. `kinds` gives a sheet's type (0 for a
// worksheet, 2 for a chart) where it is not a worksheet.
struct Sheet {
  std::string name;
  std::string records;
  std::uint8_t kind = 0;
};

inline std::string Bof(std::uint32_t kind) {
  return Record(0x0809, U16(0x0600) + U16(kind) + U16(0x0DBB) + U16(0x07CC) + U32(0) + U32(6));
}

inline std::string Stream(const std::vector<Sheet>& sheets, std::string_view extra = {}) {
  std::string globals = Bof(0x0005) + std::string(extra);
  std::vector<std::size_t> offsets;
  for (const Sheet& sheet : sheets) {
    offsets.push_back(globals.size() + 4);
    globals += Record(0x0085, U32(0) + '\0' + static_cast<char>(sheet.kind) + static_cast<char>(sheet.name.size()) +
                                  '\0' + sheet.name);
  }
  globals += Record(0x000A);
  std::string body;
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    globals.replace(offsets[i], 4, U32(static_cast<std::uint32_t>(globals.size() + body.size())));
    body += Bof(sheets[i].kind == 2 ? 0x0020 : 0x0010) + sheets[i].records + Record(0x000A);
  }
  return globals + body;
}

// A compound file (512-byte sectors) holding `stream` under `name`: in sectors of its
// own, padded with zeros to the 4096 bytes below which a stream belongs in the mini
// stream, or, with `mini`, in the mini stream's 64-byte sectors. The layout: the data's
// sectors, the mini FAT, the FAT, the directory.
inline std::string Compound(std::string_view stream, std::string_view name = "Workbook", bool mini = false) {
  constexpr std::uint32_t kEnd = 0xFFFFFFFE;
  constexpr std::uint32_t kFree = 0xFFFFFFFF;
  const auto sectorsOf = [](std::size_t bytes, std::size_t size) { return (bytes + size - 1) / size; };
  std::string data(stream);
  if (!mini && data.size() < 4096) data.resize(4096, '\0');
  const std::size_t length = data.size();
  std::string miniFat;
  if (mini) {
    const std::size_t miniSectors = sectorsOf(data.size(), 64);
    data.resize(miniSectors * 64, '\0');
    for (std::size_t i = 0; i < miniSectors; ++i) {
      miniFat += U32(i + 1 < miniSectors ? static_cast<std::uint32_t>(i + 1) : kEnd);
    }
    miniFat.resize(512, '\xFF');
  }
  const std::size_t dataSectors = sectorsOf(data.size(), 512);
  data.resize(dataSectors * 512, '\0');
  const std::size_t miniFatSector = dataSectors;
  const std::size_t fatStart = dataSectors + (mini ? 1 : 0);
  std::size_t fatSectors = 1;
  while (fatSectors * 128 < fatStart + fatSectors + 1) ++fatSectors;
  const std::size_t directory = fatStart + fatSectors;

  std::vector<std::uint32_t> fat(fatSectors * 128, kFree);
  for (std::size_t i = 0; i < dataSectors; ++i) {
    fat[i] = i + 1 < dataSectors ? static_cast<std::uint32_t>(i + 1) : kEnd;
  }
  if (mini) fat[miniFatSector] = kEnd;
  for (std::size_t i = 0; i < fatSectors; ++i) fat[fatStart + i] = 0xFFFFFFFD;
  fat[directory] = kEnd;

  std::string out = std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(16, '\0') + U16(0x3E) + U16(3) +
                    U16(0xFFFE) + U16(9) + U16(6) + std::string(6, '\0') + U32(0) +
                    U32(static_cast<std::uint32_t>(fatSectors)) + U32(static_cast<std::uint32_t>(directory)) + U32(0) +
                    U32(4096) + U32(mini ? static_cast<std::uint32_t>(miniFatSector) : kEnd) + U32(mini ? 1 : 0) +
                    U32(kEnd) + U32(0);
  for (std::size_t i = 0; i < 109; ++i) out += U32(i < fatSectors ? static_cast<std::uint32_t>(fatStart + i) : kFree);
  out += data + miniFat;
  for (const std::uint32_t entry : fat) out += U32(entry);

  const auto entry = [](std::string_view entryName, int type, std::uint32_t child, std::uint32_t start,
                        std::size_t size) {
    std::string e;
    for (const char c : entryName) e += U16(static_cast<unsigned char>(c));
    e.resize(64, '\0');
    e += U16(entryName.empty() ? 0 : static_cast<std::uint32_t>((entryName.size() + 1) * 2));
    e += static_cast<char>(type);
    e += '\1';
    e += U32(kFree) + U32(kFree) + U32(child);
    e.resize(116, '\0');
    return e + U32(start) + U32(static_cast<std::uint32_t>(size)) + U32(0);
  };
  out += entry("Root Entry", 5, 1, mini ? 0 : kEnd, mini ? data.size() : 0);
  out += entry(name, 2, kFree, 0, length);
  out += entry("", 0, kFree, 0, 0) + entry("", 0, kFree, 0, 0);
  return out;
}

// A workbook of the given sheets, as a file.
inline std::string Workbook(const std::vector<Sheet>& sheets, std::string_view extra = {}) {
  return Compound(Stream(sheets, extra));
}

}  // namespace yas::xls_build
