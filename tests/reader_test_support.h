// SPDX-License-Identifier: GPL-3.0-or-later
// What the spreadsheet readers' tests share: a cell printed in full when a check fails,
// and a reader read to its end.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

#include "formats/table.h"
#include "tests/iso_date.h"

namespace yas::formats {

inline void PrintTo(const Cell& cell, std::ostream* out) {
  *out << '"' << cell.text << '"';
  if (cell.date) *out << " date " << Iso(*cell.date);
  if (cell.time.count() != 0) *out << " time " << cell.time.count() << "s";
  if (cell.number) *out << " number " << *cell.number;
  if (!cell.format.empty()) *out << " format \"" << cell.format << '"';
  if (cell.uncachedFormula) *out << " uncached formula";
}

namespace testing_readers {

struct Read {
  std::vector<Row> rows;
  std::optional<FormatError> error;

  friend bool operator==(const Read& a, const Read& b) {
    return a.rows == b.rows && a.error.has_value() == b.error.has_value() &&
           (!a.error || (a.error->kind == b.error->kind && a.error->message == b.error->message));
  }
};

// Every record, then the error if any; a finished reader must stay finished.
inline Read ReadAll(RowReader& reader) {
  Read read;
  Row row;
  while (reader.Next(row)) read.rows.push_back(row);
  read.error = reader.error();
  EXPECT_FALSE(reader.Next(row)) << "a finished reader gives no more rows";
  return read;
}

}  // namespace testing_readers
}  // namespace yas::formats
