// SPDX-License-Identifier: GPL-3.0-or-later
// Rows held compactly and read back exactly, and Turkish case folding and ordering.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "classlist/row_store.h"
#include "classlist/turkish_text.h"

namespace yas::classlist {
namespace {

using namespace std::chrono;
using formats::Cell;
using formats::Row;

TEST(RowStore, GivesBackEveryCellAsStored) {
  // Cells as the readers give them: texts, workbook dates and numbers, empty cells, and a
  // record longer than a storage block.
  const std::vector<Row> rows = {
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

TEST(TurkishText, FoldsCaseTheTurkishWay) {
  struct Case { const char* text; const char* folded; };
  const Case cases[] = {
      {"IŞIK", "ışık"},
      {"İLAYDA", "ilayda"},
      {"ÇAĞRI GÜNEŞ", "çağrı güneş"},
      {"ÖMER ŞÜKRÜ", "ömer şükrü"},
      {"Işıl İpek", "ışıl ipek"},
      {"âîû ÂÎÛ", "âîû âîû"},
      {"12-B", "12-b"},
      {"\xFF\xC3", "\xFF\xC3"},  // malformed bytes kept
  };
  for (const Case& c : cases) EXPECT_EQ(FoldTurkishCase(c.text), c.folded) << c.text;
}

TEST(TurkishText, SearchMatchesDottedAndDotlessIApart) {
  struct Case { const char* text; const char* query; bool found; };
  const Case cases[] = {
      {"İlayda Işık", "ilay", true},
      {"İlayda Işık", "ILAY", false},  // I is ı in Turkish
      {"İlayda Işık", "İLAY", true},
      {"İlayda Işık", "ışık", true},
      {"İlayda Işık", "işik", false},
      {"ŞÜKRÜ ÖZTÜRK", "öztürk", true},
      {"Şükrü Öztürk", "ozturk", false},
      {"Ayşe", "", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ContainsFolded(c.text, FoldTurkishCase(c.query)), c.found) << c.text << " / " << c.query;
  }
}

TEST(TurkishText, OrdersNamesByTheTurkishAlphabet) {
  // A class register's order, as the Turkish alphabet gives it.
  const std::vector<std::string> expected = {
      "1-A",   "Ahmet", "Ayşe",  "ayşe",  "Cem",   "Çağla", "Çınar", "Deniz", "Gül",
      "Güler", "Ğ",     "Hakan", "Irmak", "Işık",  "İlayda", "İpek", "Oya",   "Ömer",
      "Pelin", "Sude",  "Şule",  "Tarık", "Uğur",  "Ümit",  "Veli",  "Zeynep", "Ω"};
  std::vector<std::string> shuffled = expected;
  std::reverse(shuffled.begin(), shuffled.end());
  std::rotate(shuffled.begin(), shuffled.begin() + 11, shuffled.end());
  std::sort(shuffled.begin(), shuffled.end(),
            [](const std::string& a, const std::string& b) { return CompareTurkish(a, b) < 0; });
  EXPECT_EQ(shuffled, expected);
  // A strict order: only equal texts compare equal, in both directions.
  for (const std::string& a : expected) {
    for (const std::string& b : expected) {
      EXPECT_EQ(CompareTurkish(a, b), -CompareTurkish(b, a)) << a << " / " << b;
      EXPECT_EQ(CompareTurkish(a, b) == 0, a == b) << a << " / " << b;
    }
  }
  EXPECT_EQ(CompareTurkish("Âdem", "Adem") > 0, true);  // same letters, told apart by bytes
  EXPECT_LT(CompareTurkish("Âdem", "Adil"), 0);          // â sorts as a
}

}  // namespace
}  // namespace yas::classlist
