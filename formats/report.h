// SPDX-License-Identifier: GPL-3.0-or-later
// What a class-list writer is told about the list it writes, and the writer interface.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "formats/table.h"

namespace yas::formats {

// A status a row can have, in the order the report groups and counts them.
struct StatusInfo {
  std::string code;   // "ILKOKUL_ZORUNLU", ..., "HATA"
  std::string label;  // short Turkish meaning, "İlkokul, zorunlu"
};

struct ReportInfo {
  std::string title;       // "2025–2026 Eğitim Öğretim Yılı"
  std::string rulesName;   // the rule set's name
  std::string regulation;  // the regulation it comes from, cited
  std::vector<std::string> header;  // every output column: the input's, then Ay, Durum, Açıklama
  std::vector<StatusInfo> statuses;  // every status a row may have, HATA last

  // Where the header is. False: the writer writes `header` first, itself. True: header
  // rows come through Add in their places, with kHeaderRow (a report's title rows above
  // them, each section's own header, footers), and the first of them is the one a
  // table freezes and filters; `header` still names the columns for reports.
  bool headerInRows = false;
  // What the list is, for a report's title: its sections ("1/A, 1/B") or its file's name.
  std::string listName;
  // The column the birth dates were read from, as its header names it.
  std::string dateColumnName;
  // The output column that gives each row's section ("1/A"), where the list has sections.
  std::optional<std::size_t> sectionColumn;
  // An input column that numbers the children ("S.No", "Sıra No"): a report shows it
  // rather than numbering the rows a second time.
  std::optional<std::size_t> numberColumn;
  // The output columns that hold each row's results: its months, its status code and
  // the status's explanation. A report groups the rows by status and leaves that column
  // out, and prints once the explanation all of a group's rows share. Where none is
  // given, the last three columns.
  std::optional<std::size_t> monthsColumn;
  std::optional<std::size_t> statusColumn;
  std::optional<std::size_t> explanationColumn;
  // The program that wrote the file, named in a report's footer and as its creator.
  std::string program = "yasliste";
  // A workbook's name for the sheet of rows (its other sheet is the counts', "Özet").
  std::string sheetName = "Sınıf Listesi";
};

// The status index of a blank line of the list: kept in tables, left out of reports.
inline constexpr std::size_t kNoStatus = static_cast<std::size_t>(-1);
// The status index of a header row given through Add (ReportInfo::headerInRows).
inline constexpr std::size_t kHeaderRow = kNoStatus - 1;

// Writes one output file. Begin once, Add every row in input order (the full output row,
// with the three appended cells; statusIndex indexes ReportInfo::statuses, or is
// kNoStatus), then Finish with the count of each status. A writer reports failures only from Finish; after a
// failure the caller discards the file.
class ListWriter {
 public:
  virtual ~ListWriter() = default;
  virtual void Begin(const ReportInfo& info) = 0;
  virtual void Add(const Row& row, std::size_t statusIndex) = 0;
  virtual std::optional<FormatError> Finish(const std::vector<std::size_t>& counts) = 0;
  // A remark on the whole list for whoever reads the report (a footer's count of
  // children that differs from the children read), at any time between Begin and
  // Finish. Writers of plain tables have nowhere to put it.
  virtual void AddNote(const std::string& note) { (void)note; }
};

}  // namespace yas::formats
