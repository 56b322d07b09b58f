// SPDX-License-Identifier: GPL-3.0-or-later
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
  std::size_t maxRows = 1'048'576;                // Excel's own limit
  std::size_t maxRowBytes = 16u << 20;            // the text of one row's cells together
  // Cells given out over the whole sheet, empty ones filling gaps included: a few bytes
  // of XML can place a cell in column XFD of every row.
  std::size_t maxCells = 64u << 20;
};

// Reads the first worksheet of a workbook from a file, or from its bytes (standard
// input). Rows come out in order with gaps filled by empty rows and missing cells by
// empty cells; trailing empty cells are dropped. A number cell whose number format is a
// date format (built-in 14-17 and 22, or a custom one with d, m or y outside quotes,
// escapes and brackets, where an m next to h or s means minutes) comes out with `date`
// set and `text` as dd.MM.yyyy, the time of day dropped; times and durations (h:mm,
// [h]:mm:ss, built-in 18-21 and 45-47) are numbers. The date system is the workbook's:
// 1904 counts from 1 January 1904; 1900 counts 1 January 1900 as 1 and, as Excel does,
// a 29 February 1900 as 60, so serials from 61 on fall one day earlier than a plain
// count. Serial 0 and 60, which Excel shows as 00.01.1900 and 29.02.1900, are no real
// days: they come out as that text alone. Serials below 0 or after 31 December 9999
// stay numbers. Other numbers come out with `number` set and `text` as the shortest
// round-trip decimal. Shared strings, inline strings, booleans ("TRUE"/"FALSE"),
// errors ("#N/A") and formula results (the cached value) come out as text, Excel's
// _xHHHH_ escapes decoded; ISO dates (t="d") as dates.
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
