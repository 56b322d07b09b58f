// SPDX-License-Identifier: GPL-3.0-or-later
// Rows and cells as the class-list readers give them and the writers take them.
#pragma once

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace yas::formats {

struct Cell {
  std::string text;  // UTF-8, as the file shows the cell
  // Set where the file stores a real date (a date-formatted .xlsx number), or where a
  // writer should store one; `text` then holds the date as dd.MM.yyyy.
  std::optional<std::chrono::sys_days> date;
  // Set where the file stores a number (.xlsx), or where a writer should store one;
  // `text` then holds it as the spreadsheet would show it in general format.
  std::optional<double> number;
  // A date cell's time of day, where the file stores one: `text` then shows it too
  // ("02.06.2025 09:30"). Zero for a date alone.
  std::chrono::seconds time{0};
  // The number format the file gives a number or date cell, in Excel's notation
  // ("dd.mm.yyyy hh:mm", "#,##0.00"); empty for the general format, or where the file
  // gives none that a writer can use. Writers that can store formats keep it.
  std::string format;
  // A formula whose result the file does not store: `text` is empty whatever the
  // formula would give, and nobody can tell what the spreadsheet would show.
  bool uncachedFormula = false;

  friend bool operator==(const Cell&, const Cell&) = default;
};

using Row = std::vector<Cell>;

// A day as the lists write it: dd.MM.yyyy.
inline std::string DayText(std::chrono::sys_days day) {
  const std::chrono::year_month_day date{day};
  char text[32];
  std::snprintf(text, sizeof text, "%02u.%02u.%04d", unsigned{date.day()}, unsigned{date.month()},
                int{date.year()});
  return text;
}

// A cell holding a real date.
inline Cell DateCell(std::chrono::sys_days day) { return Cell{DayText(day), day, std::nullopt}; }

// Why a whole file could not be read or written. The message is Turkish, one line,
// for the user; it does not name the file (the caller does).
struct FormatError {
  enum class Kind {
    Io,         // the operating system refused (open, read, write, rename)
    NotAList,   // not a file of this format at all
    Malformed,  // of this format, but broken
    TooLarge,   // beyond the limits set for untrusted files
  };
  Kind kind;
  std::string message;
};

// A stream of records. Next() gives one record at a time, in file order, with its cells
// as they stand (no header detection: the first record is just a record).
class RowReader {
 public:
  virtual ~RowReader() = default;
  // The next record; false at the end of the file, or on a fatal error (then error()
  // says which). A reader never throws for bad input.
  virtual bool Next(Row& row) = 0;
  virtual const std::optional<FormatError>& error() const = 0;

  // A workbook's sheets in its own order (an HTML page's tables as "Tablo 1", "Tablo 2",
  // ...); empty for a file that has none (CSV, plain text). Next() reads the first sheet
  // until another is selected.
  virtual std::vector<std::string> Sheets() const { return {}; }
  // Reads sheet `index` of Sheets() from its first record on. False, with error() set,
  // where it cannot (an index out of range, a broken sheet).
  virtual bool SelectSheet(std::size_t index) {
    (void)index;
    return false;
  }
};

}  // namespace yas::formats
