// SPDX-License-Identifier: GPL-3.0-or-later
// The .xlsx reader: workbooks written by openpyxl and by hand, dates in both date
// systems, the number formats that make a date, and hostile packages that must end in
// the right error.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "formats/xlsx.h"
#include "tests/iso_date.h"
#include "tests/xlsx_build.h"
#include "tests/reader_test_support.h"

namespace yas::formats {
namespace {

using namespace std::chrono;
using namespace yas::xlsx_build;
using Kind = FormatError::Kind;

using testing_readers::Read;
using testing_readers::ReadAll;

Read ReadFixture(const std::string& name, XlsxLimits limits = {}) {
  return ReadAll(*OpenXlsxReader(std::string(YAS_XLSX_FIXTURES) + "/" + name, limits));
}

Read ReadBytes(std::string bytes, XlsxLimits limits = {}) {
  return ReadAll(*OpenXlsxReaderFromBytes(std::move(bytes), limits));
}

Read ReadWorkbook(const Workbook& workbook, XlsxLimits limits = {}) {
  return ReadBytes(MakeWorkbook(workbook), limits);
}

std::string KindName(std::optional<FormatError> error) {
  if (!error) return "none";
  switch (error->kind) {
    case Kind::Io: return "Io";
    case Kind::NotAList: return "NotAList";
    case Kind::Malformed: return "Malformed";
    case Kind::TooLarge: return "TooLarge";
  }
  return "?";
}

Cell Text(std::string text) {
  Cell cell;
  cell.text = std::move(text);
  return cell;
}

Cell Number(double value, std::string text, std::string format = "") {
  Cell cell = Text(std::move(text));
  cell.number = value;
  cell.format = std::move(format);
  return cell;
}

Cell Date(year_month_day day, std::string text, std::string format = "", seconds time = seconds{0}) {
  Cell cell = Text(std::move(text));
  cell.date = sys_days{day};
  cell.time = time;
  cell.format = std::move(format);
  return cell;
}

Cell Uncached() {
  Cell cell;
  cell.uncachedFormula = true;
  return cell;
}

constexpr const char* kDayFormat = "dd.mm.yyyy";  // built-in 14 as Excel shows it in Turkish

// The class list make_xlsx_fixtures.py writes, once with the birth dates as date cells
// (dd.mm.yyyy) and once as text.
TEST(XlsxReader, ClassListsFromOpenpyxl) {
  struct Student { double number; const char* name; year_month_day born; const char* bornText; };
  const Student students[] = {
      {1, "Çağrı Öztürk", 2018y / March / 5, "05.03.2018"},
      {2, "Şükrü Işık", 2017y / December / 31, "31.12.2017"},
      {3, "İpek Güneş", 2018y / September / 30, "30.09.2018"},
      {4, "Ayşe Yılmaz", 2019y / January / 1, "01.01.2019"},
      {5, "Gülşen Doğan", 2016y / February / 29, "29.02.2016"},
  };
  for (const bool textDates : {false, true}) {
    const Read read = ReadFixture(textDates ? "class_list_text_dates.xlsx" : "class_list.xlsx");
    SCOPED_TRACE(textDates ? "text dates" : "date cells");
    ASSERT_EQ(read.error, std::nullopt) << read.error->message;
    std::vector<Row> expected = {{Text("Sıra No"), Text("Adı Soyadı"), Text("Doğum Tarihi")}};
    for (const Student& s : students) {
      expected.push_back({Number(s.number, std::to_string(static_cast<int>(s.number))), Text(s.name),
                          textDates ? Text(s.bornText) : Date(s.born, s.bornText, "dd.mm.yyyy")});
    }
    EXPECT_EQ(read.rows, expected);
  }
}

// Serials openpyxl computed on its own: the 1904 system, the days around the 29 February
// 1900 that Excel counts, the last day, a built-in date format, a time of day kept, and
// a time and a duration that stay numbers; each with its format's code (openpyxl stores
// "mm-dd-yy" and "[h]:mm:ss" as built-ins 14 and 46).
TEST(XlsxReader, DatesFromOpenpyxl) {
  const Read read1904 = ReadFixture("date1904.xlsx");
  ASSERT_EQ(read1904.error, std::nullopt) << read1904.error->message;
  ASSERT_EQ(read1904.rows.size(), 3u);
  EXPECT_EQ(read1904.rows[1][2], Date(2018y / March / 5, "05.03.2018", "dd.mm.yyyy"));
  EXPECT_EQ(read1904.rows[2][2], Date(2017y / December / 31, "31.12.2017", "dd.mm.yyyy"));

  const Read read = ReadFixture("date_edges.xlsx");
  ASSERT_EQ(read.error, std::nullopt) << read.error->message;
  const std::vector<Row> expected = {
      {Date(1900y / January / 1, "01.01.1900", "dd.mm.yyyy")},
      {Date(1900y / February / 28, "28.02.1900", "dd.mm.yyyy")},
      {Date(1900y / March / 1, "01.03.1900", "dd.mm.yyyy")},
      {Date(2000y / February / 29, "29.02.2000", kDayFormat)},
      {Date(9999y / December / 31, "31.12.9999", "d mmmm yyyy")},
      {Date(2018y / March / 5, "05.03.2018 14:30", "dd.mm.yyyy hh:mm", hours{14} + minutes{30})},
      {Number(0.5208333333333334, "0.5208333333333334", "hh:mm")},
      {Number(1.5, "1.5", "[h]:mm:ss")},
  };
  EXPECT_EQ(read.rows, expected);
}

// openpyxl's cells A1, C1, B3 and E5 with a styled empty D1: the gaps come out empty,
// the empty cell at the end of row 1 does not.
TEST(XlsxReader, GapsAreFilled) {
  const Read read = ReadFixture("gaps.xlsx");
  ASSERT_EQ(read.error, std::nullopt) << read.error->message;
  const std::vector<Row> expected = {
      {Text("Sıra No"), Cell{}, Text("Doğum Tarihi")},
      {},
      {Cell{}, Text("Zeynep Kılıç")},
      {},
      {Cell{}, Cell{}, Cell{}, Cell{}, Number(7, "7")},
  };
  EXPECT_EQ(read.rows, expected);
}

// A hand-made sheet: inline strings with rich and phonetic runs and escapes, a row and
// cells without references, a formula's text result, a boolean, an error, a number.
TEST(XlsxReader, InlineStringsAndCellTypes) {
  const Read read = ReadFixture("inline_strings.xlsx");
  ASSERT_EQ(read.error, std::nullopt) << read.error->message;
  const std::vector<Row> expected = {
      {Text("Adı Soyadı"), Text("Emre Çelik"), Text("satır\r\nsonu _x000D_")},
      {Text("Adı Soyadı!"), Text("TRUE"), Text("#DIV/0!"), Number(0.1, "0.1")},
  };
  EXPECT_EQ(read.rows, expected);
}

// Each hostile fixture ends in its own kind of error. The bomb declares 100 bytes and
// inflates to 8 MiB of blanks: libzip does not notice the lie, so with the default limits
// it reads as an empty sheet, and with a 1 MiB limit only the count of what comes out
// stops it.
TEST(XlsxReader, HostileFilesEndInTheRightError) {
  XlsxLimits oneMiB;
  oneMiB.maxPartBytes = 1u << 20;
  struct Case { const char* fixture; XlsxLimits limits; const char* kind; };
  const Case cases[] = {
      {"not_a_zip.xlsx", {}, "NotAList"},
      {"truncated.xlsx", {}, "Malformed"},
      {"huge_declared.xlsx", {}, "TooLarge"},
      {"bomb.xlsx", oneMiB, "TooLarge"},
      {"bomb.xlsx", {}, "none"},
      {"deep.xlsx", {}, "TooLarge"},
      {"doctype.xlsx", {}, "Malformed"},
      {"shared_index.xlsx", {}, "Malformed"},
      {"no_such_file.xlsx", {}, "Io"},
      {"", {}, "Io"},  // the folder itself
  };
  for (const Case& c : cases) {
    const Read read = ReadFixture(c.fixture, c.limits);
    EXPECT_EQ(KindName(read.error), c.kind) << c.fixture << ": " << (read.error ? read.error->message : "");
    EXPECT_TRUE(read.rows.empty()) << c.fixture;
  }
}

// Excel's 1900 system counts a 29 February 1900 (serial 60), so 59 is 28 February and
// 61 is 1 March; 0 is Excel's "00.01.1900". 43164 is 5 March 2018 in the 1900 system,
// 1462 days fewer in the 1904 one; 2958465 is 31 December 9999. A fraction is the time
// of day, rounded to the second: .6 is 14:24, .99 is 23:45:36, and a fraction that
// rounds up to a whole day is the next midnight.
TEST(XlsxReader, SerialDatesInBothSystems) {
  struct Case { const char* serial; bool date1904; Cell cell; };
  const char* day = kDayFormat;
  const Case cases[] = {
      {"1", false, Date(1900y / January / 1, "01.01.1900", day)},
      {"59", false, Date(1900y / February / 28, "28.02.1900", day)},
      {"59.99", false, Date(1900y / February / 28, "28.02.1900 23:45:36", day, seconds{85536})},
      {"60", false, Text("29.02.1900")},
      {"60.5", false, Text("29.02.1900")},
      {"61", false, Date(1900y / March / 1, "01.03.1900", day)},
      {"0", false, Text("00.01.1900")},
      {"0.75", false, Text("00.01.1900")},
      {"43164.6", false, Date(2018y / March / 5, "05.03.2018 14:24", day, hours{14} + minutes{24})},
      {"43164.000011574", false, Date(2018y / March / 5, "05.03.2018 00:00:01", day, seconds{1})},
      {"43164.999999", false, Date(2018y / March / 6, "06.03.2018", day)},
      {"2958465.9", false, Date(9999y / December / 31, "31.12.9999 21:36", day, hours{21} + minutes{36})},
      {"2958465.999999", false, Date(9999y / December / 31, "31.12.9999 23:59:59", day, seconds{86399})},
      {"2958466", false, Number(2958466, "2958466", day)},
      {"-1", false, Number(-1, "-1", day)},
      {"-0.5", false, Number(-0.5, "-0.5", day)},
      {"0", true, Date(1904y / January / 1, "01.01.1904", day)},
      {"41702", true, Date(2018y / March / 5, "05.03.2018", day)},
      {"2957003", true, Date(9999y / December / 31, "31.12.9999", day)},
      {"2957004", true, Number(2957004, "2957004", day)},
      {"-1", true, Number(-1, "-1", day)},
  };
  for (const Case& c : cases) {
    Workbook workbook;
    workbook.sheet = Sheet(std::string("<row><c s=\"1\"><v>") + c.serial + "</v></c></row>");
    workbook.styles = Styles({0, 14});
    workbook.date1904 = c.date1904;
    const Read read = ReadWorkbook(workbook);
    ASSERT_EQ(read.error, std::nullopt) << read.error->message;
    ASSERT_EQ(read.rows.size(), 1u);
    EXPECT_EQ(read.rows[0], Row{c.cell}) << c.serial << (c.date1904 ? " (1904)" : " (1900)");
  }
}

// Format codes from Excel's Turkish and English lists and its custom examples: a date
// needs d, m or y as a letter of the code, not inside quotes, after a backslash or in
// brackets, and an m after h or before s is minutes.
TEST(XlsxReader, WhichNumberFormatsShowDates) {
  struct Case { const char* code; bool date; };
  const Case custom[] = {
      {"dd.mm.yyyy", true},           {"d.m.yy", true},
      {"d mmmm yyyy dddd", true},     {"[$-41F]dd mmmm yyyy", true},
      {"mmm", true},                  {"mmmm\\ yyyy", true},
      {"DD.MM.YYYY", true},           {"dd.mm.yyyy hh:mm", true},
      {"yyyy-mm-dd;@", true},         {"m/d/yyyy h:mm AM/PM", true},
      {"mm hh", true},                {"[Red]dd.mm.yyyy", true},
      {"h:mm", false},                {"hh:mm:ss", false},
      {"mm:ss", false},               {"[h]:mm", false},
      {"[h]:mm:ss", false},           {"[mm]:ss", false},
      {"[ss]", false},                {"h:mm AM/PM", false},
      {"h AM/PM", false},             {"h:mm:ss AM/PM", false},
      {"[$-409]h:mm:ss A/P", false},  {"0.00", false},
      {"#,##0 \"TL\"", false},        {"0 \"gün\"", false},
      {"\"d\"0", false},              {"0\\d", false},
      {"[Red]0;[Blue]-0", false},     {"General", false},
      {"0.00E+00", false},            {"@", false},
      {"_-* #,##0 _d_-", false},      {"[$-41F]0", false},
  };
  // Built-in formats: 14-17 and 22 show dates, 18-21 and 45-47 times.
  const std::pair<unsigned, bool> builtIn[] = {{0, false},  {1, false},  {13, false}, {14, true},
                                               {15, true},  {16, true},  {17, true},  {18, false},
                                               {21, false}, {22, true},  {45, false}, {46, false},
                                               {47, false}, {49, false}};
  const auto shownAsDate = [](const std::string& styles) {
    Workbook workbook;
    workbook.sheet = Sheet("<row><c s=\"1\"><v>43164</v></c></row>");
    workbook.styles = styles;
    const Read read = ReadWorkbook(workbook);
    EXPECT_EQ(read.error, std::nullopt);
    return read.rows.size() == 1 && read.rows[0].size() == 1 && read.rows[0][0].date.has_value();
  };
  for (const Case& c : custom) {
    EXPECT_EQ(shownAsDate(Styles({0, 164}, {c.code})), c.date) << c.code;
  }
  for (const auto& [id, date] : builtIn) EXPECT_EQ(shownAsDate(Styles({0, id})), date) << "built-in " << id;
  // A workbook's own format of a built-in number takes its place.
  std::string redefined = Styles({0, 14});
  redefined.replace(redefined.find("<numFmts>"), 9, "<numFmts><numFmt numFmtId=\"14\" formatCode=\"0.00\"/>");
  EXPECT_FALSE(shownAsDate(redefined));
}

// One cell of each kind as it stands in <row>, and what it comes out as.
TEST(XlsxReader, CellValues) {
  struct Case { const char* xml; Row row; };
  const Case cases[] = {
      {"<c><v>42</v></c>", {Number(42, "42")}},
      {"<c t=\"n\"><v> 1e3 </v></c>", {Number(1000, "1000")}},
      {"<c><v>-0</v></c>", {Number(0, "0")}},
      {"<c><v>0.30000000000000004</v></c>", {Number(0.30000000000000004, "0.30000000000000004")}},
      {"<c><v>1E21</v></c>", {Number(1e21, "1e+21")}},
      {"<c><v>10000000146</v></c>", {Number(10000000146, "10000000146")}},  // an identity number
      // Whole numbers in full: the shortest form of these would be "2e+06" and "5e+10".
      {"<c><v>2000000</v></c>", {Number(2000000, "2000000")}},
      {"<c><v>-50000000000</v></c>", {Number(-50000000000, "-50000000000")}},
      {"<c><v>0.0000001</v></c>", {Number(1e-7, "1e-07")}},
      {"<c><v>+2.5</v></c>", {Number(2.5, "2.5")}},
      {"<c s=\"0\"><f>1+1</f><v>2</v></c>", {Number(2, "2")}},
      {"<c s=\"7\"><v>3</v></c>", {Number(3, "3")}},  // an undefined style is General
      {"<c t=\"b\"><v>0</v></c><c t=\"b\"><v>1</v></c>", {Text("FALSE"), Text("TRUE")}},
      {"<c t=\"e\"><v>#N/A</v></c>", {Text("#N/A")}},
      {"<c t=\"str\"><v>a_x0009_b</v></c>", {Text("a\tb")}},
      {"<c t=\"d\"><v>2018-03-05T00:00:00</v></c>", {Date(2018y / March / 5, "05.03.2018")}},
      {"<c t=\"d\"><v>2016-02-29</v></c>", {Date(2016y / February / 29, "29.02.2016")}},
      {"<c t=\"d\"><v>2025-06-02T09:30:00</v></c>",
       {Date(2025y / June / 2, "02.06.2025 09:30", "", hours{9} + minutes{30})}},
      {"<c t=\"d\"><v>2025-06-02T23:59:59.5Z</v></c>", {Date(2025y / June / 3, "03.06.2025")}},
      // Formulas whose result was never stored, and one whose stored result is "".
      {"<c><f>1+1</f></c><c t=\"inlineStr\"><is><t>a</t></is></c>", {Uncached(), Text("a")}},
      {"<c><f>1+1</f><v></v></c>", {Uncached()}},
      {"<c t=\"b\"><f>TRUE()</f><v/></c>", {Uncached()}},
      {"<c t=\"str\"><f>A2</f></c>", {Uncached()}},
      {"<c r=\"B1\" t=\"str\"><f>\"\"</f><v></v></c>", {}},
      {"<c t=\"inlineStr\"><is><t>_xD83D__xDE00_ _xD83D_ _x0041_ _x00e7_ _x12_</t></is></c>",
       {Text("\xF0\x9F\x98\x80 \xEF\xBF\xBD A ç _x12_")}},
      {"<c t=\"inlineStr\"><is><t xml:space=\"preserve\"> Ali </t></is></c>", {Text(" Ali ")}},
      {"<c r=\"B1\"/><c r=\"C1\" t=\"s\"/><c r=\"D1\" t=\"inlineStr\"/>", {}},
      {"<c r=\"B1\"><v>1</v></c><c r=\"D1\" t=\"s\"><v>1</v></c>",
       {Cell{}, Number(1, "1"), Cell{}, Text("Ali Veli")}},
  };
  for (const Case& c : cases) {
    Workbook workbook;
    workbook.sheet = Sheet(std::string("<row>") + c.xml + "</row>");
    workbook.sharedStrings =
        SharedStrings("<si><t>x</t></si><si><r><t>Ali </t></r><rPh><t>ア</t></rPh><r><t>Veli</t></r></si>");
    workbook.styles = Styles({0});
    const Read read = ReadWorkbook(workbook);
    ASSERT_EQ(read.error, std::nullopt) << c.xml << ": " << read.error->message;
    ASSERT_EQ(read.rows.size(), 1u) << c.xml;
    EXPECT_EQ(read.rows[0], c.row) << c.xml;
  }
}

// The code a cell's format gives it: the workbook's own, a built-in one as Excel writes
// it (14 and 22 as Excel in Turkish shows them), none for General or for a regional
// currency (5) that no code stands for.
TEST(XlsxReader, NumberFormatCodes) {
  struct Case { Row expected; std::vector<unsigned> styles; std::vector<std::string> custom; };
  const Case cases[] = {
      {{Date(2018y / March / 5, "05.03.2018", "dd.mm.yyyy")}, {0, 14}, {}},
      {{Date(2018y / March / 5, "05.03.2018", "dd.mm.yyyy hh:mm")}, {0, 22}, {}},
      {{Date(2018y / March / 5, "05.03.2018", "d-mmm-yy")}, {0, 15}, {}},
      {{Number(43164, "43164", "0")}, {0, 1}, {}},
      {{Number(43164, "43164", "#,##0.00")}, {0, 4}, {}},
      {{Number(43164, "43164", "[h]:mm:ss")}, {0, 46}, {}},
      {{Number(43164, "43164", "@")}, {0, 49}, {}},
      {{Number(43164, "43164")}, {0, 5}, {}},
      {{Number(43164, "43164")}, {0, 0}, {}},
      {{Number(43164, "43164")}, {0, 164}, {"General"}},
      {{Number(43164, "43164", "0 \"gün\"")}, {0, 164}, {"0 \"gün\""}},
      {{Date(2018y / March / 5, "05.03.2018", "[$-41F]d mmmm yyyy dddd")},
       {0, 164},
       {"[$-41F]d mmmm yyyy dddd"}},
  };
  for (const Case& c : cases) {
    Workbook workbook;
    workbook.sheet = Sheet("<row><c s=\"1\"><v>43164</v></c></row>");
    workbook.styles = Styles(c.styles, c.custom);
    const Read read = ReadWorkbook(workbook);
    ASSERT_EQ(read.error, std::nullopt) << read.error->message;
    EXPECT_EQ(read.rows, std::vector<Row>{c.expected}) << "built-in " << c.styles[1];
  }
}

// openpyxl's values with the formats a list gives them: date-times keep their time of
// day, each cell its format's code, and its formula its missing result.
TEST(XlsxReader, CellFormatsFromOpenpyxl) {
  const Read read = ReadFixture("cell_formats.xlsx");
  ASSERT_EQ(read.error, std::nullopt) << read.error->message;
  const std::vector<Row> expected = {
      {Date(2025y / June / 2, "02.06.2025 09:30", "dd.mm.yyyy hh:mm", hours{9} + minutes{30})},
      {Date(2025y / June / 2, "02.06.2025 09:30:15", "dd.mm.yyyy hh:mm:ss",
            hours{9} + minutes{30} + seconds{15})},
      {Date(2019y / March / 15, "15.03.2019", "d mmmm yyyy")},
      {Number(10000000146, "10000000146")},
      {Number(10000000146, "10000000146", "0")},
      {Number(1234.5, "1234.5", "#,##0.00")},
      {Number(0.25, "0.25", "0%")},
      {Text("Toplam"), Uncached(), Text("son")},
  };
  EXPECT_EQ(read.rows, expected);
}

// openpyxl's cover sheet, chart sheet and list: the two worksheets are named in order and
// either is read from its first row, whenever it is chosen; a sheet that is not there
// is an error that the next good choice clears.
TEST(XlsxReader, ChoosesAWorksheet) {
  const auto reader = OpenXlsxReader(std::string(YAS_XLSX_FIXTURES) + "/sheets.xlsx");
  ASSERT_EQ(reader->error(), std::nullopt) << reader->error()->message;
  EXPECT_EQ(reader->Sheets(), (std::vector<std::string>{"Kapak", "Öğrenciler"}));
  const std::vector<Row> cover = {{Text("2025-2026 Eğitim Öğretim Yılı")},
                                  {Text("1/A Şubesi Öğrenci Listesi")}};
  const std::vector<Row> list = {
      {Text("Sıra No"), Text("Adı Soyadı"), Text("Doğum Tarihi")},
      {Number(1, "1"), Text("Çağrı Öztürk"), Date(2018y / March / 5, "05.03.2018", "dd.mm.yyyy")},
      {Number(2, "2"), Text("Şükrü Işık"), Date(2017y / December / 31, "31.12.2017", "dd.mm.yyyy")},
      {Number(3, "3"), Text("İpek Güneş"), Date(2018y / September / 30, "30.09.2018", "dd.mm.yyyy")},
  };
  EXPECT_EQ(ReadAll(*reader).rows, cover);
  ASSERT_TRUE(reader->SelectSheet(1));
  Row row;
  ASSERT_TRUE(reader->Next(row));
  EXPECT_EQ(row, list[0]);
  ASSERT_TRUE(reader->SelectSheet(1));  // again, halfway through
  EXPECT_EQ(ReadAll(*reader).rows, list);

  EXPECT_FALSE(reader->SelectSheet(2));
  EXPECT_EQ(KindName(reader->error()), "Malformed");
  EXPECT_FALSE(reader->Next(row));
  ASSERT_TRUE(reader->SelectSheet(0));
  EXPECT_EQ(ReadAll(*reader), (Read{cover, std::nullopt}));
}

// A first sheet whose part is missing ends its reading in an error; the second can still
// be chosen. A package that is no workbook has no sheets to choose.
TEST(XlsxReader, ChoosesPastAMissingSheet) {
  const std::string rootRels = Relationships(Relationship("rId1", "officeDocument", "xl/workbook.xml"));
  const std::string bytes = Zip({
      {"_rels/.rels", rootRels},
      {"xl/workbook.xml", WorkbookXml("<sheet name=\"Eksik\" sheetId=\"1\" r:id=\"rId1\"/>"
                                      "<sheet name=\"\" sheetId=\"2\" r:id=\"rId2\"/>")},
      {"xl/_rels/workbook.xml.rels",
       Relationships(Relationship("rId1", "worksheet", "worksheets/sheet1.xml") +
                     Relationship("rId2", "worksheet", "worksheets/sheet2.xml"))},
      {"xl/worksheets/sheet2.xml", Sheet("<row><c t=\"inlineStr\"><is><t>ikinci</t></is></c></row>")},
  });
  const auto reader = OpenXlsxReaderFromBytes(bytes);
  EXPECT_EQ(reader->Sheets(), (std::vector<std::string>{"Eksik", "Sayfa2"}));
  const Read first = ReadAll(*reader);
  EXPECT_TRUE(first.rows.empty());
  EXPECT_EQ(KindName(first.error), "Malformed");
  ASSERT_TRUE(reader->SelectSheet(1));
  EXPECT_EQ(ReadAll(*reader), (Read{{{Text("ikinci")}}, std::nullopt}));

  const auto notAWorkbook = OpenXlsxReaderFromBytes("not a zip");
  EXPECT_TRUE(notAWorkbook->Sheets().empty());
  EXPECT_FALSE(notAWorkbook->SelectSheet(0));
  EXPECT_EQ(KindName(notAWorkbook->error()), "NotAList");
}

// Broken sheets: each ends in Malformed, naming the place where it can.
TEST(XlsxReader, MalformedSheets) {
  struct Case { const char* rows; const char* where; };
  const Case cases[] = {
      {"<row><c r=\"C7\"><v>abc</v></c></row>", "C7"},
      {"<row><c><v>1.2.3</v></c></row>", "A1"},
      {"<row><c><v>inf</v></c></row>", "A1"},
      {"<row><c><v>1e999</v></c></row>", "A1"},
      {"<row><c t=\"x\"><v>1</v></c></row>", "A1"},
      {"<row><c t=\"b\"><v>2</v></c></row>", "A1"},
      {"<row><c t=\"d\"><v>2018-02-30</v></c></row>", "A1"},
      {"<row><c t=\"d\"><v>05.03.2018</v></c></row>", "A1"},
      {"<row><c t=\"d\"><v>2018-03-05T24:00:00</v></c></row>", "A1"},
      {"<row><c t=\"d\"><v>2018-03-05T23:60:00</v></c></row>", "A1"},
      {"<row><c t=\"d\"><v>2018-03-05T23:59:60</v></c></row>", "A1"},
      {"<row><c t=\"d\"><v>2018-03-05 10:00</v></c></row>", "A1"},
      {"<row><c s=\"x\"><v>1</v></c></row>", "A1"},
      {"<row><c t=\"s\"><v>0</v></c></row>", "A1"},  // no shared strings at all
      {"<row><c t=\"s\"><v>-1</v></c></row>", "A1"},
      {"<row><c r=\"1A\"/></row>", "1A"},
      {"<row><c r=\"A0\"/></row>", "A0"},
      {"<row r=\"0\"/>", "0"},
      {"<row r=\"x\"/>", "x"},
      {"<row r=\"5\"/><row r=\"3\"/>", "3"},
      {"<row r=\"2\"/><row r=\"2\"/>", "2"},
      {"<row r=\"2\"/><row><c r=\"A1\"/></row>", "1. satır"},
      {"<row><c r=\"C1\"/><c r=\"B1\"/></row>", "B1"},
      {"<row><c r=\"B1\"/><c r=\"B1\"/></row>", "B1"},
      {"<row r=\"2\"><c r=\"A3\"/></row>", "A3"},
      {"<row><c><v>1</v></row>", "satır 1"},
      {"<row><x:c/></row>", "satır 1"},  // a prefix never bound
  };
  for (const Case& c : cases) {
    Workbook workbook;
    workbook.sheet = Sheet(c.rows);
    const Read read = ReadWorkbook(workbook);
    ASSERT_EQ(KindName(read.error), "Malformed") << c.rows;
    EXPECT_NE(read.error->message.find(c.where), std::string::npos) << c.rows << ": " << read.error->message;
  }
}

// Each limit: a sheet just within it reads, one just beyond ends in TooLarge.
TEST(XlsxReader, Limits) {
  struct Case { const char* name; void (*set)(XlsxLimits&); const char* within; const char* beyond; };
  const Case cases[] = {
      {"columns", [](XlsxLimits& l) { l.maxColumns = 3; },
       "<row><c r=\"C1\"><v>1</v></c></row>", "<row><c r=\"D1\"><v>1</v></c></row>"},
      {"columns without r", [](XlsxLimits& l) { l.maxColumns = 2; },
       "<row><c/><c><v>1</v></c></row>", "<row><c/><c/><c/></row>"},
      {"rows", [](XlsxLimits& l) { l.maxRows = 3; }, "<row r=\"3\"/>", "<row r=\"4\"/>"},
      {"rows without r", [](XlsxLimits& l) { l.maxRows = 2; }, "<row/><row/>", "<row/><row/><row/>"},
      {"cell text", [](XlsxLimits& l) { l.maxCellBytes = 4; },
       "<row><c t=\"inlineStr\"><is><r><t>ab</t></r><r><t>cd</t></r></is></c></row>",
       "<row><c t=\"inlineStr\"><is><r><t>ab</t></r><r><t>cde</t></r></is></c></row>"},
      {"cell value", [](XlsxLimits& l) { l.maxCellBytes = 4; },
       "<row><c t=\"str\"><v>abcd</v></c></row>", "<row><c t=\"str\"><v>abcde</v></c></row>"},
      {"row text", [](XlsxLimits& l) { l.maxRowBytes = 6; },
       "<row><c t=\"str\"><v>abc</v></c><c t=\"str\"><v>def</v></c></row>"
       "<row><c t=\"str\"><v>ghi</v></c></row>",
       "<row><c t=\"str\"><v>abc</v></c><c t=\"str\"><v>defg</v></c></row>"},
      {"cells", [](XlsxLimits& l) { l.maxCells = 5; },
       "<row><c r=\"C1\"><v>1</v></c></row><row><c r=\"B2\"><v>1</v></c></row>",
       "<row><c r=\"C1\"><v>1</v></c></row><row><c r=\"C2\"><v>1</v></c></row>"},
      {"depth", [](XlsxLimits& l) { l.maxXmlDepth = 7; },
       "<row><c t=\"inlineStr\"><is><r><t>a</t></r></is></c></row>",
       "<row><c t=\"inlineStr\"><is><r><t>a<b/></t></r></is></c></row>"},
  };
  for (const Case& c : cases) {
    XlsxLimits limits;
    c.set(limits);
    Workbook workbook;
    workbook.sheet = Sheet(c.within);
    const Read within = ReadWorkbook(workbook, limits);
    EXPECT_EQ(within.error, std::nullopt) << c.name << ": " << within.error->message;
    workbook.sheet = Sheet(c.beyond);
    EXPECT_EQ(KindName(ReadWorkbook(workbook, limits).error), "TooLarge") << c.name;
  }
}

// The limits on the package, the shared strings and the sheets, at and beyond each.
TEST(XlsxReader, PackageLimits) {
  Workbook workbook;
  workbook.sheet = Sheet("<row><c t=\"s\"><v>1</v></c></row>");
  workbook.sharedStrings = SharedStrings("<si><t>ab</t></si><si><t>c_x000D_</t></si>");
  const std::string bytes = MakeWorkbook(workbook);
  struct Case { const char* name; XlsxLimits limits; const char* kind; };
  XlsxLimits file, fileBeyond, count, countBeyond, total, totalBeyond, part, partBeyond, sheets, sheetsBeyond;
  file.maxFileBytes = bytes.size();
  fileBeyond.maxFileBytes = bytes.size() - 1;
  count.maxSharedStrings = 2;
  countBeyond.maxSharedStrings = 1;
  total.maxSharedStringBytes = 4;  // "ab" and "c\r", decoded
  totalBeyond.maxSharedStringBytes = 3;
  std::size_t largestPart = 0;
  for (const auto& [name, data] : WorkbookParts(workbook)) largestPart = std::max(largestPart, data.size());
  part.maxPartBytes = largestPart;
  partBeyond.maxPartBytes = largestPart - 1;
  sheets.maxSheets = 1;
  sheetsBeyond.maxSheets = 0;
  const Case cases[] = {
      {"file", file, "none"},   {"file", fileBeyond, "TooLarge"},   {"count", count, "none"},
      {"count", countBeyond, "TooLarge"}, {"bytes", total, "none"}, {"bytes", totalBeyond, "TooLarge"},
      {"part", part, "none"},   {"part", partBeyond, "TooLarge"}, {"sheets", sheets, "none"},
      {"sheets", sheetsBeyond, "TooLarge"},
  };
  for (const Case& c : cases) {
    const Read read = ReadBytes(bytes, c.limits);
    EXPECT_EQ(KindName(read.error), c.kind) << c.name;
    if (!read.error) {
      EXPECT_EQ(read.rows, std::vector<Row>{{Text("c\r")}}) << c.name;
    }
  }
}

// Expat 2.5 scans an unfinished tag again with each chunk, so a tag or comment of
// megabytes is refused; long text is parsed as it comes and is no such thing.
TEST(XlsxReader, HugeTagsAreRefused) {
  const std::string huge(2u << 20, 'a');
  struct Case { std::string rows; const char* kind; };
  const Case cases[] = {
      {"<row><c r=\"A1\" x=\"" + huge + "\"><v>1</v></c></row>", "TooLarge"},
      {"<row><c><v>1</v></c><!--" + huge + "--></row>", "TooLarge"},
      {"<row><c><f>" + huge + "</f><v>1</v></c></row>", "none"},
  };
  for (const Case& c : cases) {
    Workbook workbook;
    workbook.sheet = Sheet(c.rows);
    EXPECT_EQ(KindName(ReadWorkbook(workbook).error), c.kind) << c.rows.substr(0, 24);
  }
}

// The first worksheet is found through the package's relationships, wherever and under
// whatever name its parts are; "doğru" is in the right sheet's A1 only.
TEST(XlsxReader, FindsTheFirstWorksheet) {
  const std::string right = Sheet("<row><c t=\"inlineStr\"><is><t>doğru</t></is></c></row>");
  const std::string wrong = Sheet("<row><c t=\"inlineStr\"><is><t>yanlış</t></is></c></row>");
  const std::string rootRels = Relationships(Relationship("rId1", "officeDocument", "xl/workbook.xml"));
  const std::string oneSheet = WorkbookXml("<sheet name=\"A\" sheetId=\"1\" r:id=\"rId1\"/>");
  const std::string twoSheets = WorkbookXml("<sheet name=\"B\" sheetId=\"2\" r:id=\"rId2\"/>"
                                            "<sheet name=\"A\" sheetId=\"1\" r:id=\"rId1\"/>");
  const std::string sheetRel = Relationship("rId1", "worksheet", "worksheets/sheet1.xml");
  const std::string strict = "http://purl.oclc.org/ooxml/spreadsheetml/main";
  const std::string strictRel = "http://purl.oclc.org/ooxml/officeDocument/relationships";
  struct Case { const char* name; Parts parts; };
  const Case cases[] = {
      {"relative target",
       {{"_rels/.rels", rootRels}, {"xl/workbook.xml", oneSheet},
        {"xl/_rels/workbook.xml.rels",
         Relationships(Relationship("rId1", "worksheet", "sayfalar/liste.xml"))},
        {"xl/sayfalar/liste.xml", right}, {"xl/worksheets/sheet1.xml", wrong}}},
      {"absolute target",
       {{"_rels/.rels", rootRels}, {"xl/workbook.xml", oneSheet},
        {"xl/_rels/workbook.xml.rels",
         Relationships(Relationship("rId1", "worksheet", "/veri/../liste.xml"))},
        {"liste.xml", right}}},
      {"workbook's order, not the relationships'",
       {{"_rels/.rels", rootRels}, {"xl/workbook.xml", twoSheets},
        {"xl/_rels/workbook.xml.rels",
         Relationships(sheetRel + Relationship("rId2", "worksheet", "worksheets/sheet2.xml"))},
        {"xl/worksheets/sheet1.xml", wrong}, {"xl/worksheets/sheet2.xml", right}}},
      {"a chart sheet first",
       {{"_rels/.rels", rootRels}, {"xl/workbook.xml", twoSheets},
        {"xl/_rels/workbook.xml.rels",
         Relationships(Relationship("rId2", "chartsheet", "chartsheets/sheet1.xml") +
                       Relationship("rId1", "worksheet", "worksheets/sheet2.xml"))},
        {"xl/chartsheets/sheet1.xml", wrong}, {"xl/worksheets/sheet2.xml", right}}},
      {"no workbook relationships", {{"xl/workbook.xml", oneSheet}, {"xl/worksheets/sheet1.xml", right}}},
      {"workbook elsewhere",
       {{"_rels/.rels", Relationships(Relationship("rId1", "officeDocument", "/kitap.xml"))},
        {"kitap.xml", oneSheet},
        {"_rels/kitap.xml.rels", Relationships(Relationship("rId1", "worksheet", "s.xml"))},
        {"s.xml", right}}},
      {"part names in other case",
       {{"_rels/.rels", rootRels}, {"XL/Workbook.xml", oneSheet},
        {"XL/_rels/Workbook.xml.rels", Relationships(sheetRel)}, {"XL/Worksheets/Sheet1.xml", right}}},
      {"shared strings elsewhere, prefixed strict XML",
       {{"_rels/.rels", rootRels},
        {"xl/workbook.xml", "<x:workbook xmlns:x=\"" + strict + "\" xmlns:r=\"" + strictRel + "\"><x:sheets>"
                            "<x:sheet name=\"A\" sheetId=\"1\" r:id=\"rId1\"/></x:sheets></x:workbook>"},
        {"xl/_rels/workbook.xml.rels",
         Relationships(sheetRel + Relationship("rId2", "sharedStrings", "metin/ortak.xml"))},
        {"xl/worksheets/sheet1.xml", "<x:worksheet xmlns:x=\"" + strict + "\"><x:sheetData><x:row>"
                                     "<x:c t=\"s\"><x:v>0</x:v></x:c></x:row></x:sheetData></x:worksheet>"},
        {"xl/metin/ortak.xml", SharedStrings("<si><t>doğru</t></si>")},
        {"xl/sharedStrings.xml", SharedStrings("<si><t>yanlış</t></si>")}}},
  };
  for (const Case& c : cases) {
    const Read read = ReadBytes(Zip(c.parts));
    ASSERT_EQ(read.error, std::nullopt) << c.name << ": " << read.error->message;
    EXPECT_EQ(read.rows, std::vector<Row>{{Text("doğru")}}) << c.name;
  }
}

// Packages that are no workbook, or a workbook without its parts.
TEST(XlsxReader, PackagesWithoutAWorksheet) {
  const std::string rootRels = Relationships(Relationship("rId1", "officeDocument", "xl/workbook.xml"));
  const std::string workbook = WorkbookXml("<sheet name=\"A\" sheetId=\"1\" r:id=\"rId1\"/>");
  const std::string rels = Relationships(Relationship("rId1", "worksheet", "worksheets/sheet1.xml"));
  const std::string textRels = Relationships(Relationship("rId1", "officeDocument", "word/document.xml"));
  struct Case { const char* name; std::string bytes; const char* kind; };
  const Case cases[] = {
      {"empty", "", "NotAList"},
      {"an .xls", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, '\0'), "NotAList"},
      {"a zip of something else", Zip({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}}),
       "NotAList"},
      {"a text document", Zip({{"_rels/.rels", textRels}, {"word/document.xml", "<document/>"}}), "NotAList"},
      {"workbook missing", Zip({{"_rels/.rels", rootRels}}), "Malformed"},
      {"sheet missing",
       Zip({{"_rels/.rels", rootRels}, {"xl/workbook.xml", workbook}, {"xl/_rels/workbook.xml.rels", rels}}),
       "Malformed"},
      {"no sheet listed",
       Zip({{"_rels/.rels", rootRels}, {"xl/workbook.xml", WorkbookXml("")},
            {"xl/_rels/workbook.xml.rels", rels}}),
       "Malformed"},
      {"sheet's relationship missing",
       Zip({{"_rels/.rels", rootRels}, {"xl/workbook.xml", workbook},
            {"xl/_rels/workbook.xml.rels", Relationships("")}}),
       "Malformed"},
      {"broken relationships", Zip({{"_rels/.rels", "<Relationships>"}}), "Malformed"},
      {"broken workbook", Zip({{"_rels/.rels", rootRels}, {"xl/workbook.xml", "<workbook><sheets>"}}),
       "Malformed"},
      {"empty sheet part",
       Zip({{"_rels/.rels", rootRels}, {"xl/workbook.xml", workbook}, {"xl/_rels/workbook.xml.rels", rels},
            {"xl/worksheets/sheet1.xml", ""}}),
       "Malformed"},
      {"broken styles", MakeWorkbook({Sheet(""), "", "<styleSheet><numFmts><numFmt numFmtId=\"x\"/>", false}),
       "Malformed"},
      {"entities in shared strings",
       MakeWorkbook({Sheet(""), "<!DOCTYPE sst [<!ENTITY a \"b\">]><sst/>", "", false}), "Malformed"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KindName(ReadBytes(c.bytes).error), c.kind) << c.name;
  }
}

