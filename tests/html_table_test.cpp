// SPDX-License-Identifier: GPL-3.0-or-later
// The web-page table reader: "Excel'e aktar" files and pages as sheets, cell text as a
// browser shows it, spans, encodings, hostile pages, and libxml2 kept quiet.
#include <gtest/gtest.h>
#include <iconv.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "formats/html_table.h"

namespace yas::formats {
namespace {

using Records = std::vector<std::vector<std::string>>;

struct ReadResult {
  Records records;
  std::optional<FormatError> error;
};

ReadResult ReadAll(RowReader& reader) {
  ReadResult result;
  Row row;
  while (reader.Next(row)) {
    auto& texts = result.records.emplace_back();
    for (const Cell& cell : row) {
      EXPECT_TRUE(!cell.date && !cell.number) << cell.text;
      texts.push_back(cell.text);
    }
  }
  result.error = reader.error();
  return result;
}

ReadResult Read(std::string bytes, HtmlLimits limits = {}) {
  return ReadAll(*OpenHtmlTableReader(std::move(bytes), limits));
}

std::string Fixture(const char* name) {
  std::ifstream file(std::string(YAS_TEST_DATA "/") + name, std::ios::binary);
  EXPECT_TRUE(file) << name;
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// UTF-8 text in another encoding by glibc's converter.
std::string Convert(std::string_view utf8, const char* to) {
  const iconv_t cd = iconv_open(to, "UTF-8");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << to;
  std::string out(utf8.size() * 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  std::size_t inLeft = utf8.size();
  char* outPtr = out.data();
  std::size_t outLeft = out.size();
  EXPECT_NE(iconv(cd, &in, &inLeft, &outPtr, &outLeft), static_cast<std::size_t>(-1)) << to;
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return out;
}

void ExpectError(const ReadResult& result, FormatError::Kind kind, const std::string& message,
                 const char* name = "") {
  ASSERT_TRUE(result.error) << name;
  EXPECT_EQ(result.error->kind, kind) << name;
  EXPECT_EQ(result.error->message, message) << name;
}

// What a school web system's "Excel'e aktar" button saves (Windows-1254, a title row
// over five columns, Excel's number formats, letters outside the code page as
// references), written by tests/data/make_web_fixtures.py.
TEST(HtmlTableReader, ExcelExportFile) {
  const auto reader = OpenHtmlTableReader(Fixture("web_listesi.xls"));
  EXPECT_EQ(reader->Sheets(), std::vector<std::string>{"Tablo 1"});
  const ReadResult result = ReadAll(*reader);
  EXPECT_FALSE(result.error);
  EXPECT_EQ(result.records,
            (Records{{"ATATÜRK İLKOKULU\n2024-2025 1/A Sınıfı Öğrenci Listesi"},
                     {"S.No", "Okul No", "Adı Soyadı", "Cinsiyeti", "Doğum Tarihi"},
                     {"1", "1021", "ÇAĞRI ÖZTÜRK", "Erkek", "15.03.2019"},
                     {"2", "1022", "Şükrü IŞIK", "Erkek", "01.12.2018"},
                     {"3", "1023", "İPEK GÜNEŞ", "Kız", "30.09.2019"},
                     {"4", "1024", "Rəşad ƏLİYEV", "\u00A0", "29.02.2020"},
                     {"5", "1025", "Gülşen Doğan & Kaya", "Kız", "31.12.2018"},
                     {"Toplam", "", "", "", "5 öğrenci"}}));
}

// A UTF-8 page whose first table lays the page out and whose second, with a caption,
// holds the list; a script holds table tags in a string. Sheets restart when selected.
TEST(HtmlTableReader, LayoutTableThenList) {
  const auto reader = OpenHtmlTableReader(Fixture("web_iki_tablo.html"));
  EXPECT_EQ(reader->Sheets(), (std::vector<std::string>{"Tablo 1", "1-B Sınıfı Öğrenci Listesi"}));
  const Records layout = {{"", "Hoş geldiniz, Öğretmen | Çıkış"}};
  const Records list = {{"Sıra", "Adı Soyadı", "Doğum Tarihi"},
                        {"1", "Zeynep ÇELİK", "05.03.2018"},
                        {"2", "Ali\nKAYA", "12.11.2017"},
                        {"3", "Elif & Nur Şahin", "2018-07-09"}};
  EXPECT_EQ(ReadAll(*reader).records, layout);

  ASSERT_TRUE(reader->SelectSheet(1));
  Row row;
  ASSERT_TRUE(reader->Next(row));
  ASSERT_TRUE(reader->SelectSheet(1));  // half read, from its start again
  ReadResult result = ReadAll(*reader);
  EXPECT_FALSE(result.error);
  EXPECT_EQ(result.records, list);

  ASSERT_TRUE(reader->SelectSheet(0));
  EXPECT_EQ(ReadAll(*reader).records, layout);

  EXPECT_FALSE(reader->SelectSheet(2));
  ExpectError(ReadAll(*reader), FormatError::Kind::NotAList, "Dosyada 3. tablo yok; 2 tablo var.");
  ASSERT_TRUE(reader->SelectSheet(1));
  result = ReadAll(*reader);
  EXPECT_FALSE(result.error);
  EXPECT_EQ(result.records, list);
}

// A cell's text as a browser shows it; each row is one cell's HTML and its text.
TEST(HtmlTableReader, CellText) {
  struct Case {
    const char* name;
    std::string html;
    std::string text;
  };
  const Case cases[] = {
      {"white space collapsed and trimmed", " \t Ayşe \r\n  Yılmaz \n", "Ayşe Yılmaz"},
      {"<br> a line break, spaces around it dropped", "Ayşe <br> Yılmaz", "Ayşe\nYılmaz"},
      {"two <br/>, an empty line", "a<br/><br/>b", "a\n\nb"},
      {"<br> at the ends dropped", "<br>a<br>", "a"},
      {"inline tags add nothing", "Ay<b>şe</b> <i>Nur</i><span></span>", "Ayşe Nur"},
      {"blocks on lines of their own", "<div>Ayşe</div><div> Nur </div>", "Ayşe\nNur"},
      {"a paragraph between texts", "a<p>b</p>c", "a\nb\nc"},
      {"entities", "&amp;&lt;&gt;&quot;&#305;&#x130;&uuml;&ccedil;", "&<>\"ıİüç"},
      {"&nbsp; kept, not collapsed", "&nbsp;a&nbsp; b", "\u00A0a\u00A0 b"},
      {"comment", "a<!-- <td>x</td> -->b", "ab"},
      {"script and style", "a<script>var s = '<td>x</td>';</script><style>td{}</style>b", "ab"},
      {"nested table left out", "a<table><tr><td>iç</td></tr></table>b", "a\nb"},
      {"image", "<img src=\"x.png\" alt=\"resim\">a", "a"},
      {"only white space", " \n\t ", ""},
  };
  for (const Case& c : cases) {
    const ReadResult result = Read("<table><tr><td>" + c.html + "</td><td>x</td></tr></table>");
    EXPECT_FALSE(result.error) << c.name;
    EXPECT_EQ(result.records, (Records{{c.text, "x"}})) << c.name;
  }
}

// Rows and columns as HTML's table model lays them out: spans keep every value in its
// column, as a browser shows the table.
TEST(HtmlTableReader, Layout) {
  struct Case {
    const char* name;
    std::string html;  // inside <table>
    Records records;
  };
  const Case cases[] = {
      {"colspan", "<tr><td colspan=3>a<td>b", {{"a", "", "", "b"}}},
      {"colspan last: no empty cells after", "<tr><td>a<td colspan=3>b", {{"a", "b"}}},
      {"rowspan", "<tr><td rowspan=2>a<td>b<tr><td>c", {{"a", "b"}, {"", "c"}}},
      {"rowspan in the middle, longer than the table",
       "<tr><td>a<td rowspan=9>b<td>c<tr><td>d<td>e<tr><td>f<td>g",
       {{"a", "b", "c"}, {"d", "", "e"}, {"f", "", "g"}}},
      {"colspan and rowspan", "<tr><td colspan=2 rowspan=2>a<td>b<tr><td>c<tr><td>d<td>e<td>f",
       {{"a", "", "b"}, {"", "", "c"}, {"d", "e", "f"}}},
      {"rowspans side by side", "<tr><td rowspan=2>a<td rowspan=3>b<td>c<tr><td>d<tr><td>e<td>f",
       {{"a", "b", "c"}, {"", "", "d"}, {"e", "", "f"}}},
      {"rowspan ends with its row group",
       "<tbody><tr><td rowspan=5>a<td>b</tbody><tbody><tr><td>c<td>d</tbody>",
       {{"a", "b"}, {"c", "d"}}},
      {"rowspan=0 runs to the group's end",
       "<tbody><tr><td rowspan=0>a<td>b<tr><td>c<tr><td>d</tbody><tr><td>e",
       {{"a", "b"}, {"", "c"}, {"", "d"}, {"e"}}},
      {"colspan over a rowspan from above", "<tr><td>a<td rowspan=2>b<tr><td colspan=2>c<td>d",
       {{"a", "b"}, {"c", "", "d"}}},
      {"span values read as browsers do",
       "<tr><td colspan=0>a<td colspan=\" 2px\">b<td colspan=x>c<td colspan=-1>d<td colspan>e",
       {{"a", "b", "", "c", "d", "e"}}},
      {"cells before any <tr>", "<td>a<td>b<tr><td>c", {{"a", "b"}, {"c"}}},
      {"thead, tbody, tfoot and th",
       "<thead><tr><th>A<th>B</thead><tbody><tr><td>1<td>2</tbody><tfoot><tr><td>T</tfoot>",
       {{"A", "B"}, {"1", "2"}, {"T"}}},
      {"end tags left out", "<tr><td>a<td>b<tr><td>c", {{"a", "b"}, {"c"}}},
      {"upper case", "<TR><TD COLSPAN=2>a<TD>b</TD></TR>", {{"a", "", "b"}}},
      {"empty rows and cells", "<tr></tr><tr><td></td><td> </td></tr><tr><td></td><td>x",
       {{}, {}, {"", "x"}}},
      {"caption is no row", "<caption>Başlık</caption><tr><td>a", {{"a"}}},
      {"a nested table's rows are its own",
       "<tr><td>a<table><tr><td>x<tr><td>y</table></td><td>b<tr><td>c", {{"a", "b"}, {"c"}}},
      {"no rows", "", {}},
  };
  for (const Case& c : cases) {
    const ReadResult result = Read("<table>" + c.html + "</table>");
    EXPECT_FALSE(result.error) << c.name;
    EXPECT_EQ(result.records, c.records) << c.name;
  }
}

// Every table is a sheet, nested ones too, in the order they start; a caption names
// one, on one line and short.
TEST(HtmlTableReader, Sheets) {
  std::string longCaption = "a";
  for (int i = 0; i < 60; ++i) longCaption += "ı";
  const auto reader = OpenHtmlTableReader(
      "<table><caption>Dış <br>tablo</caption><tr><td>a<table><tr><td>iç</table>b</table>"
      "<table><caption> </caption><tr><td>son</table>"
      "<table><caption>" + longCaption + "</caption><tr><td>uzun</table>");
  // The last name is cut at 100 bytes, which would fall inside a letter.
  EXPECT_EQ(reader->Sheets(), (std::vector<std::string>{"Dış tablo", "Tablo 2", "Tablo 3",
                                                        longCaption.substr(0, 99) + "…"}));
  EXPECT_EQ(ReadAll(*reader).records, (Records{{"a\nb"}}));
  const Records expected[] = {{{"a\nb"}}, {{"iç"}}, {{"son"}}, {{"uzun"}}};
  for (std::size_t i = 0; i < 4; ++i) {
    ASSERT_TRUE(reader->SelectSheet(i));
    const ReadResult result = ReadAll(*reader);
    EXPECT_FALSE(result.error) << i;
    EXPECT_EQ(result.records, expected[i]) << i;
  }
}

// The encoding: a byte-order mark first, then a <meta>, then whether the page is UTF-8.
// The Windows-1254 bytes are glibc's CP1254 of the Turkish letters.
TEST(HtmlTableReader, Encodings) {
  const std::string cell = "<table><tr><td>";
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"<meta charset> windows-1254", "<meta charset=\"windows-1254\">" + cell + "\xDD\xFE\xFD\xF0\x80",
       "İşığ€"},
      {"<meta http-equiv> windows-1254",
       "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=Windows-1254\">" + cell +
           "\xDD\xFE\xFD",
       "İşı"},
      {"iso-8859-9: 0x80-0x9F are controls",
       "<meta http-equiv=content-type content='text/html;charset=ISO-8859-9'>" + cell + "\xFD\x80\x9F",
       "ı\u0080\u009F"},
      {"latin5", "<meta charset=latin5>" + cell + "\xDE\x9E", "Ş\u009E"},
      {"utf-8 declared, a Windows-1254 byte among it", "<meta charset=utf-8>" + cell + "Işık \xFD",
       "Işık ı"},
      {"nothing declared, UTF-8", cell + "Işık 😀", "Işık 😀"},
      {"nothing declared, not UTF-8", cell + "I\xFE\xFDk", "Işık"},
      {"another declared: as if none", "<meta charset=\"iso-8859-1\">" + cell + "\xFD", "ı"},
      {"a <meta> in a comment does not count", "<!-- <meta charset=windows-1254> -->" + cell + "ı",
       "ı"},
      {"UTF-8 mark over <meta>", "\xEF\xBB\xBF<meta charset=windows-1254>" + cell + "ı", "ı"},
      {"an XML declaration does not count",
       "<?xml version=\"1.0\" encoding=\"windows-1254\"?><html>" + cell + "ı", "ı"},
      {"UTF-16LE mark",
       "\xFF\xFE" + Convert("<meta charset=windows-1254>" + cell + "Öğrenci 😀", "UTF-16LE"),
       "Öğrenci 😀"},
      {"UTF-16BE mark", "\xFE\xFF" + Convert(cell + "Öğrenci 😀", "UTF-16BE"), "Öğrenci 😀"},
      {"UTF-16 with an odd last byte", "\xFF\xFE" + Convert(cell + "ş</td><td>x", "UTF-16LE") + "y",
       "ş"},
  };
  for (const Case& c : cases) {
    const ReadResult result = Read(c.bytes);
    EXPECT_FALSE(result.error) << c.name;
    ASSERT_FALSE(result.records.empty()) << c.name;
    EXPECT_EQ(result.records[0].at(0), c.text) << c.name;
  }
}

// libxml2 is given the page a chunk at a time: wherever a chunk ends (inside a letter, a
// surrogate pair, an entity, a tag), the rows come out the same, in every encoding. The
// page is longer than a chunk, and shifted by one byte (two in UTF-16) at a time over
// more than a row, so that an edge falls on every place of a row.
TEST(HtmlTableReader, ChunkEdges) {
  // Windows-1254 has no 😀: a page in it gives a reference.
  std::string rows;
  std::string rows1254;
  Records expected;
  for (int i = 0; rows.size() < 66'000; ++i) {
    const auto row = [&](const char* emoji) {
      return "<tr><td>&#304;" + std::to_string(i) + "<td>ş <b>" + emoji +
             "</b>&amp;\n Ö</td><td colspan=2>ı<td>ç\n";
    };
    rows += row("😀");
    rows1254 += row("&#128512;");
    expected.push_back({"İ" + std::to_string(i), "ş 😀& Ö", "ı", "", "ç"});
  }
  for (std::size_t shift = 0; shift < 64; ++shift) {
    const std::string start = "<table><!--" + std::string(shift, '-') + "-->";
    const std::string page = start + rows + "</table>";
    const std::pair<std::string, std::string> encoded[] = {
        {"UTF-8", page},
        {"Windows-1254", "<meta charset=windows-1254>" + Convert(start + rows1254 + "</table>", "CP1254")},
        {"UTF-16LE", "\xFF\xFE" + Convert(page, "UTF-16LE")},
        {"UTF-16BE", "\xFE\xFF" + Convert(page, "UTF-16BE")},
    };
    for (const auto& [name, bytes] : encoded) {
      const ReadResult result = Read(bytes);
      EXPECT_FALSE(result.error) << name << " " << shift;
      ASSERT_EQ(result.records, expected) << name << " " << shift;
    }
  }
}

// The caller's row is reused: nothing of an earlier row, or of what the caller put in
// it, stays.
TEST(HtmlTableReader, OverwritesTheCallersRow) {
  const auto reader = OpenHtmlTableReader("<table><tr><td>a<td>b<tr><td colspan=2>c<td>d</table>");
  Row row(5, Cell{"eski", std::chrono::sys_days{}, 1.5});
  ASSERT_TRUE(reader->Next(row));
  EXPECT_EQ(row, (Row{Cell{"a"}, Cell{"b"}}));
  ASSERT_TRUE(reader->Next(row));
  EXPECT_EQ(row, (Row{Cell{"c"}, Cell{}, Cell{"d"}}));
  EXPECT_FALSE(reader->Next(row));
  EXPECT_FALSE(reader->error());
}

// Spans count as maxSpan at most; what a few bytes of spans would make is bounded by
// the columns and cells allowed.
TEST(HtmlTableReader, HugeSpans) {
  ReadResult result = Read("<table><tr><td colspan=99999999>a<td>b</table>");
  EXPECT_FALSE(result.error);
  ASSERT_EQ(result.records.size(), 1u);
  ASSERT_EQ(result.records[0].size(), 1001u);
  EXPECT_EQ(result.records[0][1000], "b");

  std::string tall = "<table><tr><td rowspan=99999999>a<td>b";
  for (int i = 0; i < 1100; ++i) tall += "<tr><td>c";
  result = Read(tall + "</table>");
  EXPECT_FALSE(result.error);
  ASSERT_EQ(result.records.size(), 1101u);
  EXPECT_EQ(result.records[999], (std::vector<std::string>{"", "c"}));
  EXPECT_EQ(result.records[1000], (std::vector<std::string>{"c"}));

  std::string wide = "<table><tr>";
  for (int i = 0; i < 17; ++i) wide += "<td colspan=1000>x";
  result = Read(wide + "</table>");
  EXPECT_FALSE(result.error);
  ASSERT_EQ(result.records.size(), 1u);
  EXPECT_EQ(result.records[0].size(), 16'001u);
  ExpectError(Read(wide + "<td>y</table>"), FormatError::Kind::TooLarge,
              "Tablonun 1. satırında çok fazla sütun var (en çok 16384).");

  // Each row below the block takes 1000 places; the limit is met after 100 of them.
  HtmlLimits limits;
  limits.maxCells = 100'000;
  std::string block = "<table><tr><td rowspan=1000 colspan=1000>a";
  for (int i = 0; i < 200; ++i) block += "<tr>";
  result = Read(block + "</table>", limits);
  ExpectError(result, FormatError::Kind::TooLarge, "Tabloda çok fazla hücre var (en çok 100000).");
  EXPECT_TRUE(result.records.empty());
}

// Pages built to hurt: each is refused with its own message, or read within bounds.
TEST(HtmlTableReader, HostilePages) {
  HtmlLimits small;
  small.maxFileBytes = 100;
  small.maxCellBytes = 10;
  small.maxTables = 3;
  struct Case {
    const char* name;
    std::string bytes;
    FormatError::Kind kind;
    std::string message;
  };
  std::string deepDivs = "<table><tr><td>";
  for (int i = 0; i < 300; ++i) deepDivs += "<div>";
  std::string deepTables;
  for (int i = 0; i < 300; ++i) deepTables += "<table><tr><td>";
  std::string manyTables;
  for (int i = 0; i < 5000; ++i) manyTables += "<table></table>";
  const Case cases[] = {
      {"deep elements", deepDivs + "x", FormatError::Kind::TooLarge,
       "Dosyadaki HTML öğeleri çok fazla iç içe geçmiş (en çok 256 düzey)."},
      {"deep tables", deepTables + "x", FormatError::Kind::TooLarge,
       "Dosyadaki HTML öğeleri çok fazla iç içe geçmiş (en çok 256 düzey)."},
      {"many tables", manyTables, FormatError::Kind::TooLarge,
       "Dosyada çok fazla tablo var (en çok 4096)."},
      {"no table", "<html><body><p>Liste yok.</p></body></html>", FormatError::Kind::NotAList,
       "Dosyada tablo yok."},
      {"a zip", std::string("PK\x03\x04\x14\0\0\0\x08\0", 10), FormatError::Kind::NotAList,
       "Dosyada tablo yok."},
      {"empty", "", FormatError::Kind::NotAList, "Dosya boş."},
  };
  for (const Case& c : cases) {
    const auto reader = OpenHtmlTableReader(c.bytes);
    EXPECT_TRUE(reader->Sheets().empty()) << c.name;
    EXPECT_FALSE(reader->SelectSheet(0)) << c.name;
    ExpectError(ReadAll(*reader), c.kind, c.message, c.name);
  }
  ExpectError(Read(std::string(101, ' '), small), FormatError::Kind::TooLarge,
              "Dosya çok büyük (en çok 100 bayt).");
  ExpectError(Read("<table><tr><td>x<td>01234567890</table>", small), FormatError::Kind::TooLarge,
              "Tablonun 1. satırındaki bir hücre çok uzun (en çok 10 bayt).");
  ExpectError(Read("<table></table><table></table><table></table><table>", small),
              FormatError::Kind::TooLarge, "Dosyada çok fazla tablo var (en çok 3).");

  // Binary junk, NUL bytes and all; then, without its '<' (which start tags that nest),
  // before and after a table.
  std::string junk;
  std::uint32_t seed = 12345;
  for (int i = 0; i < 200'000; ++i) {
    seed = seed * 1103515245 + 12345;
    junk.push_back(static_cast<char>(seed >> 24));
  }
  ExpectError(Read(junk), FormatError::Kind::NotAList, "Dosyada tablo yok.");
  std::replace(junk.begin(), junk.end(), '<', '>');
  const ReadResult afterJunk = Read(junk + "<table><tr><td>a<td>b</table>" + junk);
  EXPECT_FALSE(afterJunk.error);
  EXPECT_EQ(afterJunk.records, (Records{{"a", "b"}}));
}

int structuredReports = 0;
int genericReports = 0;
void CountStructured(void*, xmlErrorPtr) { ++structuredReports; }
void CountGeneric(void*, const char*, ...) { ++genericReports; }

// libxml2 reports to handlers global to the thread: the program's own get none of the
// page's errors, nothing reaches standard error, and the handlers are back afterwards.
TEST(HtmlTableReader, LibxmlKeptQuiet) {
  int context = 0;
  xmlSetStructuredErrorFunc(&context, CountStructured);
  xmlSetGenericErrorFunc(&context, CountGeneric);
  testing::internal::CaptureStderr();
  const ReadResult result =
      Read("<table><tr><td>a</b></foo><td>&foo; &amp &#xD800; \x01</td></tr></table></x><p>");
  const std::string written = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(result.error);
  EXPECT_EQ(result.records.size(), 1u);
  EXPECT_EQ(written, "");
  EXPECT_EQ(structuredReports, 0);
  EXPECT_EQ(genericReports, 0);
  EXPECT_EQ(xmlStructuredError, CountStructured);
  EXPECT_EQ(xmlStructuredErrorContext, &context);
  EXPECT_EQ(xmlGenericError, CountGeneric);
  EXPECT_EQ(xmlGenericErrorContext, &context);
  xmlSetStructuredErrorFunc(nullptr, nullptr);
  xmlSetGenericErrorFunc(nullptr, nullptr);
}

// What the first bytes of a file say: pages and fragments that hold a table, as web
// systems and Excel write them, against the other files a list may come in.
TEST(LooksLikeHtml, FirstBytes) {
  struct Case {
    const char* name;
    std::string bytes;
    bool html;
  };
  const Case cases[] = {
      {"Excel's HTML",
       "<html xmlns:o=\"urn:schemas-microsoft-com:office:office\"\r\n"
       "xmlns:x=\"urn:schemas-microsoft-com:office:excel\">",
       true},
      {"HTML5", "<!DOCTYPE html>\n<html lang=\"tr\">", true},
      {"HTML 4 doctype", "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">", true},
      {"XHTML", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE html PUBLIC \"-//W3C//DTD "
                "XHTML 1.0 Strict//EN\">",
       true},
      {"a bare table after a mark and blank lines", "\xEF\xBB\xBF \r\n\r\n<TABLE border=1>", true},
      {"<meta> then a table", "<meta http-equiv=\"Content-Type\" content=\"text/html; "
                              "charset=windows-1254\">\r\n<table border=1>",
       true},
      {"a comment first", "<!-- Excel'e aktar -->\n<html>", true},
      {"<style> then a table", "<style>td { mso-number-format:\"\\@\"; }</style><table>", true},
      {"UTF-16LE", "\xFF\xFE" + Convert("<html><body><table>", "UTF-16LE"), true},
      {"UTF-16BE, cut in a unit", "\xFE\xFF" + Convert("<table>", "UTF-16BE") + std::string(1, '\0'), true},
      {"Excel's XML spreadsheet",
       "<?xml version=\"1.0\"?>\n<?mso-application progid=\"Excel.Sheet\"?>\n<Workbook "
       "xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"><Worksheet><Table>",
       false},
      {"<meta> without a table in the sample", "<meta charset=utf-8><p>Liste", false},
      {"CSV with a tag in a field", "S.No;Adı Soyadı\n1;<table>\n", false},
      {"a zip", std::string("PK\x03\x04\x14\0\0\0", 8), false},
      {"UTF-16 text", "\xFF\xFE" + Convert("S.No\tAdı\r\n", "UTF-16LE"), false},
      {"a comment never closed", "<!-- <html>", false},
      {"a tag that only starts like one", "<tablet><table>", false},
      {"empty", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(LooksLikeHtml(c.bytes), c.html) << c.name;
}

}  // namespace
}  // namespace yas::formats
