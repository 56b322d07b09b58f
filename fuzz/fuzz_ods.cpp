// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the .ods reader under small limits: every sheet of any input
// must end in rows within those limits and then the end or a clean error, never a
// crash or a hang, whatever its repeat counts say.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "formats/ods.h"
#include "tests/ods_build.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// Input: a whole package (it starts "PK"), or content.xml, put into a fixed package
// stored so that mutations reach the XML without first breaking the zip.
std::string Package(std::string_view input) {
  if (input.starts_with("PK")) return std::string(input);
  return yas::ods_build::Package(input);
}

void CheckSheet(yas::formats::RowReader& reader, const yas::formats::OdsLimits& limits) {
  yas::formats::Row row;
  std::size_t rows = 0;
  std::size_t cells = 0;
  while (reader.Next(row)) {
    Check(++rows <= limits.maxRows);
    Check(row.size() <= limits.maxColumns);
    Check(row.empty() || row.back() != yas::formats::Cell{});  // trailing empty cells are not given
    cells += row.size();
    Check(cells <= limits.maxCells);
    std::size_t bytes = 0;
    for (const auto& cell : row) {
      bytes += cell.text.size();
      Check(cell.text.size() <= limits.maxCellBytes);
      Check(!(cell.date && cell.number));
      Check(cell.time.count() >= 0 && cell.time.count() < 86400);
      if (cell.date) {
        const std::size_t size = cell.time.count() == 0 ? 10 : cell.time.count() % 60 == 0 ? 16 : 19;
        Check(cell.text.size() == size && cell.text[2] == '.' && cell.text[5] == '.');
      }
      if (cell.number) Check(std::isfinite(*cell.number) && !cell.text.empty());
      if (cell.uncachedFormula) Check(cell.text.empty() && !cell.date && !cell.number);
    }
    Check(bytes <= limits.maxRowBytes);
    Check(!reader.error());
  }
  Check(!reader.Next(row));  // the end, or the error, stays
  if (const auto& error = reader.error()) Check(!error->message.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  (void)yas::formats::IsOdsPackage(input);

  yas::formats::OdsLimits limits;
  limits.maxFileBytes = 1u << 20;
  limits.maxPartBytes = 1u << 20;
  limits.maxCellBytes = 1024;
  limits.maxColumns = 64;
  limits.maxRows = 1000;
  limits.maxRowBytes = 8u << 10;
  limits.maxCells = 10'000;
  limits.maxXmlDepth = 16;
  limits.maxSheets = 8;

  const auto reader = yas::formats::OpenOdsReaderFromBytes(Package(input), limits);
  CheckSheet(*reader, limits);
  const auto sheets = reader->Sheets();
  Check(sheets.size() <= limits.maxSheets);
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    Check(!sheets[i].empty());
    if (reader->SelectSheet(i)) CheckSheet(*reader, limits);
  }
  Check(!reader->SelectSheet(sheets.size()));
  Check(reader->error().has_value());
  return 0;
}
