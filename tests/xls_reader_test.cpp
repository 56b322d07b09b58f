// SPDX-License-Identifier: GPL-3.0-or-later
// The .xls reader: workbooks written by xlwt and by hand (BIFF8 and BIFF5), cells of
// every kind, both date systems, the limits, and hostile files that must end in the
// right error.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "formats/xls.h"
#include "tests/iso_date.h"
#include "tests/xls_build.h"
#include "tests/reader_test_support.h"

namespace yas::formats {
namespace {

using namespace std::chrono;
using namespace yas::xls_build;
using Kind = FormatError::Kind;

using testing_readers::Read;
using testing_readers::ReadAll;

std::string Fixture(const std::string& name) { return std::string(YAS_TEST_DATA) + "/" + name; }

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Read ReadFixture(const std::string& name, XlsLimits limits = {}) {
  return ReadAll(*OpenXlsReader(Fixture(name), limits));
}

Read ReadBytes(std::string bytes, XlsLimits limits = {}) {
  return ReadAll(*OpenXlsReaderFromBytes(std::move(bytes), limits));
}

std::string KindName(const std::optional<FormatError>& error) {
  if (!error) return "none";
  switch (error->kind) {
    case Kind::Io:
      return "Io";
    case Kind::NotAList:
      return "NotAList";
    case Kind::Malformed:
      return "Malformed";
    case Kind::TooLarge:
      return "TooLarge";
  }
  return "?";
}

std::string Message(const std::optional<FormatError>& error) { return error ? error->message : ""; }

Cell Text(std::string text) {
  Cell cell;
  cell.text = std::move(text);
  return cell;
}

Cell Number(double value, std::string text) {
  Cell cell = Text(std::move(text));
  cell.number = value;
  return cell;
}

Cell Date(year_month_day day, std::string text) {
  Cell cell = Text(std::move(text));
  cell.date = sys_days{day};
  return cell;
}

Cell DateTime(year_month_day day, std::chrono::seconds time, std::string text) {
  Cell cell = Date(day, std::move(text));
  cell.time = time;
  return cell;
}

const Cell kEmpty;

// ---- Workbooks from xlwt

// A row with each cell at its column (0 is A), the columns between them empty.
Row Placed(std::initializer_list<std::pair<std::size_t, Cell>> cells) {
  Row row;
  for (const auto& [column, cell] : cells) {
    row.resize(column + 1);
    row[column] = cell;
  }
  return row;
}

// The e-Okul report of make_xls_fixtures.py, every cell of it: merged ranges leave their
// other cells empty, birth dates are date cells or text as the report wrote them (one
// with a no-break space after it), the 11-digit T.C. numbers come out whole.
std::vector<Row> EokulRows() {
  const auto title = [](const std::string& section) {
    return Row{
        Text("T.C.\nANKARA VALİLİĞİ\nÇankaya İlçe Millî Eğitim Müdürlüğü\nAtatürk İlkokulu Müdürlüğü\n"
             "İLKOKUL - 1. Sınıf / " +
             section + " Şubesi (Sabahçı) Sınıf Listesi")};
  };
  const auto teachers = [](const std::string& teacher) {
    return Placed({{0, Text("Sınıf Öğretmeni: " + teacher)}, {7, Text("Sınıf Müdür Yrd: Mehmet Demir")}});
  };
  const Row header = Placed({{0, Text("S.No")},
                             {1, Text("Öğrenci No")},
                             {3, Text("Adı")},
                             {7, Text("Soyadı")},
                             {11, Text("Cinsiyeti")},
                             {13, Text("Doğum Tarihi")},
                             {14, Text("T.C. Kimlik No")}});
  // S.No, Öğrenci No, Adı, Soyadı, Cinsiyeti, Doğum Tarihi, T.C. Kimlik No
  const auto child = [](int number, int schoolNumber, const char* name, const char* surname, const char* sex, Cell born,
                        double tc, const char* tcText) {
    return Placed({{0, Number(number, std::to_string(number))},
                   {1, Number(schoolNumber, std::to_string(schoolNumber))},
                   {3, Text(name)},
                   {7, Text(surname)},
                   {11, Text(sex)},
                   {13, std::move(born)},
                   {14, Number(tc, tcText)}});
  };
  return {
      title("I"),
      teachers("Ayşe Kaya"),
      header,
      child(1, 1201, "Zeynep", "Çelik", "Kız", Date(2019y / February / 14, "14.02.2019"), 10000000146, "10000000146"),
      child(2, 1202, "Mustafa Emir", "Öztürk", "Erkek", Text("15.03.2019"), 21345678938, "21345678938"),
      child(3, 1203, "Ayşe Nur", "Yıldız", "Kız", Date(2018y / September / 30, "30.09.2018"), 32456789048,
            "32456789048"),
      child(4, 1204, "İbrahim", "Şahin", "Erkek", Text("07.11.2018\u00a0"), 43567890158, "43567890158"),
      child(5, 1205, "Gülşen", "Doğan", "Kız", Date(2019y / January / 1, "01.01.2019"), 54678901268, "54678901268"),
      {Text("Kız Öğrenci Sayısı : 3")},
      {Text("Erkek Öğrenci Sayısı : 2")},
      {Text("Toplam Öğrenci Sayısı : 5")},
      {},
      title("İ"),
      teachers("Fatma Arslan"),
      header,
      child(1, 1301, "Ömer Faruk", "Aydın", "Erkek", Date(2019y / June / 22, "22.06.2019"), 65789012378, "65789012378"),
      child(2, 1302, "Irmak", "Güneş", "Kız", Text("31.12.2018"), 76890123488, "76890123488"),
      child(3, 1303, "Çağan", "Işık", "Erkek", Date(2018y / August / 5, "05.08.2018"), 87901234598, "87901234598"),
      child(4, 1304, "Şevval", "Kılıç", "Kız", Text("09.04.2019"), 98012345608, "98012345608"),
      {Text("Kız Öğrenci Sayısı : 2")},
      {Text("Erkek Öğrenci Sayısı : 2")},
      {Text("Toplam Öğrenci Sayısı : 4")},
      {},
      {Number(45810.60763888889, "45810.60763888889")},
      {Text("OOG01001R070")},
  };
}

TEST(XlsReader, EokulReportCellByCell) {
  const auto reader = OpenXlsReader(Fixture("eokul_sube_listesi.XLS"));
  EXPECT_EQ(reader->Sheets(), std::vector<std::string>{"Şube Listesi"});
  const Read read = ReadAll(*reader);
  ASSERT_EQ(read.error, std::nullopt) << Message(read.error);
  const std::vector<Row> expected = EokulRows();
  ASSERT_EQ(read.rows.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(read.rows[i], expected[i]) << "row " << i + 1;
}

// The same bytes under an .xlsx name, and from standard input: the content decides.
TEST(XlsReader, RenamedFileAndBytesReadTheSame) {
  const std::vector<Row> expected = EokulRows();
  const Read renamed = ReadFixture("eokul_sube_listesi_renamed.xlsx");
  EXPECT_EQ(renamed.error, std::nullopt) << Message(renamed.error);
  EXPECT_EQ(renamed.rows, expected);
  const Read bytes = ReadBytes(FileBytes(Fixture("eokul_sube_listesi.XLS")));
  EXPECT_EQ(bytes.error, std::nullopt) << Message(bytes.error);
  EXPECT_EQ(bytes.rows, expected);
}

// A cover sheet before the list: both are named in order, either is read from its first
// row whenever it is chosen, and a sheet that is not there is an error that the next
// good choice clears. The list's registration times are date-times.
TEST(XlsReader, ChoosesASheet) {
  const auto reader = OpenXlsReader(Fixture("kapak_sayfali.xls"));
  ASSERT_EQ(reader->error(), std::nullopt) << Message(reader->error());
  EXPECT_EQ(reader->Sheets(), (std::vector<std::string>{"Kapak", "Liste"}));
  const std::vector<Row> cover{{Text("Atatürk İlkokulu\n2025-2026 Eğitim Öğretim Yılı\n1. Sınıf Kayıt Listesi")}};
  const std::vector<Row> list{
      {Text("Sıra No"), Text("T.C. Kimlik No"), Text("Adı Soyadı"), Text("Cinsiyeti"), Text("Doğum Tarihi"),
       Text("Kayıt Tarihi")},
      {Number(1, "1"), Number(10000000146, "10000000146"), Text("Elif Su Karaca"), Text("Kız"),
       Date(2019y / May / 3, "03.05.2019"), DateTime(2025y / June / 2, 9h + 30min, "02.06.2025 09:30")},
      {Number(2, "2"), Number(21345678938, "21345678938"), Text("Yiğit Ali Koç"), Text("Erkek"),
       Date(2018y / October / 17, "17.10.2018"), DateTime(2025y / June / 2, 10h + 15min, "02.06.2025 10:15")},
      {Number(3, "3"), Number(32456789048, "32456789048"), Text("Hüma Çınar"), Text("Kız"), Text("28.02.2019"),
       DateTime(2025y / June / 3, 14h + 5min, "03.06.2025 14:05")},
  };
  Read read = ReadAll(*reader);
  EXPECT_EQ(read.rows, cover);
  ASSERT_TRUE(reader->SelectSheet(1));
  Row row;
  ASSERT_TRUE(reader->Next(row));
  EXPECT_EQ(row, list[0]);
  ASSERT_TRUE(reader->SelectSheet(1));  // again, halfway through
  read = ReadAll(*reader);
  EXPECT_EQ(read.error, std::nullopt);
  EXPECT_EQ(read.rows, list);

  EXPECT_FALSE(reader->SelectSheet(2));
  EXPECT_EQ(KindName(reader->error()), "Malformed");
  EXPECT_EQ(Message(reader->error()), "Çalışma kitabında 3. sayfa yok (2 sayfa var).");
  EXPECT_FALSE(reader->Next(row));
  ASSERT_TRUE(reader->SelectSheet(0));
  read = ReadAll(*reader);
  EXPECT_EQ(read.error, std::nullopt);
  EXPECT_EQ(read.rows, cover);
}

// xlwt's cells of each kind (the rows of make_xls_fixtures.py's cell_kinds). Times are
// numbers. The 1900 system's serials 0 and 60 are Excel's 00.01.1900 and 29 February
// 1900, text alone; 73110 is 01.03.2100 (freexl alone counts 2100 a leap year); -1 stays
// a number. A date format drops the time of day; a date-time one keeps it, and a
// fraction that rounds up to a whole day is the next midnight.
TEST(XlsReader, CellKindsFromXlwt) {
  const Read read = ReadFixture("hucre_turleri.xls");
  ASSERT_EQ(read.error, std::nullopt) << Message(read.error);
  const std::vector<Row> expected{
      {Text("TRUE"), Text("FALSE"), Text("#N/A"), Text("#DIV/0!")},
      {Number(0.5, "0.5"), Number(1.75, "1.75"), Number(0.25, "0.25")},
      {Date(1900y / February / 28, "28.02.1900"), Text("29.02.1900"), Date(1900y / March / 1, "01.03.1900"),
       Date(2100y / February / 28, "28.02.2100"), Date(2100y / March / 1, "01.03.2100"), Text("00.01.1900"), Number(-1, "-1"),
       Date(2019y / March / 15, "15.03.2019")},
      {Number(12345678901, "12345678901"), Number(0.1, "0.1"), Number(-2.5, "-2.5"), Number(1e-07, "1e-07"),
       Number(2958465.5, "2958465.5")},
      {Text("  iki boşluk  "), Text("satır 1\nsatır 2"), kEmpty, Text("Iıİi")},
      {DateTime(2019y / March / 15, 12h, "15.03.2019 12:00"), Date(2019y / March / 16, "16.03.2019")},
  };
  EXPECT_EQ(read.rows, expected);
}

// The 1904 system, which xlwt writes on request: serial 0 is 01.01.1904 (freexl alone
// counts it 02.01.1904), serial 1 02.01.1904.
TEST(XlsReader, Dates1904) {
  const Read read = ReadFixture("tarih_1904.xls");
  ASSERT_EQ(read.error, std::nullopt) << Message(read.error);
  const std::vector<Row> expected{{Date(2019y / March / 15, "15.03.2019"),
                                   DateTime(2025y / June / 2, 9h + 30min, "02.06.2025 09:30"),
                                   Date(1904y / January / 2, "02.01.1904"), Date(1904y / January / 1, "01.01.1904")}};
  EXPECT_EQ(read.rows, expected);
}

// 1500 shared strings over several CONTINUE records, and a 6000-character text cut
// across two of them: xlwt cuts as the format allows, freexl alone would refuse it.
TEST(XlsReader, SharedStringsOverManyRecords) {
  const Read read = ReadFixture("paylasilan_metinler.xls");
  ASSERT_EQ(read.error, std::nullopt) << Message(read.error);
  ASSERT_EQ(read.rows.size(), 1500u);
  std::string repeated;
  for (int i = 0; i < 1000; ++i) repeated += "Çağrı ";
  EXPECT_EQ(read.rows[0], (Row{Text("Öğrenci 0001"), Text(repeated)}));
  EXPECT_EQ(read.rows[749], Row{Text("Öğrenci 0750")});
  EXPECT_EQ(read.rows[1499], Row{Text("Öğrenci 1500")});
}

// ---- BIFF5 and protected workbooks, written by hand

// Excel 95's format: a "Book" stream, text and the sheet's name in Windows-1254, a rich
// text cell, dates by built-in 14 and by "dd.mm.yyyy". "0.00" stays a number, although
// freexl by itself reads that BIFF5 format as a date.
TEST(XlsReader, Biff5InItsCodePage) {
  const auto reader = OpenXlsReader(Fixture("biff5_1254.xls"));
  EXPECT_EQ(reader->Sheets(), std::vector<std::string>{"Öğrenci Listesi"});
  const Read read = ReadAll(*reader);
  ASSERT_EQ(read.error, std::nullopt) << Message(read.error);
  const std::vector<Row> expected{
      {Text("Adı Soyadı"), Text("Doğum Tarihi"), Text("Tutar")},
      {Text("Çağrı Öztürk"), Date(2019y / March / 15, "15.03.2019"), Number(1.5, "1.5")},
      {Text("Işıl Güneş"), Date(2019y / January / 1, "01.01.2019"), Number(2.25, "2.25")},
  };
  EXPECT_EQ(read.rows, expected);
}

TEST(XlsReader, PasswordProtectedIsRefused) {
  const auto reader = OpenXlsReader(Fixture("parolali.xls"));
  EXPECT_TRUE(reader->Sheets().empty());
  const Read read = ReadAll(*reader);
  EXPECT_TRUE(read.rows.empty());
  EXPECT_EQ(KindName(read.error), "Malformed");
  EXPECT_EQ(Message(read.error),
            "Excel 97–2003 çalışma kitabı parolayla korunuyor; Excel'de parolayı kaldırıp yeniden kaydedin.");
}

// ---- Hand-made BIFF8

std::string Xf(std::uint32_t format) { return Record(0x00E0, U16(0) + U16(format)); }

// A FORMULA record with its stored result: a number, or for text, a boolean, an error
// or an empty text a type byte and 0xFFFF in the top two bytes.
std::string Formula(std::uint32_t row, std::uint32_t column, std::uint32_t xf, const std::string& result) {
  return Record(0x0006, At(row, column, xf) + result + U16(0) + U32(0) + U16(0));
}
std::string Special(int type, int value = 0) {
  return std::string{static_cast<char>(type), '\0', static_cast<char>(value), '\0', '\0', '\0', '\xFF', '\xFF'};
}
std::string Rk(std::uint32_t row, std::uint32_t column, std::uint32_t rk) {
  return Record(0x027E, At(row, column) + U32(rk));
}

// Cell records of every kind: formula results (a number in a date format, a text in
// the STRING record after it, a boolean, an error, an empty text), BOOLERR, the three
// kinds of RK, MULRK, LABEL with one and with two bytes a character, RSTRING, LABELSST,
// numbers that are not finite or are -0, a time, a text formula whose STRING never
// comes, which is a formula that cannot be read, and two records for one cell each,
// of which the first counts.
TEST(XlsReader, CellRecordsOfEveryKind) {
  const std::string globals = Xf(0) + Xf(14) + Xf(20) + Record(0x00FC, U32(2) + U32(2) + Wide(u"Adı") + Wide(u"Çağrı"));
  const std::string cells =
      Formula(0, 0, 1, F64(43539)) + Formula(0, 1, 0, Special(0)) + Record(0x0207, Wide(u"Çağrı Öztürk")) +
      Formula(0, 2, 0, Special(1, 1)) + Formula(0, 3, 0, Special(2, 0x07)) + Formula(0, 4, 0, Special(3)) +
      NumberRecord(0, 5, 1) + Record(0x0205, At(1, 0) + '\0' + '\0') + Record(0x0205, At(1, 1) + '\x17' + '\x01') +
      Rk(1, 2, 1201u << 2 | 2) + Rk(1, 3, 1234u << 2 | 3) + Rk(1, 4, 0x3FE00000) +
      Record(0x00BD, U16(1) + U16(5) + U16(0) + U32(7u << 2 | 2) + U16(1) + U32(43466u << 2 | 2) + U16(6)) +
      LabelRecord(2, 0,
                  "M\xFC"
                  "d\xFC"
                  "r") +
      Record(0x0204, At(2, 1) + Wide(u"Şükrü")) + Record(0x00D6, At(2, 2) + Wide(u"Ayşe") + U16(1) + U32(0)) +
      Record(0x00FD, At(2, 3) + U32(1)) + Record(0x00FD, At(2, 4) + U32(0)) +
      NumberRecord(2, 5, std::numeric_limits<double>::quiet_NaN()) +
      NumberRecord(2, 6, -std::numeric_limits<double>::infinity()) + NumberRecord(2, 7, -0.0) +
      NumberRecord(2, 8, 0.75, 2) + Formula(3, 0, 0, Special(0)) + NumberRecord(3, 1, 2) + NumberRecord(4, 0, 1) +
      LabelRecord(4, 0, "iki") + LabelRecord(4, 1, "bir") + NumberRecord(4, 1, 2);
  const Read read = ReadBytes(Workbook({{"Sayfa1", cells}}, globals));
  ASSERT_EQ(read.error, std::nullopt) << Message(read.error);
  Cell unread;
  unread.uncachedFormula = true;
  const std::vector<Row> expected{
      {Date(2019y / March / 15, "15.03.2019"), Text("Çağrı Öztürk"), Text("TRUE"), Text("#DIV/0!"), kEmpty,
       Number(1, "1")},
      {Text("FALSE"), Text("#REF!"), Number(1201, "1201"), Number(12.34, "12.34"), Number(0.5, "0.5"), Number(7, "7"),
       Date(2019y / January / 1, "01.01.2019")},
      {Text("Müdür"), Text("Şükrü"), Text("Ayşe"), Text("Çağrı"), Text("Adı"), Text("#NUM!"), Text("#NUM!"),
       Number(0, "0"), Number(0.75, "0.75")},
      {unread, Number(2, "2")},
      {Number(1, "1"), Text("bir")},
  };
  EXPECT_EQ(read.rows, expected);
}

// Shared strings as Excel may cut them: a string's characters go on after a record
// boundary with a flags byte of their own (here from one byte a character to two), and
// formatting runs and extension data run over into the next record, to be skipped.
TEST(XlsReader, SharedStringsCutAcrossRecords) {
  std::string demir;  // the rest of "Mehmet Demir", two bytes a character
  for (const char16_t c : std::u16string_view(u"et Demir")) demir += U16(c);
  const std::string sst =
      Record(0x00FC, U32(3) + U32(3) + U16(5) + '\x09' + U16(2) + Wide(u"Çağrı").substr(3) + "\x01\x02\x03") +
      Record(0x003C, std::string("\x04\x05\x06\x07\x08", 5) + U16(12) + '\0' + "Mehm") +
      Record(0x003C, '\x01' + demir + U16(3) + '\x04' + U32(6) + "abc" + "xy") + Record(0x003C, "zzzz");
  const std::string cells =
      Record(0x00FD, At(0, 0) + U32(0)) + Record(0x00FD, At(0, 1) + U32(1)) + Record(0x00FD, At(0, 2) + U32(2));
  const Read read = ReadBytes(Workbook({{"Sayfa1", cells}}, sst));
  ASSERT_EQ(read.error, std::nullopt) << Message(read.error);
  EXPECT_EQ(read.rows, (std::vector<Row>{{Text("Çağrı"), Text("Mehmet Demir"), Text("abc")}}));
}

// Rows come in order from the first: empty rows before a used one are kept, those after
// the last are not, and neither are empty cells at a row's end, whatever DIMENSIONS
// says. A sheet with no cells reads as no rows and no error.
TEST(XlsReader, EmptyRowsAndCells) {
  const auto dimensions = [](std::uint32_t rows, std::uint32_t columns) {
    return Record(0x0200, U32(0) + U32(rows) + U16(0) + U16(columns) + U16(0));
  };
  const std::string cells =
      LabelRecord(1, 0, "A2") + NumberRecord(3, 2, 4) + Record(0x0201, At(3, 4)) + Record(0x0201, At(6, 1));
  const std::vector<Row> expected{{}, {Text("A2")}, {}, {kEmpty, kEmpty, Number(4, "4")}};
  for (const auto& [declared, name] : {std::pair{dimensions(10, 8), "larger"}, std::pair{dimensions(1, 1), "smaller"},
                                       std::pair{std::string(), "none"}}) {
    const Read read = ReadBytes(Workbook({{"Sayfa1", declared + cells}}));
    EXPECT_EQ(read.error, std::nullopt) << name << ": " << Message(read.error);
    EXPECT_EQ(read.rows, expected) << name;
  }
  const Read empty = ReadBytes(Workbook({{"Boş", ""}}));
  EXPECT_EQ(empty.error, std::nullopt);
  EXPECT_TRUE(empty.rows.empty());
}

// The workbook's worksheets alone are its sheets: a chart sheet is left out, a sheet
// with no name is called after its place, one whose records are missing is empty. A
// workbook of charts alone has no sheet to read.
TEST(XlsReader, WhichSheetsAreListed) {
  const std::string lost = Record(0x0085, U32(0x7FFFFFFF) + '\0' + '\0' + '\4' + '\0' + "Kayp");
  const auto reader = OpenXlsReaderFromBytes(
      Workbook({{"Grafik", "", 2}, {"", LabelRecord(0, 0, "bir")}, {"Son", LabelRecord(0, 0, "iki")}}, lost));
  ASSERT_EQ(reader->error(), std::nullopt) << Message(reader->error());
  EXPECT_EQ(reader->Sheets(), (std::vector<std::string>{"Kayp", "Sayfa2", "Son"}));
  EXPECT_TRUE(ReadAll(*reader).rows.empty());
  ASSERT_TRUE(reader->SelectSheet(1));
  EXPECT_EQ(ReadAll(*reader).rows, std::vector<Row>{{Text("bir")}});
  ASSERT_TRUE(reader->SelectSheet(2));
  EXPECT_EQ(ReadAll(*reader).rows, std::vector<Row>{{Text("iki")}});

  const auto charts = OpenXlsReaderFromBytes(Workbook({{"Grafik", "", 2}}));
  EXPECT_TRUE(charts->Sheets().empty());
  EXPECT_EQ(KindName(charts->error()), "Malformed");
  EXPECT_EQ(Message(charts->error()), "Çalışma kitabında hiç çalışma sayfası yok.");
  EXPECT_FALSE(charts->SelectSheet(0));
}

// A stream in the mini stream (under 4096 bytes, as small files are stored), and under
// BIFF5's name "Book", reads as it does in sectors of its own.
TEST(XlsReader, StreamInTheMiniStream) {
  const std::string stream = Stream({{"Sayfa1", LabelRecord(0, 0,
                                                            "k\xFC\xE7\xFC"
                                                            "k") +
                                                    NumberRecord(0, 1, 3)}});
  ASSERT_LT(stream.size(), 4096u);
  const std::vector<Row> expected{{Text("küçük"), Number(3, "3")}};
  for (const bool mini : {false, true}) {
    for (const char* name : {"Workbook", "Book"}) {
      const Read read = ReadBytes(Compound(stream, name, mini));
      EXPECT_EQ(read.error, std::nullopt) << name << (mini ? " in the mini stream: " : ": ") << Message(read.error);
      EXPECT_EQ(read.rows, expected) << name << (mini ? " in the mini stream" : "");
    }
  }
}

// ---- Errors

// Whole files that are not workbooks, or broken ones: each ends in its own kind of
// error with no rows, and names no file.
TEST(XlsReader, HostileFilesEndInTheRightError) {
  const std::string eokul = FileBytes(Fixture("eokul_sube_listesi.XLS"));
  std::mt19937 random(20250602);
  std::string noise(std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
  while (noise.size() < 8192) noise += static_cast<char>(random() & 0xFF);
  const std::string container = "Excel 97–2003 çalışma kitabı bozuk: dosya yapısı (OLE2) tutarsız ya da dosya yarım.";
  const std::string notXls = "Dosya bir Excel 97–2003 (.xls) çalışma kitabı değil.";
  const std::string excel4 =
      "Bu Excel sürümünün (Excel 2.x–4.x) dosyaları okunamıyor; dosyayı Excel 97–2003 ya da .xlsx olarak yeniden "
      "kaydedin.";
  struct Case {
    const char* name;
    std::string bytes;
    const char* kind;
    std::string message;
  };
  const std::vector<Case> cases{
      {"empty", "", "NotAList", "Dosya boş."},
      {"CSV text", "Adı;Soyadı\nAyşe;Kaya\n", "NotAList", notXls},
      {"an .xlsx (zip)", std::string("PK\x03\x04", 4) + std::string(100, '\0'), "NotAList", notXls},
      {"a Word document", Compound(std::string(5000, 'w'), "WordDocument"), "NotAList", notXls},
      {"the first half", eokul.substr(0, eokul.size() / 2), "Malformed", container},
      {"the first 600 bytes", eokul.substr(0, 600), "Malformed", container},
      {"noise after the magic", noise, "Malformed", container},
      {"only the header", eokul.substr(0, 512), "Malformed", container},
      {"an empty stream", Compound(""), "Malformed", "Excel 97–2003 çalışma kitabı bozuk: çalışma kitabı akışı boş."},
      {"an Excel 4 worksheet", Record(0x0409, U16(0) + U16(0x0010)) + NumberRecord(0, 0, 1) + Record(0x000A),
       "Malformed", excel4},
  };
  for (const Case& c : cases) {
    const Read read = ReadBytes(c.bytes);
    EXPECT_TRUE(read.rows.empty()) << c.name;
    EXPECT_EQ(KindName(read.error), c.kind) << c.name;
    EXPECT_EQ(Message(read.error), c.message) << c.name;
  }
  const Read missing = ReadFixture("yok.xls");
  EXPECT_EQ(KindName(missing.error), "Io");
  EXPECT_EQ(Message(missing.error), "Dosya açılamadı.");
  const Read folder = ReadAll(*OpenXlsReader(YAS_TEST_DATA));
  EXPECT_EQ(KindName(folder.error), "Io");
}

// Broken workbook streams: each ends in Malformed, naming the place where it can.
TEST(XlsReader, MalformedStreams) {
  const std::string prefix = "Excel 97–2003 çalışma kitabı bozuk: ";
  const auto sheet = [](const std::string& records) { return Stream({{"Sayfa1", records}}); };
  struct Case {
    const char* name;
    std::string stream;
    std::string message;
  };
  const std::vector<Case> cases{
      {"a short NUMBER", sheet(Record(0x0203, At(0, 0))), prefix + "bir hücre kaydı kısa."},
      {"a MULRK whose last column disagrees", sheet(Record(0x00BD, U16(0) + U16(0) + U16(0) + U32(6) + U16(5))),
       prefix + "bir hücre kaydı tutarsız."},
      {"a shared string that is not there", sheet(Record(0x00FD, At(2, 1) + U32(0))),
       prefix + "B3 hücresi olmayan bir paylaşılan metne başvuruyor."},
      {"column 257", sheet(NumberRecord(0, 256, 1)), prefix + "257. sütunda bir hücre var (en çok 256)."},
      {"a record past the end", sheet("") + U16(0x0203) + U16(100) + "abc", prefix + "son kaydı yarım kalmış."},
      {"a record over 8224 bytes", sheet(U16(0x0203) + U16(9000) + std::string(9000, '\0')),
       prefix + "bir kaydı çok uzun."},
      {"no BOF first", NumberRecord(0, 0, 1) + sheet(""), prefix + "çalışma kitabı akışı tanınmıyor."},
      {"globals without their end", Bof(0x0005) + Xf(0), prefix + "çalışma kitabının genel bölümü yarım kalmış."},
      {"a sheet inside the globals", Bof(0x0005) + Bof(0x0010),
       prefix + "çalışma kitabının genel bölümü bitmeden bir sayfa başlıyor."},
      {"a shared string's header cut", Stream({}, Record(0x00FC, U32(1) + U32(1) + "\x05")),
       prefix + "paylaşılan metin tablosu tutarsız."},
      {"two shared string tables", Stream({}, Record(0x00FC, U32(0) + U32(0)) + Record(0x00FC, U32(0) + U32(0))),
       prefix + "iki paylaşılan metin tablosu var."},
      {"a short sheet entry", Stream({}, Record(0x0085, U32(0))), prefix + "sayfa listesindeki bir kayıt kısa."},
      {"Excel 4", Record(0x0409, U16(0) + U16(0x0010)) + Record(0x000A),
       "Bu Excel sürümünün (Excel 2.x–4.x) dosyaları okunamıyor; dosyayı Excel 97–2003 ya da .xlsx olarak yeniden "
       "kaydedin."},
  };
  for (const Case& c : cases) {
    // In the mini stream a stream keeps its own length: sectors of its own pad it.
    const Read read = ReadBytes(Compound(c.stream, "Workbook", c.stream.size() < 4096));
    EXPECT_TRUE(read.rows.empty()) << c.name;
    EXPECT_EQ(KindName(read.error), "Malformed") << c.name;
    EXPECT_EQ(Message(read.error), c.message) << c.name;
  }
}

// Each limit: a workbook just within it reads, one just beyond ends in TooLarge.
TEST(XlsReader, Limits) {
  struct Case {
    const char* name;
    std::string bytes;
    void (*set)(XlsLimits&, std::size_t);
    std::size_t within;
    std::string message;  // just beyond
  };
  const std::string dates = Xf(0) + Xf(14);
  const std::vector<Case> cases{
      {"sheets", Workbook({{"a", ""}, {"b", ""}, {"c", "", 2}}), [](XlsLimits& l, std::size_t n) { l.maxSheets = n; },
       3, "Çalışma kitabında çok fazla sayfa var (en çok 2)."},
      {"cells", Workbook({{"a", NumberRecord(9, 9, 1)}, {"b", NumberRecord(0, 0, 1)}}),
       [](XlsLimits& l, std::size_t n) { l.maxCells = n; }, 101, "Çalışma kitabında çok fazla hücre var (en çok 100)."},
      {"cell text", Workbook({{"a", LabelRecord(0, 0, "x") + LabelRecord(2, 3, "0123456789")}}),
       [](XlsLimits& l, std::size_t n) { l.maxCellBytes = n; }, 10, "D3 hücresindeki metin çok uzun (en çok 9 bayt)."},
  };
  for (const Case& c : cases) {
    XlsLimits limits;
    c.set(limits, c.within);
    const Read within = ReadBytes(c.bytes, limits);
    EXPECT_EQ(within.error, std::nullopt) << c.name << ": " << Message(within.error);
    c.set(limits, c.within - 1);
    const auto reader = OpenXlsReaderFromBytes(c.bytes, limits);
    const Read beyond = ReadAll(*reader);
    EXPECT_EQ(KindName(beyond.error), "TooLarge") << c.name;
    EXPECT_EQ(Message(beyond.error), c.message) << c.name;
  }

  // The file's own size, from a path and from bytes, checked before anything is parsed.
  const std::string path = Fixture("eokul_sube_listesi.XLS");
  const std::size_t size = std::filesystem::file_size(path);
  for (const std::size_t limit : {size, size - 1}) {
    XlsLimits limits;
    limits.maxFileBytes = limit;
    const Read fromPath = ReadFixture("eokul_sube_listesi.XLS", limits);
    const Read fromBytes = ReadBytes(FileBytes(path), limits);
    for (const Read* read : {&fromPath, &fromBytes}) {
      if (limit == size) {
        EXPECT_EQ(read->error, std::nullopt) << Message(read->error);
        EXPECT_EQ(read->rows.size(), 25u);
      } else {
        EXPECT_TRUE(read->rows.empty());
        EXPECT_EQ(KindName(read->error), "TooLarge");
        EXPECT_EQ(Message(read->error), "Dosya çok büyük (en çok " + std::to_string(size - 1) + " bayt).");
      }
    }
  }
}

}  // namespace
}  // namespace yas::formats
