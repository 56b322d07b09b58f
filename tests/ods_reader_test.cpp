// SPDX-License-Identifier: GPL-3.0-or-later
// The .ods reader: a class list written by python3-odf, cells and rows written by hand,
// the repeats LibreOffice writes, choosing a sheet, and hostile packages that must end
// in the right error within their limits.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "formats/ods.h"
#include "tests/iso_date.h"
#include "tests/ods_build.h"
#include "tests/reader_test_support.h"

namespace yas::formats {
namespace {

using namespace std::chrono;
using namespace yas::ods_build;
using Kind = FormatError::Kind;

using testing_readers::Read;
using testing_readers::ReadAll;

// An empty name gives the fixture folder itself with a trailing slash, which the hostile-file test
// relies on for its case of a path that is no file. YAS_ODS_FIXTURES has to come from the build as
// something std::string can be made from.
std::string FixturePath(const std::string& name) { return std::string(YAS_ODS_FIXTURES) + "/" + name; }

// The opener's result is dereferenced unchecked, so a reader must come back even for a path that
// cannot be opened, with the failure told by its error(). The reader is a temporary that lives
// until ReadAll returns, so a test that needs it afterwards opens its own.
Read ReadFixture(const std::string& name, OdsLimits limits = {}) {
  return ReadAll(*OpenOdsReader(FixturePath(name), limits));
}

// The same one-shot read for packages held in memory. Damaged or empty bytes must also yield a
// reader that carries an error, since the result is dereferenced at once.
Read ReadBytes(std::string bytes, OdsLimits limits = {}) {
  return ReadAll(*OpenOdsReaderFromBytes(std::move(bytes), limits));
}

// One table of these rows, in a stored package.
Read ReadRows(std::string_view rows, OdsLimits limits = {}) {
  // The rows go in unescaped, so a case can pass broken or unusual XML. No error from here depends
  // on decompression, because Package stores its entries unless told otherwise.
  return ReadBytes(Package(Content(Table("Sayfa1", rows))), limits);
}

// Gives the absence of an error a name of its own, so that a table of cases can list successes and
// failures in one column and a failed check prints words.
std::string KindName(std::optional<FormatError> error) {
  if (!error) return "none";
  // There is no default label, so a compiler that warns about unhandled enumerators can point here
  // when a kind is added.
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

// Sets the text and nothing else: number, date, time, format and the formula flag keep their
// defaults. Number and Date start from this cell and add their own fields.
Cell Text(std::string text) {
  Cell cell;
  cell.text = std::move(text);
  return cell;
}

// The text is the value written out, not what the sheet displays: a 25% cell is expected as
// Number(0.25, "0.25"). The format stays empty except for durations, which are expected with
// "[h]:mm:ss" so that a count of days can be told from a plain number.
Cell Number(double value, std::string text, std::string format = "") {
  Cell cell = Text(std::move(text));
  cell.number = value;
  cell.format = std::move(format);
  return cell;
}

// Day and time of day are kept in separate fields, and number stays unset. With the time left at
// zero, a date-time at midnight is expected to equal a plain date, as 2025-06-02T00:00:00 does in
// CellValues.
Cell Date(year_month_day day, std::string text, seconds time = seconds{0}) {
  Cell cell = Text(std::move(text));
  cell.date = sys_days{day};
  cell.time = time;
  return cell;
}

// A formula whose result the file does not hold. It differs from Cell{} by the flag alone, so the
// reader has to tell a missing result from an empty one.
Cell Uncached() {
  Cell cell;
  cell.uncachedFormula = true;
  return cell;
}

// The cells are inserted as raw XML and the row has no repeat attribute, so it stands for one row.
// Repeated rows are written out by hand or by a lambda where a test needs them.
std::string TableRow(std::string_view cells) {
  return "<table:table-row>" + std::string(cells) + "</table:table-row>";
}

// make_ods_fixtures.py's list as LibreOffice would lay it out: a title merged over the
// columns, the header, children with dates as date cells and as text, a note on a name
// (left out), a two-paragraph address and one with a line break, registration
// date-times, two empty rows and empty cells in the middle, and the million empty rows
// and sixteen thousand empty cells a sheet ends with, none of which come out.
TEST(OdsReader, ClassListFromOdfpy) {
  const auto reader = OpenOdsReader(FixturePath("class_list.ods"));
  // The streamed message is evaluated only when the assertion fails, which is when the error
  // exists, so the empty optional is not dereferenced on success. The other checks that stream a
  // message straight from an error rest on the same rule.
  ASSERT_EQ(reader->error(), std::nullopt) << reader->error()->message;
  // A row ends at its last cell with content, so the title stands alone and the third child's row
  // stops at the birth date. Gaps before that point stay as Cell{} to keep later values in their
  // columns, as with the second child's missing registration date. Seconds appear in a date's text
  // only when they are not zero: 09:30 against 09:30:15.
  const std::vector<Row> expected = {
      {Text("T.C. ÇANKAYA İLKOKULU 1/A SINIFI ÖĞRENCİ LİSTESİ")},
      {Text("S.No"), Text("Öğrenci No"), Text("Adı Soyadı"), Text("Cinsiyeti"), Text("Doğum Tarihi"),
       Text("Kayıt Tarihi"), Text("Adres")},
      {Number(1, "1"), Number(1234, "1234"), Text("Çağrı Öztürk"), Text("Erkek"),
       Date(2018y / March / 5, "05.03.2018"),
       Date(2025y / June / 2, "02.06.2025 09:30", hours{9} + minutes{30}),
       Text("Atatürk Cad. No: 5\nÇankaya  / Ankara")},
      {Number(2, "2"), Number(1235, "1235"), Text("Şükrü Işık"), Text("Erkek"), Text("31.12.2017"), Cell{},
       Text("Kızılay Mah.\nÇankaya")},
      {},
      {},
      {Number(3, "3"), Number(1236, "1236"), Text("İpek Güneş"), Text("Kız"),
       Date(2018y / September / 30, "30.09.2018")},
      {Number(4, "4"), Number(1240, "1240"), Text("Gülşen Doğan"), Cell{}, Cell{},
       Date(2025y / June / 2, "02.06.2025 09:30:15", hours{9} + minutes{30} + seconds{15})},
  };
  const Read read = ReadAll(*reader);
  ASSERT_EQ(read.error, std::nullopt) << read.error->message;
  EXPECT_EQ(read.rows, expected);

  // The names are asked for after the first sheet was read to its end, and the second is then
  // chosen on the same reader, so neither step may depend on a fresh one. Indexes count from zero.
  EXPECT_EQ(reader->Sheets(), (std::vector<std::string>{"1-A Şubesi", "Özet"}));
  ASSERT_TRUE(reader->SelectSheet(1));
  const Read summary = ReadAll(*reader);
  ASSERT_EQ(summary.error, std::nullopt) << summary.error->message;
  // The formula without a stored result is the last cell of its row and still comes out, so unlike
  // an empty cell it is not trimmed.
  EXPECT_EQ(summary.rows, (std::vector<Row>{{Text("Erkek"), Number(2, "2")}, {Text("Kız"), Uncached()}}));
}

// One row's cells as content.xml has them, and what they come out as. The value types
// and their attributes are OpenDocument's; numbers come from office:value whatever the
// paragraph shows.
TEST(OdsReader, CellValues) {
  // Put beside a value attribute, this paragraph is a decoy: if it turned up in the result, the
  // reader would have taken the displayed text instead of the value. It is the expected text only
  // where the cell has no value type.
  const std::string p = "<text:p>gösterilen</text:p>";
  struct Case {
    std::string xml;
    Row row;
  };
  // Some results need working out. 23:59:59.6 rounds to the nearest second, which is midnight, so
  // the date moves from 2 to 3 June. A year of five digits falls back to the shown text. Durations
  // become days: 9.5 / 24 = 0.3958..., 36 / 24 = 1.5, and minus a day and 12 hours is -1.5. In the
  // case of marked spaces, one plain space and three from text:s make four before "Veli".
  // TextCell("son") follows the formula with an empty string result because a trailing empty cell
  // would be trimmed.
  const Case cases[] = {
      {"<table:table-cell office:value-type=\"float\" office:value=\"42\">" + p + "</table:table-cell>",
       {Number(42, "42")}},
      {"<table:table-cell office:value-type=\"float\" office:value=\"10000000146\"/>",
       {Number(10000000146, "10000000146")}},
      {"<table:table-cell office:value-type=\"float\" office:value=\"1E+21\"/>", {Number(1e21, "1e+21")}},
      {"<table:table-cell office:value-type=\"float\" office:value=\"-0\"/>", {Number(0, "0")}},
      {"<table:table-cell office:value-type=\"percentage\" office:value=\"0.25\"><text:p>25%</text:p>"
       "</table:table-cell>",
       {Number(0.25, "0.25")}},
      {"<table:table-cell office:value-type=\"currency\" office:currency=\"TRY\" office:value=\"12.5\"/>",
       {Number(12.5, "12.5")}},
      {"<table:table-cell office:value-type=\"date\" office:date-value=\"2019-03-15\">" + p +
           "</table:table-cell>",
       {Date(2019y / March / 15, "15.03.2019")}},
      {"<table:table-cell office:value-type=\"date\" office:date-value=\"2025-06-02T09:30:00\"/>",
       {Date(2025y / June / 2, "02.06.2025 09:30", hours{9} + minutes{30})}},
      {"<table:table-cell office:value-type=\"date\" office:date-value=\"2025-06-02T00:00:00\"/>",
       {Date(2025y / June / 2, "02.06.2025")}},
      {"<table:table-cell office:value-type=\"date\" office:date-value=\"2025-06-02T23:59:59.6\"/>",
       {Date(2025y / June / 3, "03.06.2025")}},
      {"<table:table-cell office:value-type=\"date\" "
       "office:date-value=\"10000-01-01\"><text:p>01.01.10000</text:p>"
       "</table:table-cell>",
       {Text("01.01.10000")}},
      {"<table:table-cell office:value-type=\"time\" office:time-value=\"PT09H30M00S\"><text:p>09:30</text:p>"
       "</table:table-cell>",
       {Number(0.3958333333333333, "0.3958333333333333", "[h]:mm:ss")}},
      {"<table:table-cell office:value-type=\"time\" office:time-value=\"PT36H00M00S\"/>",
       {Number(1.5, "1.5", "[h]:mm:ss")}},
      {"<table:table-cell office:value-type=\"time\" office:time-value=\"-P1DT12H\"/>",
       {Number(-1.5, "-1.5", "[h]:mm:ss")}},
      {"<table:table-cell office:value-type=\"boolean\" office:boolean-value=\"true\"><text:p>DOĞRU</text:p>"
       "</table:table-cell><table:table-cell office:value-type=\"boolean\" office:boolean-value=\"false\"/>",
       {Text("DOĞRU"), Text("FALSE")}},
      {"<table:table-cell office:value-type=\"string\" office:string-value=\"asıl\">" + p +
           "</table:table-cell>",
       {Text("asıl")}},
      {"<table:table-cell>" + p + "</table:table-cell>", {Text("gösterilen")}},
      // Paragraphs, collapsed white space, and the spaces, tabs and breaks marked as such.
      {"<table:table-cell office:value-type=\"string\"><text:p>bir</text:p><text:p/><text:p>iki</text:p>"
       "</table:table-cell>",
       {Text("bir\n\niki")}},
      {"<table:table-cell office:value-type=\"string\"><text:p>\n   Ali \t\n  Veli   "
       "</text:p></table:table-cell>",
       {Text("Ali Veli")}},
      {"<table:table-cell office:value-type=\"string\"><text:p><text:s text:c=\"2\"/>Ali <text:s "
       "text:c=\"3\"/>"
       "Veli<text:s/></text:p></table:table-cell>",
       {Text("  Ali    Veli ")}},
      {"<table:table-cell office:value-type=\"string\"><text:p>a<text:tab/>b <text:line-break/> c</text:p>"
       "</table:table-cell>",
       {Text("a\tb \n c")}},
      {"<table:table-cell office:value-type=\"string\"><text:p>Ad <text:span>Soy</text:span>ad "
       "<text:a xlink:href=\"http://ornek\">bağ</text:a></text:p></table:table-cell>",
       {Text("Ad Soyad bağ")}},
      {"<table:table-cell office:value-type=\"string\"><text:list><text:list-item><text:p>bir</text:p>"
       "</text:list-item><text:list-item><text:p>iki</text:p></text:list-item></text:list></"
       "table:table-cell>",
       {Text("bir\niki")}},
      // Notes, footnotes and drawings are no part of the text.
      {"<table:table-cell "
       "office:value-type=\"string\"><office:annotation><text:p>not</text:p></office:annotation>"
       "<text:p>a<text:note><text:note-citation>1</text:note-citation><text:note-body><text:p>dipnot</text:p>"
       "</text:note-body></text:note></text:p><draw:frame><draw:text-box><text:p>kutu</text:p></"
       "draw:text-box>"
       "</draw:frame></table:table-cell>",
       {Text("a")}},
      // Errors, and formulas with and without their result.
      {"<table:table-cell table:formula=\"of:=1/0\" office:value-type=\"float\" office:value=\"0\" "
       "calcext:value-type=\"error\"><text:p>#DIV/0!</text:p></table:table-cell>",
       {Text("#DIV/0!")}},
      {"<table:table-cell table:formula=\"of:=1+1\" office:value-type=\"float\" office:value=\"2\"/>",
       {Number(2, "2")}},
      {"<table:table-cell table:formula=\"of:=1+1\"/><table:table-cell table:formula=\"of:=1+1\" "
       "office:value-type=\"float\"/>" +
           TextCell("son"),
       {Uncached(), Uncached(), Text("son")}},
      {"<table:table-cell table:formula=\"of:=&quot;&quot;\" office:value-type=\"string\" "
       "office:string-value=\"\"/>" +
           TextCell("son"),
       {Cell{}, Text("son")}},
      // Merged cells, repeats, and a prefix of the file's own.
      {"<table:covered-table-cell "
       "office:value-type=\"string\"><text:p>gizli</text:p></table:covered-table-cell>"
       "<table:covered-table-cell office:value-type=\"float\" office:value=\"5\"/>" +
           TextCell("x"),
       {Cell{}, Cell{}, Text("x")}},
      {"<table:table-cell table:number-columns-repeated=\"3\" office:value-type=\"string\"><text:p>a</text:p>"
       "</table:table-cell>",
       {Text("a"), Text("a"), Text("a")}},
      {"<table:table-cell table:number-columns-repeated=\"2\"/>" + TextCell("b") +
           "<table:table-cell table:number-columns-repeated=\"16000\"/>",
       {Cell{}, Cell{}, Text("b")}},
      {"<t:table-cell xmlns:t=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
       "office:value-type=\"string\">"
       "<text:p>x</text:p></t:table-cell>",
       {Text("x")}},
  };
  for (const Case& c : cases) {
    const Read read = ReadRows(TableRow(c.xml));
    ASSERT_EQ(read.error, std::nullopt) << c.xml << ": " << read.error->message;
    // The row count is asserted before the first row is indexed, because a row trimmed to nothing
    // at the sheet's end would leave no element there. A failed assertion leaves the whole test,
    // so later cases do not run.
    ASSERT_EQ(read.rows.size(), 1u) << c.xml;
    EXPECT_EQ(read.rows[0], c.row) << c.xml;
  }
}

// Rows as tables hold them: repeated, in header rows and groups, empty in the middle
// (given out) and at the end (not).
TEST(OdsReader, Rows) {
  // Two different values, so that the order of rows taken from repeats, header rows and nested
  // groups shows in the result.
  const std::string a = TableRow(TextCell("a"));
  const std::string b = TableRow(TextCell("b"));
  const std::string empty = "<table:table-row><table:table-cell/></table:table-row>";
  struct Case {
    const char* name;
    std::string rows;
    std::vector<Row> expected;
  };
  // Empty rows must be held back until a filled one follows: a repeat of two and one more give
  // three empty rows between "a" and "b", while the same kind of rows after "a" vanish. That tail
  // stands for 1048575 x 16384, about 17 billion cells, and has to end without an error. A cell
  // holding a sub-table comes out empty but keeps its column, so "c" stays second.
  const Case cases[] = {
      {"a row repeated",
       "<table:table-row table:number-rows-repeated=\"3\">" + TextCell("a") + "</table:table-row>" + b,
       {{Text("a")}, {Text("a")}, {Text("a")}, {Text("b")}}},
      {"empty rows between",
       a +
           "<table:table-row table:number-rows-repeated=\"2\"><table:table-cell/>"
           "</table:table-row>" +
           empty + b,
       {{Text("a")}, {}, {}, {}, {Text("b")}}},
      {"empty rows after",
       a + empty +
           "<table:table-row table:number-rows-repeated=\"1048575\">"
           "<table:table-cell table:number-columns-repeated=\"16384\"/></table:table-row>",
       {{Text("a")}}},
      {"a row of merged cells only",
       a + "<table:table-row><table:covered-table-cell/></table:table-row>" + b,
       {{Text("a")}, {}, {Text("b")}}},
      {"header rows and groups",
       "<table:table-header-rows>" + a +
           "</table:table-header-rows><table:table-row-group>"
           "<table:table-row-group>" +
           b + "</table:table-row-group>" + a + "</table:table-row-group>",
       {{Text("a")}, {Text("b")}, {Text("a")}}},
      {"columns and a sub-table left out",
       "<table:table-column table:number-columns-repeated=\"1024\"/>" +
           TableRow("<table:table-cell><table:table table:name=\"iç\">" + a +
                    "</table:table></table:table-cell>" + TextCell("c")),
       {{Cell{}, Text("c")}}},
      {"no rows", "", {}},
  };
  // Unlike the cell cases, the whole list of rows is compared, so a stray or missing empty row
  // fails the case.
  for (const Case& c : cases) {
    const Read read = ReadRows(c.rows);
    ASSERT_EQ(read.error, std::nullopt) << c.name << ": " << read.error->message;
    EXPECT_EQ(read.rows, c.expected) << c.name;
  }
}

// Sheets are named in order, a nameless one by its place; any can be read from its first
// row at any time, and reading needs no listing first. A sheet that is not there is an
// error the next good choice clears.
TEST(OdsReader, ChoosesASheet) {
  // The middle table is written by hand because Table() always adds a name. Its expected name,
  // Sayfa2, counts places from one, while SelectSheet counts from zero and reaches it as 1.
  const std::string content =
      Content(Table("Kapak", TableRow(TextCell("kapak"))) + "<table:table>" + TableRow(TextCell("ikinci")) +
              "</table:table>" + Table("Liste", TableRow(TextCell("bir")) + TableRow(TextCell("iki"))));
  // Deflated here, unlike the packages from ReadRows, so going back to an earlier sheet also has
  // to work on compressed data.
  const auto reader = OpenOdsReaderFromBytes(Package(content, true));
  Row row;
  ASSERT_TRUE(reader->Next(row));
  EXPECT_EQ(row, Row{Text("kapak")});
  // Listing comes in the middle of reading the first sheet, and a choice follows it before the
  // next row is read. What Next would give straight after a listing is not checked here.
  EXPECT_EQ(reader->Sheets(), (std::vector<std::string>{"Kapak", "Sayfa2", "Liste"}));
  ASSERT_TRUE(reader->SelectSheet(2));
  ASSERT_TRUE(reader->Next(row));
  EXPECT_EQ(row, Row{Text("bir")});
  // Choosing the sheet already being read starts it again. Its first row was taken just above, so
  // without the rewind ReadAll would find only "iki".
  ASSERT_TRUE(reader->SelectSheet(2));
  const Read list = ReadAll(*reader);
  EXPECT_EQ(list.error, std::nullopt);
  EXPECT_EQ(list.rows, (std::vector<Row>{{Text("bir")}, {Text("iki")}}));

  // One past the last of three sheets. The choice fails, the error stays set, and Next gives no
  // rows from the sheet chosen before until a valid index is selected.
  EXPECT_FALSE(reader->SelectSheet(3));
  EXPECT_EQ(KindName(reader->error()), "Malformed");
  EXPECT_FALSE(reader->Next(row));
  ASSERT_TRUE(reader->SelectSheet(1));
  EXPECT_EQ(ReadAll(*reader).rows, std::vector<Row>{{Text("ikinci")}});

  // Too short to be a zip archive, yet a reader is returned. It lists no sheets, and a choice on
  // it must keep reporting NotAList instead of the Malformed given for an index that is out of
  // range.
  const auto broken = OpenOdsReaderFromBytes("PK");
  EXPECT_TRUE(broken->Sheets().empty());
  EXPECT_FALSE(broken->SelectSheet(0));
  EXPECT_EQ(KindName(broken->error()), "NotAList");
}

// Each hostile fixture ends in its own kind of error, after the rows before the fault; a
// repeat of 2^31 empty rows or cells after the last value costs nothing.
TEST(OdsReader, HostileFilesEndInTheRightError) {
  struct Case {
    const char* fixture;
    const char* kind;
    std::vector<Row> rows;
  };
  // These run under the default limits, so the TooLarge cases hold only while those defaults stay
  // below what the fixtures contain. Raising a default can change a result here. The rows column
  // matters even where an error is expected: rows completed before the fault must still be handed
  // out.
  const Case cases[] = {
      {"huge_rows.ods", "TooLarge", {{Text("üst")}}},
      {"huge_columns.ods", "TooLarge", {}},
      {"huge_repeated_value.ods", "TooLarge", {}},
      {"huge_trailing.ods", "none", {{Text("tek")}}},
      {"deep.ods", "TooLarge", {}},
      {"doctype.ods", "Malformed", {}},
      {"not_a_zip.ods", "NotAList", {}},
      {"truncated.ods", "Malformed", {}},
      {"text_document.ods", "NotAList", {}},
      {"encrypted.ods", "NotAList", {}},
      {"no_such_file.ods", "Io", {}},
      {"", "Io", {}},  // the folder itself
  };
  for (const Case& c : cases) {
    const Read read = ReadFixture(c.fixture);
    // The error is tested before its message is used because this check can fail in both
    // directions, also when an expected error did not come.
    EXPECT_EQ(KindName(read.error), c.kind) << c.fixture << ": " << (read.error ? read.error->message : "");
    EXPECT_EQ(read.rows, c.rows) << c.fixture;
  }
  // An encrypted package shares its kind with a text document, so the kind alone cannot tell the
  // user what is wrong. The message must therefore mention the password, "parola".
  const Read encrypted = ReadFixture("encrypted.ods");
  ASSERT_TRUE(encrypted.error.has_value());
  EXPECT_NE(encrypted.error->message.find("parola"), std::string::npos) << encrypted.error->message;
}

// Packages that are no spreadsheet, or a spreadsheet without its parts.
TEST(OdsReader, PackagesWithoutASpreadsheet) {
  const std::string table = Table("A", TableRow(TextCell("a")));
  // Package always writes the spreadsheet mimetype, so cases with another one build their archive
  // here. The mimetype still comes first.
  const auto zip = [](const std::string& mimetype, const std::string& content) {
    return xlsx_build::Zip({{"mimetype", mimetype}, {"content.xml", content}});
  };
  struct Case {
    const char* name;
    std::string bytes;
    const char* kind;
  };
  // NotAList means the package is something else, Malformed that it claims to be a spreadsheet but
  // cannot be read. Without a mimetype the content decides: another root element is NotAList, a
  // spreadsheet reads normally. The XML cut at 200 bytes ends inside the root's namespace
  // declarations, before any table. 2019 is no leap year, so 29 February is refused; P1M is
  // refused as a duration, a month having no fixed length in days; and a repeat must be at least
  // one.
  const Case cases[] = {
      {"empty", "", "NotAList"},
      {"a workbook", xlsx_build::MakeWorkbook({xlsx_build::Sheet(""), "", "", false}), "NotAList"},
      {"a text document's mimetype", zip("application/vnd.oasis.opendocument.text", Content(table)),
       "NotAList"},
      {"another mimetype", zip("text/plain", Content(table)), "NotAList"},
      {"no content", xlsx_build::Zip({{"mimetype", std::string(kMimeType)}}), "Malformed"},
      {"no mimetype, other root", xlsx_build::Zip({{"content.xml", "<belge/>"}}), "NotAList"},
      {"a text document's body",
       Package("<office:document-content " + std::string(kNamespaces) +
               "><office:body><office:text><text:p>a</text:p></office:text></office:body>"
               "</office:document-content>"),
       "NotAList"},
      {"no table", Package(Content("")), "Malformed"},
      {"broken XML", Package(Content(table).substr(0, 200)), "Malformed"},
      {"broken manifest",
       xlsx_build::Zip({{"mimetype", std::string(kMimeType)},
                        {"content.xml", Content(table)},
                        {"META-INF/manifest.xml", "<manifest"}}),
       "Malformed"},
      {"a bad number",
       Package(Content(Table("A", TableRow("<table:table-cell office:value-type=\"float\" "
                                           "office:value=\"bir\"/>")))),
       "Malformed"},
      {"a bad date",
       Package(Content(Table("A", TableRow("<table:table-cell office:value-type=\"date\" "
                                           "office:date-value=\"2019-02-29\"/>")))),
       "Malformed"},
      {"a bad duration",
       Package(Content(Table("A", TableRow("<table:table-cell office:value-type=\"time\" "
                                           "office:time-value=\"P1M\"/>")))),
       "Malformed"},
      {"a bad repeat", Package(Content(Table("A", "<table:table-row table:number-rows-repeated=\"0\"/>"))),
       "Malformed"},
      {"a template", zip(std::string(kMimeType) + "-template", Content(table)), "none"},
      {"no mimetype", xlsx_build::Zip({{"content.xml", Content(table)}}), "none"},
  };
  for (const Case& c : cases) {
    // Rows are not compared: these cases are about which kind of error a package ends in, or that
    // it reads without one.
    const Read read = ReadBytes(c.bytes);
    EXPECT_EQ(KindName(read.error), c.kind) << c.name << ": " << (read.error ? read.error->message : "");
  }
}

// Each limit: a sheet just within it reads, one just beyond ends in TooLarge. Repeats
// count as the cells and rows they stand for.
TEST(OdsReader, Limits) {
  const std::string x = TextCell("x");
  // With no cells passed, this makes a run of empty rows. Placed before a filled row they count
  // towards the row limit, since they will have to be given out.
  const auto repeatedRow = [](int times, const std::string& cells) {
    return "<table:table-row table:number-rows-repeated=\"" + std::to_string(times) + "\">" + cells +
           "</table:table-row>";
  };
  // The text counts once for every repeat: three times "ab" is six bytes of row text.
  const auto repeatedCell = [](int times, const std::string& text) {
    return "<table:table-cell table:number-columns-repeated=\"" + std::to_string(times) +
           "\" office:value-type=\"string\"><text:p>" + text + "</text:p></table:table-cell>";
  };
  const auto emptyCells = [](int times) {
    return "<table:table-cell table:number-columns-repeated=\"" + std::to_string(times) + "\"/>";
  };
  struct Case {
    const char* name;
    // Each case changes one limit and leaves the others at their defaults. TooLarge does not say
    // which limit was hit, so the inputs must stay small enough not to reach another. The lambdas
    // capture nothing, which lets them convert to this plain function pointer.
    void (*set)(OdsLimits&);
    std::string within;
    std::string beyond;
  };
  // The boundaries are inclusive. Paragraph breaks count as text: "ab", a break and "c" make 4
  // bytes, "cd" instead makes 5. Row text starts afresh with each row, so two rows of 6 bytes pass
  // while one of 2 + 2 + 3 = 7 does not. Empty cells count towards the total: 2 rows of 3 make 6.
  // Depth counts from the root: document-content, body, spreadsheet, table, row, cell and
  // paragraph are 7, the first span is 8 and a nested one 9. The repeat of 2147483648 spaces must
  // be refused without overflowing or being written out.
  const Case cases[] = {
      {"columns", [](OdsLimits& l) { l.maxColumns = 3; }, TableRow(emptyCells(2) + x),
       TableRow(emptyCells(3) + x)},
      {"repeated columns", [](OdsLimits& l) { l.maxColumns = 3; }, TableRow(x + repeatedCell(2, "y")),
       TableRow(x + repeatedCell(3, "y"))},
      {"rows", [](OdsLimits& l) { l.maxRows = 3; }, repeatedRow(2, "") + TableRow(x),
       repeatedRow(3, "") + TableRow(x)},
      {"repeated rows", [](OdsLimits& l) { l.maxRows = 3; }, TableRow(x) + repeatedRow(2, x),
       TableRow(x) + repeatedRow(3, x)},
      {"cell text", [](OdsLimits& l) { l.maxCellBytes = 4; },
       TableRow("<table:table-cell><text:p>ab</text:p><text:p>c</text:p></table:table-cell>"),
       TableRow("<table:table-cell><text:p>ab</text:p><text:p>cd</text:p></table:table-cell>")},
      {"spaces", [](OdsLimits& l) { l.maxCellBytes = 4; },
       TableRow("<table:table-cell><text:p>a<text:s text:c=\"3\"/>"
                "</text:p></table:table-cell>"),
       TableRow("<table:table-cell><text:p>a<text:s text:c=\"2147483648\"/></text:p></table:table-cell>")},
      {"string value", [](OdsLimits& l) { l.maxCellBytes = 4; },
       TableRow("<table:table-cell office:string-value=\"abcd\"/>"),
       TableRow("<table:table-cell office:string-value=\"abcde\"/>")},
      {"row text", [](OdsLimits& l) { l.maxRowBytes = 6; },
       TableRow(repeatedCell(3, "ab")) + TableRow(repeatedCell(3, "cd")),
       TableRow(repeatedCell(2, "ab") + repeatedCell(1, "cde"))},
      {"cells", [](OdsLimits& l) { l.maxCells = 6; }, repeatedRow(2, emptyCells(2) + x),
       repeatedRow(2, emptyCells(2) + x) + TableRow(x)},
      {"depth", [](OdsLimits& l) { l.maxXmlDepth = 8; },
       TableRow("<table:table-cell><text:p><text:span>a</text:span></text:p></table:table-cell>"),
       TableRow("<table:table-cell><text:p><text:span><text:span>a</text:span></text:span></text:p>"
                "</table:table-cell>")},
  };
  for (const Case& c : cases) {
    // Made anew for every case, so that a limit lowered by one does not carry over to the next.
    OdsLimits limits;
    c.set(limits);
    const Read within = ReadRows(c.within, limits);
    EXPECT_EQ(within.error, std::nullopt) << c.name << ": " << within.error->message;
    EXPECT_EQ(KindName(ReadRows(c.beyond, limits).error), "TooLarge") << c.name;
  }
}

// The limits on the package and on the count of sheets, at and beyond each.
TEST(OdsReader, PackageLimits) {
  // Two tables, the second without rows: a sheet with nothing in it still counts and is listed.
  const std::string content = Content(Table("A", TableRow(TextCell("a"))) + Table("B", ""));
  const std::string bytes = Package(content);
  OdsLimits file, fileBeyond, part, partBeyond, sheets, sheetsBeyond;
  file.maxFileBytes = bytes.size();
  fileBeyond.maxFileBytes = bytes.size() - 1;
  // The part limit is set to the size of content.xml, by far the larger of the two entries, so the
  // mimetype stays well under it. The file limit above applies to the package as a whole.
  part.maxPartBytes = content.size();
  partBeyond.maxPartBytes = content.size() - 1;
  sheets.maxSheets = 2;
  sheetsBeyond.maxSheets = 1;
  struct Case {
    const char* name;
    OdsLimits limits;
    const char* kind;
  };
  const Case cases[] = {
      {"file", file, "none"},
      {"file", fileBeyond, "TooLarge"},
      {"part", part, "none"},
      {"part", partBeyond, "TooLarge"},
  };
  for (const Case& c : cases) {
    const Read read = ReadBytes(bytes, c.limits);
    EXPECT_EQ(KindName(read.error), c.kind) << c.name;
  }
  EXPECT_EQ(OpenOdsReaderFromBytes(bytes, sheets)->Sheets(), (std::vector<std::string>{"A", "B"}));
  const auto tooMany = OpenOdsReaderFromBytes(bytes, sheetsBeyond);
  // Beyond the limit the listing keeps the sheets that fit. Choosing the next one is TooLarge, not
  // the Malformed given for a sheet that does not exist, so the user learns that the file was cut
  // short by a limit.
  EXPECT_EQ(tooMany->Sheets(), std::vector<std::string>{"A"});
  EXPECT_FALSE(tooMany->SelectSheet(1));
  EXPECT_EQ(KindName(tooMany->error()), "TooLarge");
}

// Rows before a break in content.xml come out, one by one, and then the error.
TEST(OdsReader, RowsBeforeABreakComeOut) {
  const std::string rows = TableRow(TextCell("1")) + TableRow(TextCell("2")) + TableRow(TextCell("3"));
  // Two kinds of break: a value that is no number in a complete row, and a row and cell left open
  // until the closing tag of the spreadsheet arrives. The explicit std::string gives both list
  // elements one type.
  for (const std::string& broken :
       {TableRow("<table:table-cell office:value-type=\"float\" office:value=\"x\"/>"),
        std::string("<table:table-row><table:table-cell>")}) {
    // The table is opened by hand because Table() would close it, and the break has to be the last
    // thing inside it.
    const std::string content = Content("<table:table table:name=\"A\">" + rows + broken);
    const auto reader = OpenOdsReaderFromBytes(Package(content));
    Row row;
    for (const char* expected : {"1", "2", "3"}) {
      ASSERT_TRUE(reader->Next(row)) << broken;
      EXPECT_EQ(row, Row{Text(expected)});
      // The error must stay unset after each good row. A reader that looks ahead may not report
      // the fault before the rows in front of it have been taken.
      EXPECT_EQ(reader->error(), std::nullopt);
    }
    EXPECT_FALSE(reader->Next(row)) << broken;
    EXPECT_EQ(KindName(reader->error()), "Malformed") << broken;
  }
}

// A sheet of 20,000 rows with an empty one between each, stored uncompressed so that it
// spans many chunks, comes out whole and in order.
TEST(OdsReader, LongSheetAcrossChunks) {
  std::string rows;
  for (int i = 1; i <= 20000; ++i) {
    // Each pair begins with an empty row, and the number sits behind an empty cell, so a row or
    // cell lost where two chunks meet would shift what follows.
    rows +=
        "<table:table-row><table:table-cell/></table:table-row><table:table-row><table:table-cell/>"
        "<table:table-cell office:value-type=\"float\" office:value=\"" +
        std::to_string(i) + "\"/></table:table-row>";
  }
  const Read read = ReadRows(rows);
  ASSERT_EQ(read.error, std::nullopt) << read.error->message;
  // The last row holds a value, so no empty rows are trimmed and the count is exactly twice
  // 20,000.
  ASSERT_EQ(read.rows.size(), 40000u);
  for (std::size_t i = 0; i < read.rows.size(); ++i) {
    // Counting from zero, odd indexes hold the numbers: index 1 gives 1 / 2 + 1 = 1, and index
    // 39999 gives 19999 + 1 = 20000.
    const bool filled = i % 2 == 1;
    // The size is asserted first because the check below reads the second cell.
    ASSERT_EQ(read.rows[i].size(), filled ? 2u : 0u) << "row " << i + 1;
    if (filled) {
      ASSERT_EQ(read.rows[i][1], Number(static_cast<double>(i / 2 + 1), std::to_string(i / 2 + 1)));
    }
  }
}

std::string FirstBytes(const std::string& fixture) {
  std::ifstream in(FixturePath(fixture), std::ios::binary);
  std::string bytes(std::istreambuf_iterator<char>(in), {});
  // A hundred bytes are enough: a zip entry's header takes 30, the name "mimetype" 8 and the type
  // itself 46, so with no extra field the value ends at byte 84. A shorter file is returned whole.
  return bytes.substr(0, 100);
}

// The first bytes tell a spreadsheet's package from other zips and from other files.
TEST(OdsReader, IsOdsPackage) {
  EXPECT_TRUE(IsOdsPackage(FirstBytes("class_list.ods")));
  EXPECT_TRUE(IsOdsPackage(FirstBytes("huge_rows.ods")));
  // A whole package is accepted as well as its beginning, so callers need not cut the bytes to a
  // certain length.
  EXPECT_TRUE(IsOdsPackage(Package(Content(""))));
  EXPECT_FALSE(IsOdsPackage(FirstBytes("text_document.ods")));
  EXPECT_FALSE(IsOdsPackage(FirstBytes("not_a_zip.ods")));
  EXPECT_FALSE(IsOdsPackage(FirstBytes("class_list.ods").substr(0, 60)));  // cut inside the mimetype
  EXPECT_FALSE(IsOdsPackage(""));
  EXPECT_FALSE(IsOdsPackage(xlsx_build::MakeWorkbook({xlsx_build::Sheet(""), "", "", false})));
  EXPECT_FALSE(IsOdsPackage(Package(Content(""), true)));  // the mimetype deflated
  // The same two entries in the other order: the type must be in the first entry to be recognised
  // from the opening bytes.
  EXPECT_FALSE(
      IsOdsPackage(xlsx_build::Zip({{"content.xml", Content("")}, {"mimetype", std::string(kMimeType)}})));
  // The template's type begins with the spreadsheet's, so matching the start of the value is not
  // enough; where it ends counts too. This check is stricter than the reader, which opens such a
  // template without an error.
  EXPECT_FALSE(IsOdsPackage(xlsx_build::Zip({{"mimetype", std::string(kMimeType) + "-template"}}, false)));
}

}  // namespace
}  // namespace yas::formats
