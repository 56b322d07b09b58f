// SPDX-License-Identifier: GPL-3.0-or-later
// What every workbook reader needs and no library gives: the sizes and cell names its
// messages show, little-endian fields, and the opening of a reader on a path or on bytes.
// Header only, so that it adds no dependency to any reader's library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "formats/table.h"

namespace yas::formats {

// "64 MB" for whole megabytes, else "1000 bayt".
inline std::string SizeText(std::size_t bytes) {
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MB";
  return std::to_string(bytes) + " bayt";
}

// Spreadsheet column letters: 1 -> "A", 28 -> "AB".
inline std::string ColumnName(std::uint64_t column) {
  std::string name;
  for (; column > 0; column = (column - 1) / 26) {
    name.insert(name.begin(), static_cast<char>('A' + (column - 1) % 26));
  }
  return name;
}

// Column and row both count from 1: (3, 7) -> "C7".
inline std::string CellName(std::uint64_t column, std::uint64_t row) {
  return ColumnName(column) + std::to_string(row);
}

// Little-endian fields at `at`; the caller has checked that the bytes are there.
inline std::uint16_t Le16(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    static_cast<unsigned char>(bytes[at + 1]) << 8);
}

inline std::uint32_t Le32(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint32_t>(Le16(bytes, at)) | static_cast<std::uint32_t>(Le16(bytes, at + 2)) << 16;
}

inline std::uint64_t Le64(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint64_t>(Le32(bytes, at)) | static_cast<std::uint64_t>(Le32(bytes, at + 4)) << 32;
}

// A reader built on its limits and opened on a file or on a file's bytes; a file it
// cannot read leaves it with error() set, never null.
template <typename Reader, typename Limits>
std::unique_ptr<RowReader> OpenReaderOnFile(const std::string& path, const Limits& limits) {
  auto reader = std::make_unique<Reader>(limits);
  reader->OpenFile(path);
  return reader;
}

template <typename Reader, typename Limits>
std::unique_ptr<RowReader> OpenReaderOnBytes(std::string bytes, const Limits& limits) {
  auto reader = std::make_unique<Reader>(limits);
  reader->OpenBytes(std::move(bytes));
  return reader;
}

}  // namespace yas::formats
