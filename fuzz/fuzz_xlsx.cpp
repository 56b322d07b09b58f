// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the .xlsx reader under small limits: any input must end in
// rows within those limits and then the end or a clean error, never a crash or a hang.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "formats/xlsx.h"
#include "tests/xlsx_build.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// Input: a whole package (it starts "PK"), or the sheet, shared strings and styles
// parts joined by NUL bytes, put into a fixed workbook so that mutations reach the XML
// without first breaking the zip; a fourth part, if any, switches to the 1904 system.
std::string Package(std::string_view input) {
  if (input.starts_with("PK")) return std::string(input);
  std::vector<std::string> parts;
  for (std::size_t start = 0;;) {
    const auto nul = input.find('\0', start);
    parts.emplace_back(input.substr(start, nul == std::string_view::npos ? nul : nul - start));
    if (nul == std::string_view::npos) break;
    start = nul + 1;
  }
  parts.resize(std::max<std::size_t>(parts.size(), 3));
  yas::xlsx_build::Workbook workbook{parts[0], parts[1], parts[2], parts.size() > 3};
  // A stored sheet keeps the bytes as the fuzzer wrote them.
  return yas::xlsx_build::MakeWorkbook(workbook, false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  yas::formats::XlsxLimits limits;
  limits.maxFileBytes = 1u << 20;
  limits.maxPartBytes = 1u << 20;
  limits.maxSharedStrings = 1000;
  limits.maxSharedStringBytes = 64u << 10;
  limits.maxCellBytes = 1024;
  limits.maxColumns = 64;
  limits.maxRows = 1000;
  limits.maxRowBytes = 8u << 10;
  limits.maxCells = 10'000;
  limits.maxXmlDepth = 16;

  const auto reader = yas::formats::OpenXlsxReaderFromBytes(Package(input), limits);
  yas::formats::Row row;
  std::size_t rows = 0;
  while (reader->Next(row)) {
    Check(++rows <= limits.maxRows);
    Check(row.size() <= limits.maxColumns);
    Check(row.empty() || row.back() != yas::formats::Cell{});  // trailing empty cells are dropped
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
      if (cell.uncachedFormula) Check(cell.text.empty() && !cell.date && !cell.number);
      if (cell.number) Check(std::isfinite(*cell.number) && !cell.text.empty());
    }
    Check(bytes <= limits.maxRowBytes);
    Check(!reader->error());
  }
  Check(!reader->Next(row));  // the end, or the error, stays
  if (const auto& error = reader->error()) Check(!error->message.empty());
  return 0;
}
