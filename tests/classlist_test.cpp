// SPDX-License-Identifier: GPL-3.0-or-later
// The class-list pipeline: birth dates as lists write them, the header and the
// birth-date column found, and every row kept, in order, with its result.
#include <gtest/gtest.h>

#include "classlist/birth_date.h"
#include "classlist/class_list.h"
#include "tests/iso_date.h"

namespace yas::classlist {
namespace {

using namespace std::chrono;
using formats::Cell;
using formats::Row;

Cell Text(std::string text) { return Cell{std::move(text), std::nullopt, std::nullopt}; }

Row Texts(std::initializer_list<const char*> texts) {
  Row row;
  for (const char* t : texts) row.push_back(Text(t));
  return row;
}

TEST(BirthDates, FormsListsWrite) {
  struct Case { const char* text; BirthDate expected; };
  const Case cases[] = {
      {"5.3.2018", sys_days{2018y / March / 5}},
      {"05.03.2018", sys_days{2018y / March / 5}},
      {" 15.03.2018 ", sys_days{2018y / March / 15}},
      {"5/3/2018", sys_days{2018y / March / 5}},
      {"2018-03-05", sys_days{2018y / March / 5}},
      {"29.02.2020", sys_days{2020y / February / 29}},
      {"15.03.2018 00:00:00", sys_days{2018y / March / 15}},
      {"15.03.2018 14:30", sys_days{2018y / March / 15}},
      {"", DateFault::Missing},
      {"   ", DateFault::Missing},
      {"abc", DateFault::Unreadable},
      {"15 Mart 2018", DateFault::Unreadable},
      {"5.3/2018", DateFault::Unreadable},
      {"5.3.2018x", DateFault::Unreadable},
      {"15.03.2018 25:00", DateFault::Unreadable},
      {"5.3.201", DateFault::Unreadable},
      {"2018-3", DateFault::Unreadable},
      {"31.02.2019", DateFault::Impossible},
      {"29.02.2019", DateFault::Impossible},
      {"0.3.2018", DateFault::Impossible},
      {"5.13.2018", DateFault::Impossible},
      {"2019-02-30", DateFault::Impossible},
      {"5.3.18", DateFault::TwoDigitYear},
      {"05/03/18", DateFault::TwoDigitYear},
      {"1.1.1500", DateFault::OutOfRange},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseBirthDate(c.text), c.expected) << "“" << c.text << "”";
  }
  // A workbook's own date cell wins over its text; a bare number is no date.
  EXPECT_EQ(ReadBirthDate(Cell{"ignored", sys_days{2018y / March / 5}, std::nullopt}),
            BirthDate{sys_days{2018y / March / 5}});
  EXPECT_EQ(ReadBirthDate(Cell{"43164", std::nullopt, 43164.0}), BirthDate{DateFault::Unreadable});
}

TEST(Headers, FoldTurkishLettersAndPunctuation) {
  EXPECT_EQ(FoldHeader("Doğum Tarihi"), "dogumtarihi");
  EXPECT_EQ(FoldHeader("DOĞUM TARİHİ"), "dogumtarihi");
  EXPECT_EQ(FoldHeader("dogum_tarihi"), "dogumtarihi");
  EXPECT_EQ(FoldHeader("D.Tarihi"), "dtarihi");
  EXPECT_EQ(FoldHeader("D. TARİHİ:"), "dtarihi");
  EXPECT_EQ(FoldHeader("Doğum"), "dogum");
  EXPECT_EQ(FoldHeader("ÇĞIİÖŞÜ çğıiöşü"), "cgiiosucgiiosu");
}

// Where the birth dates are, and whether the first record names the columns.
TEST(Layouts, FoundByHeaderOrContent) {
  struct Case {
    const char* name;
    std::vector<Row> sample;
    std::optional<std::string> dateColumn;
    bool header;
    std::size_t column;
  };
  const std::vector<Row> named{Texts({"Sıra", "Adı Soyadı", "D.TARİHİ"}),
                               Texts({"1", "Ali Yılmaz", "5.3.2018"})};
  const std::vector<Row> unnamed{Texts({"No", "Öğrenci", "Tarih"}),
                                 Texts({"1", "Ali Yılmaz", "5.3.2018"}),
                                 Texts({"2", "Ece Şahin", "31.02.2019"}),
                                 Texts({"3", "Can Öz", ""})};
  const std::vector<Row> bare{Texts({"Ali Yılmaz", "5.3.2018", "12.1.2024"}),
                              Texts({"Ece Şahin", "6.4.2018", "kayıtlı"}),
                              Texts({"Can Öz", "7.5.2018", "yok"})};
  const Case cases[] = {
      {"named header", named, std::nullopt, true, 2},
      {"header by content", unnamed, std::nullopt, true, 2},
      {"no header", bare, std::nullopt, false, 1},
      {"column by number", bare, "3", false, 2},
      {"column by number under a header", unnamed, "3", true, 2},
      {"column by header text", unnamed, "tarih", true, 2},
  };
  for (const Case& c : cases) {
    const auto found = FindLayout(c.sample, c.dateColumn);
    ASSERT_TRUE(std::holds_alternative<Layout>(found)) << c.name << ": " << std::get<std::string>(found);
    const Layout& layout = std::get<Layout>(found);
    EXPECT_EQ(layout.hasHeader, c.header) << c.name;
    EXPECT_EQ(layout.dateColumn, c.column) << c.name;
    EXPECT_EQ(layout.header.size(), 6u) << c.name;
    EXPECT_EQ(layout.header[3], "Ay") << c.name;
  }
  const Layout bareLayout = std::get<Layout>(FindLayout(bare, std::nullopt));
  EXPECT_EQ(bareLayout.header[0], "Sütun 1");
  EXPECT_EQ(bareLayout.header[5], "Açıklama");

  // Nothing to go by: an explanation, not a guess.
  const std::vector<Row> noDates{Texts({"Ali", "Yılmaz"}), Texts({"Ece", "Şahin"})};
  EXPECT_NE(std::get<std::string>(FindLayout(noDates, std::nullopt)).find("--date-column"),
            std::string::npos);
  EXPECT_NE(std::get<std::string>(FindLayout(named, "Doğum Yeri")).find("“Doğum Yeri”"),
            std::string::npos);
  EXPECT_TRUE(std::holds_alternative<std::string>(FindLayout({}, std::nullopt)));
}

class VectorReader : public formats::RowReader {
 public:
  explicit VectorReader(std::vector<Row> rows) : rows_(std::move(rows)) {}
  bool Next(Row& row) override {
    if (next_ == rows_.size()) return false;
    row = rows_[next_++];
    return true;
  }
  const std::optional<formats::FormatError>& error() const override { return error_; }
  std::optional<formats::FormatError> error_;

