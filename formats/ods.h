// SPDX-License-Identifier: GPL-3.0-or-later
// OpenDocument spreadsheets (.ods, as LibreOffice saves them): any sheet read as records.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "formats/table.h"

namespace yas::formats {

// Bounds for untrusted spreadsheets; a file beyond them is refused with TooLarge before
// the part concerned is inflated or parsed, or as soon as the rows given out would pass
// them. Repeated rows and cells count as what they stand for.
struct OdsLimits {
  std::size_t maxFileBytes = 256u << 20;  // the .ods itself
  std::size_t maxPartBytes = 512u << 20;  // one inflated part (declared and actual)
  std::size_t maxCellBytes = 32'767;      // the text of one cell
  std::size_t maxColumns = 16'384;        // LibreOffice's own limit
  int maxXmlDepth = 64;
  std::size_t maxRows = 1'048'576;      // LibreOffice's own limit
  std::size_t maxRowBytes = 16u << 20;  // the text of one row's cells together
  // Cells given out over the whole sheet, empty ones filling gaps included.
  std::size_t maxCells = 64u << 20;
  std::size_t maxSheets = 1024;
};

// Reads the tables of content.xml from a file, or from its bytes (standard input):
// Sheets() names them in order (table:name), Next() reads the first until SelectSheet()
// picks another. content.xml is parsed a chunk at a time as rows are asked for; listing
// the sheets parses it once through, the first time they are asked for.
//
// Rows and cells repeated (table:number-rows-repeated, table:number-columns-repeated)
// come out as often as they say, copied as they are given out, never held expanded.
// Empty rows and cells after the last one with a value are not given out at all, however
// many they stand for (LibreOffice ends a sheet with a row repeated a million times);
// empty ones before a value are, within the limits. Cells covered by a merged cell come
// out empty, as the sheet shows them; annotations (comments) are left out.
//
// office:value-type gives the cell:
//   float, percentage, currency: `number` from office:value (0.25 for 25 %), `text` its
//     shortest round-trip decimal, not the text the sheet shows;
//   date: `date` and `time` from office:date-value ("2019-03-15", "2025-06-02T09:30:00"),
//     `text` as dd.MM.yyyy with " HH:mm" or " HH:mm:ss" where the time is not midnight;
//     a date before year 1 or after 9999 comes out as the text the sheet shows;
//   time: a duration (office:time-value "PT09H30M00S") as a `number` of days, 0.3958...
//     for 09:30, with the format "[h]:mm:ss" so that a writer shows it as a time;
//   boolean: the text the sheet shows ("DOĞRU"), else "TRUE"/"FALSE";
//   string, or none: the text, its paragraphs joined by "\n", white space collapsed as
//     OpenDocument says, <text:s text:c="3"/> as three spaces, <text:tab/> as a tab and
//     <text:line-break/> as "\n"; office:string-value where the cell gives one.
// Other number formats are not carried: `format` is empty but for times. A formula whose
// result the file does not store comes out with `uncachedFormula` set and no text; an
// error's result (calcext:value-type "error") as the text the sheet shows ("#DIV/0!").
std::unique_ptr<RowReader> OpenOdsReader(const std::string& path, OdsLimits limits = {});
std::unique_ptr<RowReader> OpenOdsReaderFromBytes(std::string bytes, OdsLimits limits = {});

// Whether a file starting with these bytes is an OpenDocument spreadsheet: a zip whose
// first entry is "mimetype", stored, holding "application/vnd.oasis.opendocument.spreadsheet"
// (as OpenDocument requires and every writer does). 100 bytes are enough.
bool IsOdsPackage(std::string_view firstBytes);

}  // namespace yas::formats
