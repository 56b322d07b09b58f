// SPDX-License-Identifier: GPL-3.0-or-later
// Rows held compactly and read back exactly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlist/row_store.h"

namespace yas::classlist {
namespace {

using namespace std::chrono;
using formats::Cell;
using formats::Row;

TEST(RowStore, GivesBackEveryCellAsStored) {
  // Cells as the readers give them: texts, workbook dates and numbers, empty cells, and a
  // record longer than a storage block.
  std::vector<Row> rows = {
      {},
      {Cell{}},
      {Cell{"Çağrı Güneş", {}, {}}, Cell{"15.03.2018", sys_days{2018y / March / 15}, {}},
       Cell{"1234", {}, 1234.0}},
      {Cell{"", {}, {}}, Cell{"", {}, {}}, Cell{"x", {}, {}}},
      {Cell{"0.1", {}, 0.1}, Cell{"-1E+300", {}, -1e300}, Cell{"01.01.1601", sys_days{1601y / January / 1}, {}}},
      {Cell{std::string(300'000, 'a'), {}, {}}, Cell{"sonra", {}, {}}},
      {Cell{"both", sys_days{2020y / February / 29}, 43890.0}},
      {Cell{std::string("a\0b;\"\r\n", 7), {}, {}}},
  };
  // And what a workbook says of a cell besides: its time of day, its number format, a
  // formula without a stored result.
  Cell timed{"02.06.2025 09:30", sys_days{2025y / June / 2}, {}};
  timed.time = std::chrono::hours{9} + std::chrono::minutes{30};
  timed.format = "dd.mm.yyyy hh:mm";
  Cell formatted{"1.234,50", {}, 1234.5};
  formatted.format = std::string(200, '#');
  Cell uncached{"", {}, {}};
  uncached.uncachedFormula = true;
  rows.push_back({timed, formatted, uncached, Cell{"son", {}, {}}});
  RowStore store;
  for (const Row& row : rows) store.Append(row);
  ASSERT_EQ(store.size(), rows.size());
  Row back;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    SCOPED_TRACE(r);
    store.Get(r, back);
    EXPECT_EQ(back, rows[r]);
    EXPECT_EQ(store.CellCount(r), rows[r].size());
    for (std::size_t c = 0; c < rows[r].size(); ++c) EXPECT_EQ(store.Text(r, c), rows[r][c].text);
    EXPECT_EQ(store.Text(r, rows[r].size()), "");
  }
}

TEST(RowStore, ManyRecordsAcrossBlocksKeepTheirOrderAndStaySmall) {
  // Records of varying length fill many blocks; each must come back from its own place,
  // also after being appended from another store as a loader's chunks are.
  RowStore first, second;
  std::size_t textBytes = 0;
  const auto make = [](std::size_t i) {
    return Row{Cell{std::to_string(i), {}, static_cast<double>(i)},
               Cell{"Öğrenci " + std::string(i % 37, 'x'), {}, {}},
               Cell{"01.02.2019", sys_days{2019y / February / 1} + days{i % 900}, {}}};
  };
  for (std::size_t i = 0; i < 100'000; ++i) {
    const Row row = make(i);
    for (const Cell& cell : row) textBytes += cell.text.size();
    (i < 40'000 ? first : second).Append(row);
  }
  first.Append(second);
  ASSERT_EQ(first.size(), 100'000u);
  Row back;
  for (std::size_t i = 0; i < first.size(); i += 997) {
    first.Get(i, back);
    ASSERT_EQ(back, make(i)) << i;
  }
  first.Get(first.size() - 1, back);
  EXPECT_EQ(back, make(first.size() - 1));
  // Three cells of 1 + 4 or 8 bytes each over the text, an 8-byte index entry, and block
  // slack: well under twice the text for rows of this size.
  EXPECT_LT(first.Capacity(), 2 * textBytes);
}

}  // namespace
}  // namespace yas::classlist