 private:
  std::vector<Row> rows_;
  std::size_t next_ = 0;
};

class CapturingWriter : public formats::ListWriter {
 public:
  void Begin(const formats::ReportInfo& info) override { info_ = info; }
  void Add(const Row& row, std::size_t status) override {
    rows_.push_back(row);
    statuses_.push_back(status);
  }
  std::optional<formats::FormatError> Finish(const std::vector<std::size_t>& counts) override {
    counts_ = counts;
    return std::nullopt;
  }
  formats::ReportInfo info_;
  std::vector<Row> rows_;
  std::vector<std::size_t> statuses_;
  std::vector<std::size_t> counts_;
};

enrolment::RuleSet TwoBands() {
  enrolment::RuleSet rules;
  rules.name = "Deneme";
  rules.referenceDay = September / 30;
  rules.bands = {{0, 71, "OKUL_ONCESI", "Okul öncesi", "okul öncesi"},
                 {72, std::nullopt, "ILKOKUL", "İlkokul", "ilkokul"}};
  return rules;
}

// One output row per input row, in order, every cell kept; wrong dates become HATA
// rows with the reason, blank lines stay blank, and short rows are padded.
TEST(Lists, EveryRowKeptWithItsResult) {
  VectorReader reader({Texts({"Sıra", "Adı Soyadı", "Doğum Tarihi"}),
                       Texts({"1", "Ali Yılmaz", "30.09.2019"}),
                       Texts({"2", "Ece Şahin", "31.02.2019"}),
                       Texts({""}),
                       Texts({"3", "Can Öz"}),
                       Texts({"4", "Ayşe Kaya", "1.10.2019", "not", "ek"}),
                       Texts({"5", "Deniz Ak", "1.10.2025"})});
  CapturingWriter writer;
  const auto outcome = ProcessList(reader, writer, TwoBands(), {2025, std::nullopt});
  ASSERT_TRUE(std::holds_alternative<ListSummary>(outcome)) << std::get<ListFailure>(outcome).message;
  const ListSummary& summary = std::get<ListSummary>(outcome);

  EXPECT_EQ(writer.info_.title, "2025–2026 Eğitim Öğretim Yılı");
  // The widest record sets the columns: the header's missing names are made up.
  EXPECT_EQ(writer.info_.header,
            (std::vector<std::string>{"Sıra", "Adı Soyadı", "Doğum Tarihi", "Sütun 4", "Sütun 5",
                                      "Ay", "Durum", "Açıklama"}));
  ASSERT_EQ(writer.rows_.size(), 6u);
  const auto texts = [](const Row& row) {
    std::vector<std::string> t;
    for (const Cell& c : row) t.push_back(c.text);
    return t;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(texts(writer.rows_[0]),
            (V{"1", "Ali Yılmaz", "30.09.2019", "", "", "72", "ILKOKUL", "ilkokul"}));
  EXPECT_EQ(writer.rows_[0][2].date, sys_days{2019y / September / 30});
  EXPECT_EQ(writer.rows_[0][5].number, 72.0);
  EXPECT_EQ(texts(writer.rows_[1]), (V{"2", "Ece Şahin", "31.02.2019", "", "", "", "HATA",
                                       "Takvimde böyle bir gün yok: “31.02.2019”."}));
  EXPECT_EQ(texts(writer.rows_[2]), V(8, ""));
  EXPECT_EQ(texts(writer.rows_[3]), (V{"3", "Can Öz", "", "", "", "", "HATA", "Doğum tarihi boş."}));
  EXPECT_EQ(texts(writer.rows_[4]),
            (V{"4", "Ayşe Kaya", "1.10.2019", "not", "ek", "71", "OKUL_ONCESI", "okul öncesi"}));
  EXPECT_EQ(texts(writer.rows_[5])[6], "HATA");
  EXPECT_NE(texts(writer.rows_[5])[7].find("30.09.2025"), std::string::npos);

  // Statuses in report order: ILKOKUL, OKUL_ONCESI, HATA; the blank line has none.
  EXPECT_EQ(writer.statuses_,
            (std::vector<std::size_t>{0, 2, formats::kNoStatus, 2, 1, 2}));
  EXPECT_EQ(writer.counts_, (std::vector<std::size_t>{1, 1, 3}));
  EXPECT_EQ(summary.rows, 6u);
  EXPECT_EQ(summary.errors, 3u);
}

TEST(Lists, UnusableFilesFailWithAReason) {
  {
    VectorReader reader({Texts({"Ali", "Yılmaz"})});
    CapturingWriter writer;
    const auto outcome = ProcessList(reader, writer, TwoBands(), {2025, std::nullopt});
    ASSERT_TRUE(std::holds_alternative<ListFailure>(outcome));
    EXPECT_TRUE(writer.rows_.empty());
  }
  {
    VectorReader reader({Texts({"Ad", "Doğum"}), Texts({"Ali", "1.1.2019"})});
    reader.error_ = formats::FormatError{formats::FormatError::Kind::Malformed, "bozuk"};
    CapturingWriter writer;
    const auto outcome = ProcessList(reader, writer, TwoBands(), {2025, std::nullopt});
    ASSERT_TRUE(std::holds_alternative<ListFailure>(outcome));
    EXPECT_EQ(std::get<ListFailure>(outcome).message, "bozuk");
  }
}

// The ranges table: oldest status first, open ends empty.
TEST(Lists, RangeRows) {
  const std::vector<Row> rows = RangeRows(TwoBands(), 2025);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][0].text, "ILKOKUL");
  EXPECT_EQ(rows[0][2].text, "");
  EXPECT_EQ(rows[0][3].text, "");
  EXPECT_EQ(rows[0][4].text, "30.09.2019");
  EXPECT_EQ(rows[1][3].text, "01.10.2019");
  EXPECT_EQ(rows[1][4].text, "30.09.2025");
}

}  // namespace
}  // namespace yas::classlist
