// SPDX-License-Identifier: GPL-3.0-or-later
// The compound file (OLE2, "Compound File Binary Format") around an .xls workbook: its
// workbook stream read out with every chain and size checked, and a plain compound file
// written around a stream of ours for freexl. Internal to the .xls reader.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include "formats/table.h"

namespace yas::formats::xls {

inline constexpr std::string_view kOle2Magic{"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8};

// The workbook stream ("Workbook" in BIFF8, "Book" in BIFF5) of a compound file.
std::variant<std::string, FormatError> WorkbookStream(std::string_view file);

// A compound file of the plainest layout around one "Workbook" stream: 512-byte
// sectors, the FAT first, the DIFAT (past 109 FAT sectors) next, one directory sector,
// then the stream, padded with zeros to whole sectors and at least 4096 bytes so that
// no reader looks for it in a mini stream. This is all of it but the stream and its
// padding, which go after it: `padded` bytes.
struct CompoundHead {
  std::string bytes;
  std::size_t padded;
};

CompoundHead CompoundFile(std::size_t streamBytes);

}  // namespace yas::formats::xls
