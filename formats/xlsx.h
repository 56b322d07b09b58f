// SPDX-License-Identifier: GPL-3.0-or-later
// .xlsx workbooks (Office Open XML spreadsheets): any worksheet read as records, and a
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
  std::size_t maxSheets = 1024;                   // sheets the workbook lists
};

// Reads a workbook's worksheets from a file, or from its bytes (standard input):
// Sheets() names them in the workbook's order (chart and macro sheets left out), Next()
// reads the first until SelectSheet() picks another. Rows come out in order with gaps
// filled by empty rows and missing cells by empty cells; trailing empty cells are
// dropped.
//
// A number cell whose number format is a date format (built-in 14-17 and 22, or a
// custom one with d, m or y outside quotes, escapes and brackets, where an m next to h
// or s means minutes) comes out with `date` set, `time` its time of day rounded to the
// second, and `text` as dd.MM.yyyy with " HH:mm" or " HH:mm:ss" after it where the time
// is not midnight. Times and durations (h:mm, [h]:mm:ss, built-in 18-21 and 45-47) are
// numbers. The date system is the workbook's: 1904 counts from 1 January 1904; 1900
// counts 1 January 1900 as 1 and, as Excel does, a 29 February 1900 as 60, so serials
// from 61 on fall one day earlier than a plain count. Serial 0 and 60, which Excel shows
// as 00.01.1900 and 29.02.1900, are no real days: they come out as that text alone.
// Serials below 0 or after 31 December 9999 stay numbers. Other numbers come out with
// `number` set and `text` as the shortest round-trip decimal.
//
// Date and number cells carry their number format's code in `format`: a custom format's
// as the workbook gives it; a built-in one's as Excel writes it, except 14 and 22, which
// follow the regional settings and are given as Excel set to Turkish shows them
// ("dd.mm.yyyy", "dd.mm.yyyy hh:mm"); empty for General and for the regional currency
// and accounting formats (5-8, 41-44) that no one code stands for.
//
// Shared strings, inline strings, booleans ("TRUE"/"FALSE"), errors ("#N/A") and
// formula results (the cached value) come out as text, Excel's _xHHHH_ escapes decoded;
// ISO dates and date-times (t="d") as dates. A formula whose result the file does not
// store (no <v>, or an empty one where the result is no text) comes out with
// `uncachedFormula` set and no text.
std::unique_ptr<RowReader> OpenXlsxReader(const std::string& path, XlsxLimits limits = {});
std::unique_ptr<RowReader> OpenXlsxReaderFromBytes(std::string bytes, XlsxLimits limits = {});

// Writes the list to `path`, its rows deflated as they come (a million rows take a few
// megabytes of memory and, past two compressed, an unnamed temporary file): sheet
// "Sınıf Listesi" with the header bold, frozen and filtered, date cells as real dates
// shown dd.mm.yyyy, number cells as numbers; then a sheet "Özet" with the count of
// each status (code, meaning, count of the rows added, and the total). Column widths
// follow the longest text in each column. A list beyond a sheet's 1,048,576 rows or
// 16,384 columns, or a cell beyond 32,767 characters, is refused with TooLarge rather
// than cut; invalid UTF-8 is written as U+FFFD. Text is escaped as Excel escapes it
// (_xHHHH_ for control characters, a carriage return, U+FFFE and U+FFFF), so Excel and
// OpenXlsxReader read back the text written.
std::unique_ptr<ListWriter> MakeXlsxWriter(const std::string& path);

}  // namespace yas::formats
