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

// A list without a header whose birth-date column is half unreadable: two dates, two not.
std::vector<Row> HalfTheDatesUnreadable() {
  return {Texts({"1", "Ali Yılmaz", "5.3.2018"}), Texts({"2", "Ece Şahin", "bilinmiyor"}),
          Texts({"3", "Can Öz", "7.5.2018"}), Texts({"4", "Ayşe Kaya", "Mart 2018"})};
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
      // Pasted from a web page: no-break and narrow no-break spaces around the date.
      {"15.03.2018\xC2\xA0", sys_days{2018y / March / 15}},
      {"\xE2\x80\xAF" "15.03.2018\xEF\xBB\xBF", sys_days{2018y / March / 15}},
      {"15.03.2018 24:00", DateFault::Unreadable},
      // The day's last minute and second, and the first times past them.
      {"15.03.2018 23:59", sys_days{2018y / March / 15}},
      {"2018-03-15 23:59:59", sys_days{2018y / March / 15}},
      {"15.03.2018 24:00:00", DateFault::Unreadable},
      {"2018-03-15 24:00", DateFault::Unreadable},
      {"15.03.2018 23:60", DateFault::Unreadable},
      {"15.03.2018 23:59:60", DateFault::Unreadable},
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
  // A number where a date belongs: no guess, but a hint of the day Excel would show.
  const Cell serial{"43164", std::nullopt, 43164.0};
  EXPECT_EQ(ReadBirthDate(serial), BirthDate{DateFault::BareNumber});
  EXPECT_NE(DescribeFault(DateFault::BareNumber, serial).find("05.03.2018"), std::string::npos)
      << DescribeFault(DateFault::BareNumber, serial);
  Cell formula;
  formula.uncachedFormula = true;
  EXPECT_EQ(ReadBirthDate(formula), BirthDate{DateFault::Formula});
  EXPECT_NE(DescribeFault(DateFault::Formula, formula).find("formül"), std::string::npos);
}

// "Doğum Yeri ve Tarihi": the one date in the cell, wherever it stands.
TEST(BirthDates, PlaceAndDateInOneCell) {
  struct Case { const char* text; BirthDate expected; };
  const Case cases[] = {
      {"Çorum 15.03.2019", sys_days{2019y / March / 15}},
      {"15.03.2019 - ÇORUM", sys_days{2019y / March / 15}},
      {"Çorum/15.03.2019", sys_days{2019y / March / 15}},
      {"KAHRAMANMARAŞ, 1.1.2019", sys_days{2019y / January / 1}},
      {"Çorum 31.02.2019", DateFault::Impossible},
      {"Çorum", DateFault::Unreadable},
      {"Çorum 15.03.2019 Ankara 16.03.2019", DateFault::Unreadable},  // which one?
      {"", DateFault::Missing},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadPlaceAndBirthDate(Text(c.text)), c.expected) << c.text;
  }
  EXPECT_EQ(ReadPlaceAndBirthDate(formats::DateCell(sys_days{2019y / May / 1})),
            BirthDate{sys_days{2019y / May / 1}});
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

// Headers as offices write them; another date's column is never the birth date's.
TEST(Headers, WhatAHeaderSaysAboutTheBirthDate) {
  struct Case { const char* text; DateHeader expected; };
  const Case cases[] = {
      {"Doğum Tarihi", DateHeader::Birth},
      {"Doğum\nTarihi", DateHeader::Birth},  // wrapped with Alt+Enter
      {"DOĞUM\xC2\xA0TARİHİ", DateHeader::Birth},
      {"Öğrencinin Doğum Tarihi", DateHeader::Birth},
      {"Doğum Tarihi (gg.aa.yyyy)", DateHeader::Birth},
      {"Doğ.Tarihi", DateHeader::Birth},
      {"Doğum Tar.", DateHeader::Birth},
      {"D. Tarihi", DateHeader::Birth},
      {"D.TARİHİ", DateHeader::Birth},
      {"DOGUM TARIHI", DateHeader::Birth},
      {"DOĞUM YERİ VE TARİHİ", DateHeader::PlaceAndDate},
      {"Doğum Yeri/Tarihi", DateHeader::PlaceAndDate},
      {"Doğum", DateHeader::Loose},
      {"Başvuru Tarihi", DateHeader::OtherDate},
      {"Kayıt Tarihi", DateHeader::OtherDate},
      {"Veli Doğum Tarihi", DateHeader::OtherDate},
      {"Annenin Doğum Tarihi", DateHeader::OtherDate},
      {"Baba Doğum Yeri ve Tarihi", DateHeader::OtherDate},
      {"Doğum Yeri", DateHeader::None},
      {"Tarih", DateHeader::None},
      {"Adı Soyadı", DateHeader::None},
      {"", DateHeader::None},
  };
  for (const Case& c : cases) EXPECT_EQ(ClassifyDateHeader(c.text), c.expected) << c.text;
}

