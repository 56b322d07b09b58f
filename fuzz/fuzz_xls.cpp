// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the .xls reader under small limits and reads every sheet:
// any input must end in rows within those limits and then the end or a clean error,
// never a crash or a hang.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "formats/xls.h"
#include "tests/xls_build.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

constexpr std::string_view kOle2Magic{"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8};

// Input: a whole compound file (it starts with the OLE2 magic), or a workbook stream,
// put into a compound file here so that mutations reach the records without first
// breaking the container; a short one goes into the mini stream.
std::string File(std::string_view input) {
  if (input.starts_with(kOle2Magic)) return std::string(input);
  return yas::xls_build::Compound(input, "Workbook", input.size() < 4096);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  yas::formats::XlsLimits limits;
  limits.maxFileBytes = 1u << 20;
  limits.maxCells = 20'000;
  limits.maxCellBytes = 1024;
  limits.maxSheets = 16;

  const auto reader = yas::formats::OpenXlsReaderFromBytes(File(input), limits);
  const std::size_t sheets = reader->Sheets().size();
  Check(sheets <= limits.maxSheets);
  for (std::size_t sheet = 0; sheet < sheets || sheet == 0; ++sheet) {
    if (sheet > 0) Check(reader->SelectSheet(sheet) || reader->error());
    yas::formats::Row row;
    std::size_t rows = 0;
    while (reader->Next(row)) {
      Check(++rows <= 65536);
      Check(row.size() <= 256);
      Check(row.empty() || row.back() != yas::formats::Cell{});  // trailing empty cells are dropped
      for (const auto& cell : row) {
        Check(cell.text.size() <= limits.maxCellBytes);
        Check(!(cell.date && cell.number));
        if (cell.date) Check(cell.text.size() >= 10 && cell.text[2] == '.' && cell.text[5] == '.');
        if (cell.number) Check(std::isfinite(*cell.number) && !cell.text.empty());
      }
      Check(!reader->error());
    }
    Check(!reader->Next(row));  // the end, or the error, stays
    if (const auto& error = reader->error()) Check(!error->message.empty());
  }
  return 0;
}