// Rows before a break in the sheet come out, one by one, and then the error.
TEST(XlsxReader, RowsBeforeABreakComeOut) {
  std::string rows;
  for (int i = 1; i <= 3; ++i) {
    rows += "<row><c t=\"inlineStr\"><is><t>" + std::to_string(i) + "</t></is></c></row>";
  }
  for (const std::string& broken : {std::string("<row><c><v>x</v></c></row>"), std::string("<row><c>")}) {
    Workbook workbook;
    workbook.sheet = "<worksheet xmlns=\"" + std::string(kMainNs) + "\"><sheetData>" + rows + broken;
    const auto reader = OpenXlsxReaderFromBytes(MakeWorkbook(workbook));
    Row row;
    for (const char* expected : {"1", "2", "3"}) {
      ASSERT_TRUE(reader->Next(row)) << broken;
      EXPECT_EQ(row, Row{Text(expected)});
      EXPECT_EQ(reader->error(), std::nullopt);
    }
    EXPECT_FALSE(reader->Next(row)) << broken;
    EXPECT_EQ(KindName(reader->error()), "Malformed") << broken;
  }
}

// A sheet of 20,000 rows, stored uncompressed so that it spans many chunks, comes out
// whole and in order.
TEST(XlsxReader, LongSheetAcrossChunks) {
  std::string rows;
  for (int i = 1; i <= 20000; ++i) {
    rows += "<row r=\"" + std::to_string(2 * i) + "\"><c r=\"B" + std::to_string(2 * i) + "\"><v>" +
            std::to_string(i) + "</v></c></row>";
  }
  Workbook workbook;
  workbook.sheet = Sheet(rows);
  const Read read = ReadBytes(MakeWorkbook(workbook, false));
  ASSERT_EQ(read.error, std::nullopt) << read.error->message;
  ASSERT_EQ(read.rows.size(), 40000u);
  for (std::size_t i = 0; i < read.rows.size(); ++i) {
    const bool filled = i % 2 == 1;
    ASSERT_EQ(read.rows[i].size(), filled ? 2u : 0u) << "row " << i + 1;
    if (filled) {
      ASSERT_EQ(read.rows[i][1], Number(static_cast<double>(i / 2 + 1), std::to_string(i / 2 + 1)));
    }
  }
}

}  // namespace
}  // namespace yas::formats