// The birth-date column among others: taken when clear, refused with the candidates
// named when two could be it; never another date's column in silence.
TEST(Layouts, TheBirthDateColumnNeverSilentlyWrong) {
  struct Case {
    const char* name;
    std::vector<Row> sample;
    std::optional<std::size_t> column;  // none: refused
    LayoutFailure::Kind failure = LayoutFailure::Kind::NotFound;
    const char* mentioned = "";         // in the refusal
  };
  const Row kids1 = Texts({"1", "Ali", "02.06.2025", "15.03.2019"});
  const Row kids2 = Texts({"2", "Ece", "03.06.2025", "1.4.2019"});
  const Case cases[] = {
      {"wrapped header beside an application date",
       {Texts({"No", "Adı", "Başvuru Tarihi", "Doğum\nTarihi"}), kids1, kids2}, 3},
      {"unknown header beside an application date",
       {Texts({"No", "Adı", "Başvuru Tarihi", "DT"}), kids1, kids2}, 3},
      {"a parent's birth date first",
       {Texts({"No", "Adı", "Veli Doğum Tarihi", "Öğrencinin Doğum Tarihi"}), kids1, kids2}, 3},
      {"two unnamed date columns",
       {Texts({"No", "Adı", "A", "B"}), kids1, kids2}, std::nullopt, LayoutFailure::Kind::Ambiguous,
       "“A” (3. sütun), “B” (4. sütun)"},
      {"two birth-date headers",
       {Texts({"No", "Doğum Tarihi", "Ad", "D.Tarihi"}), kids1, kids2}, std::nullopt,
       LayoutFailure::Kind::Ambiguous, "“Doğum Tarihi” (2. sütun), “D.Tarihi” (4. sütun)"},
      {"only another date",
       {Texts({"No", "Adı", "Kayıt Tarihi"}), Texts({"1", "Ali", "02.06.2025"})}, std::nullopt,
       LayoutFailure::Kind::NotFound, "“Kayıt Tarihi” (3. sütun) başka bir tarih"},
      {"place and date in one cell",
       {Texts({"No", "Adı", "Doğum Yeri ve Tarihi"}), Texts({"1", "Ali", "Çorum 15.03.2019"})}, 2},
  };
  for (const Case& c : cases) {
    const auto found = FindListLayout(c.sample, {});
    if (c.column) {
      ASSERT_TRUE(std::holds_alternative<Layout>(found)) << c.name << ": " << std::get<LayoutFailure>(found).message;
      EXPECT_EQ(std::get<Layout>(found).dateColumn, *c.column) << c.name;
    } else {
      ASSERT_TRUE(std::holds_alternative<LayoutFailure>(found)) << c.name;
      const LayoutFailure& why = std::get<LayoutFailure>(found);
      EXPECT_EQ(why.kind, c.failure) << c.name;
      EXPECT_NE(why.message.find(c.mentioned), std::string::npos) << c.name << ": " << why.message;
      // The user is asked for the column, in words the engine leaves to the program.
      EXPECT_EQ(why.say.what, WhereToSay::What::DateColumn) << c.name;
      EXPECT_EQ(why.message.find("--"), std::string::npos) << c.name << ": " << why.message;
    }
  }
  const auto combined = FindListLayout(cases[6].sample, {});
  EXPECT_TRUE(std::get<Layout>(combined).placeAndDate);
  EXPECT_EQ(std::get<Layout>(combined).dateColumnName, "Doğum Yeri ve Tarihi");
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
  // Dates in exactly half of the column's filled cells: still the date column.
  const std::vector<Row> halfUnreadable = HalfTheDatesUnreadable();
  const Case cases[] = {
      {"named header", named, std::nullopt, true, 2},
      {"header by content", unnamed, std::nullopt, true, 2},
      {"no header", bare, std::nullopt, false, 1},
      {"no header, half the dates unreadable", halfUnreadable, std::nullopt, false, 2},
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
  EXPECT_NE(std::get<std::string>(FindLayout(noDates, std::nullopt)).find("Doğum tarihi sütunu bulunamadı"),
            std::string::npos);
  // One date fewer than half is no date column.
  std::vector<Row> mostUnreadable = halfUnreadable;
  mostUnreadable[2][2] = Text("Mayıs");
  EXPECT_NE(std::get<std::string>(FindLayout(mostUnreadable, std::nullopt)).find("Doğum tarihi sütunu bulunamadı"),
            std::string::npos);
  EXPECT_NE(std::get<std::string>(FindLayout(named, "Doğum Yeri")).find("“Doğum Yeri”"),
            std::string::npos);
  EXPECT_TRUE(std::holds_alternative<std::string>(FindLayout({}, std::nullopt)));
}

class VectorReader : public formats::RowReader {
 public:
  explicit VectorReader(std::vector<Row> rows) : sheets_{std::move(rows)} {}
  VectorReader(std::vector<std::vector<Row>> sheets, std::vector<std::string> names)
      : sheets_(std::move(sheets)), names_(std::move(names)) {}
  bool Next(Row& row) override {
    if (next_ == sheets_[sheet_].size()) return false;
    row = sheets_[sheet_][next_++];
    return true;
  }
  const std::optional<formats::FormatError>& error() const override { return error_; }
  std::vector<std::string> Sheets() const override { return names_; }
  bool SelectSheet(std::size_t index) override {
    if (index >= sheets_.size()) return false;
    sheet_ = index;
    next_ = 0;
    return true;
  }
  std::optional<formats::FormatError> error_;

 private:
  std::vector<std::vector<Row>> sheets_;
  std::vector<std::string> names_;
  std::size_t sheet_ = 0;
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
  void AddNote(const std::string& note) override { notes_.push_back(note); }
  formats::ReportInfo info_;
  std::vector<std::string> notes_;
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
  EXPECT_TRUE(writer.info_.headerInRows);
  EXPECT_EQ(writer.info_.dateColumnName, "Doğum Tarihi");
  EXPECT_EQ(writer.info_.numberColumn, std::optional<std::size_t>(0));  // "Sıra"
  // The widest record sets the columns: the header's missing names are made up.
  EXPECT_EQ(writer.info_.header,
            (std::vector<std::string>{"Sıra", "Adı Soyadı", "Doğum Tarihi", "Sütun 4", "Sütun 5",
                                      "Ay", "Durum", "Açıklama"}));
  ASSERT_EQ(writer.rows_.size(), 7u);
  const auto texts = [](const Row& row) {
    std::vector<std::string> t;
    for (const Cell& c : row) t.push_back(c.text);
    return t;
  };
  using V = std::vector<std::string>;
  // The header row comes in its place, with the three names added.
  EXPECT_EQ(texts(writer.rows_[0]), (V{"Sıra", "Adı Soyadı", "Doğum Tarihi", "", "", "Ay", "Durum", "Açıklama"}));
  EXPECT_EQ(texts(writer.rows_[1]),
            (V{"1", "Ali Yılmaz", "30.09.2019", "", "", "72", "ILKOKUL", "ilkokul"}));
  EXPECT_EQ(writer.rows_[1][2].date, sys_days{2019y / September / 30});
  EXPECT_EQ(writer.rows_[1][5].number, 72.0);
  EXPECT_EQ(texts(writer.rows_[2]), (V{"2", "Ece Şahin", "31.02.2019", "", "", "", "HATA",
                                       "Takvimde böyle bir gün yok: “31.02.2019”."}));
  EXPECT_EQ(texts(writer.rows_[3]), V(8, ""));
  EXPECT_EQ(texts(writer.rows_[4]), (V{"3", "Can Öz", "", "", "", "", "HATA", "Doğum tarihi boş."}));
  EXPECT_EQ(texts(writer.rows_[5]),
            (V{"4", "Ayşe Kaya", "1.10.2019", "not", "ek", "71", "OKUL_ONCESI", "okul öncesi"}));
  EXPECT_EQ(texts(writer.rows_[6])[6], "HATA");
  EXPECT_NE(texts(writer.rows_[6])[7].find("30.09.2025"), std::string::npos);

  // Statuses in report order: ILKOKUL, OKUL_ONCESI, HATA; the blank line has none.
  EXPECT_EQ(writer.statuses_, (std::vector<std::size_t>{formats::kHeaderRow, 0, 2, formats::kNoStatus,
                                                        2, 1, 2}));
  EXPECT_EQ(writer.counts_, (std::vector<std::size_t>{1, 1, 3}));
  EXPECT_EQ(summary.rows, 5u);
  EXPECT_EQ(summary.errors, 3u);
}

// A headerless list with half its dates unreadable is read, the unreadable ones as HATA
// rows, rather than refused for want of a date column.
TEST(Lists, HalfTheDatesUnreadableAreErrorRows) {
  VectorReader reader(HalfTheDatesUnreadable());
  CapturingWriter writer;
  const auto outcome = ProcessList(reader, writer, TwoBands(), {2025, std::nullopt});
  ASSERT_TRUE(std::holds_alternative<ListSummary>(outcome)) << std::get<ListFailure>(outcome).message;
  // A header row with made-up names comes first, then the four records.
  EXPECT_EQ(writer.statuses_, (std::vector<std::size_t>{formats::kHeaderRow, 0, 2, 0, 2}));
  ASSERT_EQ(writer.rows_.size(), 5u);
  EXPECT_EQ(writer.rows_[0][2].text, "Sütun 3");
  EXPECT_EQ(writer.rows_[2][2].text, "bilinmiyor");
  EXPECT_EQ(writer.rows_[2][4].text, "HATA");
  EXPECT_EQ(writer.rows_[2][5].text,
            "Doğum tarihi okunamadı: “bilinmiyor” (gün.ay.yıl, gün/ay/yıl ya da yıl-ay-gün olmalı).");
  EXPECT_EQ(writer.rows_[4][4].text, "HATA");
  EXPECT_EQ(std::get<ListSummary>(outcome).rows, 4u);
  EXPECT_EQ(std::get<ListSummary>(outcome).errors, 2u);
}

// A report as e-Okul writes it: a title, the teacher's lines, a header in sparse merged
// columns, the children, a footer; a second section stacked below; the report's print
// date and code at the foot; formatted empty rows after it.
TEST(Lists, StackedSectionsWithTitlesAndFooters) {
  const auto title = [](const char* section) {
    return Texts({(std::string("T.C.\nANKARA VALİLİĞİ\nÇankaya İlçe Millî Eğitim Müdürlüğü\n"
                               "Atatürk İlkokulu Müdürlüğü\nİLKOKUL - 1. Sınıf / ") +
                   section + " Şubesi (Sabahçı) Sınıf Listesi")
                      .c_str()});
  };
  // Columns 0, 1, 3, 7, 11 and 13 hold the header, as merged cells leave them.
  const auto sparse = [](const char* no, const char* number, const char* name, const char* surname,
                         const char* sex, const char* birth) {
    return Texts({no, number, "", name, "", "", "", surname, "", "", "", sex, "", birth});
  };
  std::vector<Row> rows{
      title("I"),
      Texts({"Sınıf Öğretmeni: Ayşe Kaya"}),
      Texts({"Sınıf Müdür Yrd: Mehmet Demir"}),
      sparse("S.No", "Öğrenci No", "Adı", "Soyadı", "Cinsiyeti", "Doğum Tarihi"),
      sparse("1", "101", "Çağrı", "Öztürk", "Erkek", "15.03.2019"),
      sparse("2", "102", "Şule", "Işık", "Kız", "31.02.2019"),
      sparse("3", "103", "Ümit", "Güneş", "Erkek", "1.10.2019\xC2\xA0"),
      Texts({"Kız Öğrenci Sayısı : 1", "", "", "", "", "Erkek Öğrenci Sayısı : 2", "", "", "", "",
             "Toplam Öğrenci Sayısı : 3"}),
      Row{},
      title("İ"),
      Texts({"Sınıf Öğretmeni: Elif Şahin"}),
      sparse("S.No", "Öğrenci No", "Adı", "Soyadı", "Cinsiyeti", "Doğum Tarihi"),
      sparse("1", "201", "İpek", "Doğan", "Kız", "30.09.2019"),
      sparse("2", "202", "Ömer", "Yıldız", "Erkek", "2.10.2018"),
      Texts({"Kız Öğrenci Sayısı : 1", "", "", "", "", "Erkek Öğrenci Sayısı : 2", "", "", "", "",
             "Toplam Öğrenci Sayısı : 3"}),  // one child fewer than stated: a cut export
      Row{},
      Texts({"", "", "", "", "", "", "", "", "", "", "", "", "", "14.12.2026 10:23"}),
      Texts({"OOG01001R070"}),
      Row{}, Texts({"", ""}), Row{},  // formatted, empty
  };
  VectorReader reader(rows);
  CapturingWriter writer;
  const auto outcome = ProcessList(reader, writer, TwoBands(), {2025, std::nullopt});
  ASSERT_TRUE(std::holds_alternative<ListSummary>(outcome)) << std::get<ListFailure>(outcome).message;
  const ListSummary& summary = std::get<ListSummary>(outcome);

  // Every row in its place, but the empty ones at the end; the cells as they were.
  ASSERT_EQ(writer.rows_.size(), rows.size() - 3);
  for (std::size_t r = 0; r < writer.rows_.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      EXPECT_EQ(writer.rows_[r][c].text, rows[r][c].text) << "row " << r << ", column " << c;
    }
  }
  // Header, section, Ay, Durum, Açıklama after the 14 columns.
  EXPECT_EQ(writer.info_.header[14], "Şube");
  EXPECT_EQ(writer.info_.header[15], "Ay");
  EXPECT_EQ(writer.info_.sectionColumn, std::optional<std::size_t>(14));
  EXPECT_EQ(writer.info_.listName, "1/I, 1/İ");  // the sections the first rows show
  EXPECT_EQ(writer.info_.dateColumnName, "Doğum Tarihi");
  EXPECT_EQ(writer.info_.numberColumn, std::optional<std::size_t>(0));

  constexpr std::size_t H = formats::kHeaderRow, N = formats::kNoStatus;
  EXPECT_EQ(writer.statuses_, (std::vector<std::size_t>{N, N, N, H, 0, 2, 1, N, N,  //
                                                        N, N, H, 0, 0, N, N, N, N}));
  const auto cell = [&](std::size_t r, std::size_t c) { return writer.rows_[r][c].text; };
  EXPECT_EQ(cell(3, 15), "Ay");
  EXPECT_EQ(cell(11, 17), "Açıklama");
  EXPECT_EQ(cell(4, 14), "1/I");
  EXPECT_EQ(cell(6, 16), "OKUL_ONCESI");  // the no-break space trimmed
  EXPECT_EQ(cell(12, 14), "1/İ");
  EXPECT_EQ(cell(13, 16), "ILKOKUL");
  for (std::size_t r : {0u, 1u, 7u, 9u, 16u, 17u}) {
    EXPECT_EQ(cell(r, 14) + cell(r, 15) + cell(r, 16) + cell(r, 17), "") << "row " << r;
  }
  EXPECT_EQ(summary.rows, 5u);
  EXPECT_EQ(summary.errors, 1u);
  EXPECT_EQ(writer.counts_, (std::vector<std::size_t>{3, 1, 1}));
  // The second footer states 3 children where 2 were read; the first agrees.
  ASSERT_EQ(summary.notes.size(), 1u);
  EXPECT_NE(summary.notes[0].find("1/İ"), std::string::npos) << summary.notes[0];
  EXPECT_EQ(writer.notes_, summary.notes);
}

