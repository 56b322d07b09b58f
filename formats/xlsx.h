// .xlsx workbooks (Office Open XML spreadsheets): the first sheet read as records, and a
// class list written with real date cells, a bold frozen filtered header and a summary.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "formats/report.h"
#include "formats/table.h"

namespace yas::formats {

// Bounds for untrusted workbooks; a file beyond them is refused with TooLarge before
// the part concerned is inflated or parsed.
struct XlsxLimits {
  std::size_t maxFileBytes = 256u << 20;          // the .xlsx itself
  std::size_t maxPartBytes = 512u << 20;          // one inflated part (declared and actual)
  std::size_t maxSharedStrings = 4'000'000;
  std::size_t maxSharedStringBytes = 256u << 20;  // all shared strings together
  std::size_t maxCellBytes = 32'767;              // Excel's own limit for one cell
  std::size_t maxColumns = 16'384;                // Excel's own limit (XFD)
  int maxXmlDepth = 64;
};

// Reads the first sheet of a workbook from a file, or from its bytes (standard input).
// Rows come out in order with gaps filled by empty rows and missing cells by empty
// cells. A number cell whose number format is a date format (built-in 14-22, 45-47, or
// a custom one with d, m or y outside quotes and brackets) comes out with `date` set
// (1900 or 1904 date system, as the workbook says; the 1900 system's phantom
// 29 February 1900 is honoured) and `text` as dd.MM.yyyy; other numbers with `number`
// set and `text` as the shortest round-trip decimal. Shared strings, inline strings,
// booleans ("TRUE"/"FALSE") and formula results (the cached value) come out as text.
std::unique_ptr<RowReader> OpenXlsxReader(const std::string& path, XlsxLimits limits = {});
std::unique_ptr<RowReader> OpenXlsxReaderFromBytes(std::string bytes, XlsxLimits limits = {});

// Writes the list to `path` with libxlsxwriter in constant-memory mode: sheet
// "Sınıf Listesi" with the header bold, frozen and filtered, date cells as real dates
// shown dd.mm.yyyy, number cells as numbers; then a sheet "Özet" with the count of
// each status (code, meaning, count of the rows added, and the total). Column widths
// follow the longest text in each column. A list beyond a sheet's 1,048,576 rows or
// 16,384 columns, or a cell beyond 32,767 characters, is refused with TooLarge rather
// than cut; invalid UTF-8 is written as U+FFFD.
std::unique_ptr<ListWriter> MakeXlsxWriter(const std::string& path);

}  // namespace yas::formats
