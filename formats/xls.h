// SPDX-License-Identifier: GPL-3.0-or-later
// Excel 97–2003 workbooks (.xls: BIFF8, and BIFF5 in its code page) read through libfreexl.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "formats/table.h"

namespace yas::formats {

// Bounds for untrusted workbooks; a file beyond them is refused with TooLarge before
// freexl parses it, or for a cell's text, when the cell is read.
struct XlsLimits {
  std::size_t maxFileBytes = 256u << 20;  // the .xls itself
  // Cells over all worksheets, counted as freexl holds them: each sheet's rectangle from
  // A1 to its last used row and column (16 bytes each in freexl).
  std::size_t maxCells = 64u << 20;
  std::size_t maxCellBytes = 32'767;  // the UTF-8 text of one cell
  std::size_t maxSheets = 4096;       // sheets of every kind the workbook lists
  std::size_t maxSharedStrings = 4'000'000;
};

// Reads a workbook from a file, or from its bytes (standard input). Sheets() gives the
// worksheets' names in the workbook's order (chart sheets, macro sheets and modules are
// left out; one the file leaves unnamed is called after its place, "Sayfa2"); Next()
// reads the first until SelectSheet() picks another.
//
// Rows come out in order from the sheet's first row, empty rows kept as rows of no cells
// and the empty rows after the last used one dropped; trailing empty cells are dropped.
// A merged range's value stands in its top-left cell, the others are empty. Where the
// file gives one cell twice, the first counts.
//   - Text (shared, inline, rich, a formula's text result) as UTF-8, line breaks kept as
//     "\n"; BIFF5 text is converted from the workbook's code page.
//   - Numbers: `number` set, `text` the shortest round-trip decimal ("12345678901").
//   - A number whose format shows a date, by freexl's rule (built-in 14-17, or a format
//     code that holds the letters y and m, or m and d, in any case and anywhere):
//     `date` set, `text` dd.MM.yyyy, the time of day dropped. With y, m, d and h all in
//     the code (and built-in 22) it is a date-time: its time of day, to the second, in
//     `time` and in `text` ("02.06.2025 09:30"). freexl counts every fourth year a leap
//     year, which holds from 1900 to 28.02.2100: a serial outside 1 to 73109 (the 1904
//     system: 1 to 71647, both up to 28.02.2100) comes out as a plain number instead.
//     Serial 60 of the 1900 system is Excel's 29.02.1900, no real day: text alone.
//   - A number whose format shows a time and no date (built-in 18-21 and 45-47, or a code
//     with h and m, or m and s) is a plain number: the fraction of a day, or days.
//   - Booleans as "TRUE"/"FALSE", errors as Excel shows them ("#N/A", "#DIV/0!"); a
//     formula gives its stored result, and one whose text result the file leaves out
//     comes out empty with `uncachedFormula` set. A number that is not finite is "#NUM!".
// Cells carry no `format`. Password-protected (encrypted) workbooks and Excel 2.x-4.x
// files are refused with Malformed, files that are no compound file or hold no workbook
// stream with NotAList.
std::unique_ptr<RowReader> OpenXlsReader(const std::string& path, XlsLimits limits = {});
std::unique_ptr<RowReader> OpenXlsReaderFromBytes(std::string bytes, XlsLimits limits = {});

}  // namespace yas::formats