// --header-row and --date-column by name find a list under title rows; a list where
// every child is right exits clean even with footers and a second section.
TEST(Lists, HeaderChosenByTheUser) {
  const std::vector<Row> rows{Texts({"Okul Öncesi Başvuru Listesi"}), Texts({"Hazırlayan: Müdür"}),
                              Texts({"No", "Adı", "Gün"}), Texts({"1", "Ali", "15.03.2019"}),
                              Texts({"2", "Ece", "1.4.2019"})};
  for (const ListOptions& options :
       {ListOptions{2025, std::nullopt, std::nullopt, 3}, ListOptions{2025, "gün", std::nullopt, std::nullopt},
        ListOptions{2025, std::nullopt, std::nullopt, std::nullopt}}) {
    VectorReader reader(rows);
    CapturingWriter writer;
    const auto outcome = ProcessList(reader, writer, TwoBands(), options);
    ASSERT_TRUE(std::holds_alternative<ListSummary>(outcome)) << std::get<ListFailure>(outcome).message;
    EXPECT_EQ(std::get<ListSummary>(outcome).rows, 2u);
    EXPECT_EQ(std::get<ListSummary>(outcome).errors, 0u);
    EXPECT_EQ(writer.statuses_[2], formats::kHeaderRow);
    EXPECT_EQ(writer.statuses_[0], formats::kNoStatus);
  }
  VectorReader reader(rows);
  CapturingWriter writer;
  const auto outcome = ProcessList(reader, writer, TwoBands(), {2025, std::nullopt, std::nullopt, 9});
  ASSERT_TRUE(std::holds_alternative<ListFailure>(outcome));
  EXPECT_NE(std::get<ListFailure>(outcome).message.find("9. satır"), std::string::npos);
}

// A workbook opened at a cover sheet: the list is read from the first sheet that has a
// birth-date column, or from the one chosen; with none, the sheets looked at are named.
TEST(Lists, SheetsOfAWorkbook) {
  const std::vector<Row> cover{Texts({"2025–2026 Kayıt Dönemi"}), Texts({"Hazırlayan: Müdür Yardımcısı"})};
  const std::vector<Row> list{Texts({"Adı", "Doğum Tarihi"}), Texts({"Ali", "15.03.2019"})};
  struct Case {
    const char* name;
    std::optional<std::string> sheet;
    std::vector<std::vector<Row>> sheets;
    const char* read;      // the sheet read, or empty where refused
    const char* message;   // in the refusal
  };
  const Case cases[] = {
      {"cover first", std::nullopt, {cover, list}, "Liste", ""},
      {"chosen by name", "Liste", {list, list}, "Liste", ""},
      {"chosen by number", "2", {list, list}, "Liste", ""},
      {"no list anywhere", std::nullopt, {cover, cover}, "", "“Kapak”, “Liste”"},
      {"no such sheet", "Yok", {cover, list}, "", "(sayfalar: “Kapak”, “Liste”)"},
      {"chosen sheet holds none", "Kapak", {cover, list}, "", "“Kapak” sayfası: "},
  };
  for (const Case& c : cases) {
    VectorReader reader(c.sheets, {"Kapak", "Liste"});
    CapturingWriter writer;
    ListOptions options{2025, std::nullopt, c.sheet};
    const auto outcome = ProcessList(reader, writer, TwoBands(), options);
    if (*c.read) {
      ASSERT_TRUE(std::holds_alternative<ListSummary>(outcome)) << c.name << ": " << std::get<ListFailure>(outcome).message;
      EXPECT_EQ(std::get<ListSummary>(outcome).sheet, c.read) << c.name;
      EXPECT_EQ(std::get<ListSummary>(outcome).rows, 1u) << c.name;
    } else {
      ASSERT_TRUE(std::holds_alternative<ListFailure>(outcome)) << c.name;
      EXPECT_NE(std::get<ListFailure>(outcome).message.find(c.message), std::string::npos)
          << c.name << ": " << std::get<ListFailure>(outcome).message;
    }
  }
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
