// SPDX-License-Identifier: GPL-3.0-or-later
// CSV class lists: dialect detection, quoting, line ends, encodings, limits, and the
// writer read back.
#include <gtest/gtest.h>
#include <iconv.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "formats/csv.h"

namespace yas::formats {
namespace {

using Records = std::vector<std::vector<std::string>>;

struct ReadResult {
  Records records;
  std::optional<FormatError> error;
};

Cell TextCell(std::string text) {
  Cell cell;
  cell.text = std::move(text);
  return cell;
}

ReadResult ReadAll(RowReader& reader) {
  ReadResult result;
  Row row;
  while (reader.Next(row)) {
    auto& texts = result.records.emplace_back();
    for (const Cell& cell : row) texts.push_back(cell.text);
  }
  result.error = reader.error();
  return result;
}

ReadResult ReadBytes(const std::string& bytes, std::size_t maxRecordBytes = 16u << 20) {
  std::istringstream in(bytes);
  return ReadAll(*OpenCsvReader(in, maxRecordBytes));
}

ReadResult ReadBytes(const std::string& bytes, CsvDialect dialect) {
  std::istringstream in(bytes);
  return ReadAll(*OpenCsvReader(in, dialect));
}

// Samples in the shapes spreadsheets and school systems save class lists in; the
// Windows-1254 bytes are what `iconv -t CP1254` gives for the Turkish header.
TEST(DetectCsvDialect, Samples) {
  struct Case {
    const char* name;
    std::string sample;
    char separator;
    TextEncoding encoding;
    bool byteOrderMark;
  };
  const Case cases[] = {
      {"UTF-8 with BOM, ';'", "\xEF\xBB\xBF" "Adı Soyadı;Doğum Tarihi\r\nAyşe Kaya;05.03.2018\r\n",
       ';', TextEncoding::Utf8, true},
      {"Windows-1254, ';'", "Ad\xFD Soyad\xFD;Do\xF0um Tarihi\r\nAy\xFE" "e Kaya;05.03.2018\r\n",
       ';', TextEncoding::Windows1254, false},
      {"',' with quoted commas", "Ad,Tarih\n\"Kaya, Ayşe\",05.03.2018\n\"Işık, Ali\",1.2.2018\n",
       ',', TextEncoding::Utf8, false},
      {"tab", "Ad\tTarih\tSınıf\nAyşe\t05.03.2018\t1-A\nAli\t01.02.2018\t1-B\n", '\t',
       TextEncoding::Utf8, false},
      // A ';' inside quotes would tie with ',' (and win the tie) if counted.
      {"';' inside quotes", "\"Kaya; Ayşe\",1\n\"Işık; Ali\",2\n", ',', TextEncoding::Utf8, false},
      // Decimal commas on every line tie with ';': the preferred one wins.
      {"';' with decimal commas", "Ad;Boy\nAyşe;1,12\nAli;1,08\n", ';', TextEncoding::Utf8,
       false},
      {"',' with one ';' in a name", "Ad,Tarih\nAyşe;Nur,05.03.2018\nAli,01.02.2018\n", ',',
       TextEncoding::Utf8, false},
      {"',' with quoted line breaks", "Ad,Adres\nAyşe,\"Cad. 1\nAnkara\"\nAli,\"Sok. 2\nİzmir\"\n",
       ',', TextEncoding::Utf8, false},
      {"one column", "Adı Soyadı\nAyşe Kaya\nAli Işık\n", ';', TextEncoding::Utf8, false},
      {"one column, one name with a comma", "Adı Soyadı\nKaya, Ayşe\nAli Işık\nVeli Er\n", ';',
       TextEncoding::Utf8, false},
      // A separator counts where more than half the records share its count: half is not.
      {"one column, half the names with a comma", "Adı Soyadı\nKaya, Ayşe\nIşık, Ali\nVeli Er\n", ';',
       TextEncoding::Utf8, false},
      {"',' in three records of five", "Soyadı, Adı\nKaya, Ayşe\nIşık, Ali\nVeli Er\nCan Öz\n", ',',
       TextEncoding::Utf8, false},
      {"empty lines ignored", "\n\nAd\tTarih\n\nAyşe\t05.03.2018\n\n", '\t', TextEncoding::Utf8,
       false},
      {"empty", "", ';', TextEncoding::Utf8, false},
      // The sample ends inside 'Ş' (C5 9E): still UTF-8.
      {"UTF-8 cut at the end", "Ad;Soyad\nAli;\xC5", ';', TextEncoding::Utf8, false},
      // The same lead byte followed by a letter is no UTF-8.
      {"lone lead byte", "Ad;Soyad\nAli;\xC5n", ';', TextEncoding::Windows1254, false},
  };
  for (const Case& c : cases) {
    const CsvDialect dialect = DetectCsvDialect(c.sample);
    EXPECT_EQ(dialect.separator, c.separator) << c.name;
    EXPECT_EQ(dialect.encoding, c.encoding) << c.name;
    EXPECT_EQ(dialect.byteOrderMark, c.byteOrderMark) << c.name;
  }
}

// RFC 4180's quoting and line ends, and what the reader does where a file breaks them.
TEST(CsvReader, Records) {
  struct Case {
    const char* name;
    std::string input;
    Records records;
  };
  const Case cases[] = {
      {"separator inside quotes", "a;\"b;c\";d\n", {{"a", "b;c", "d"}}},
      {"doubled quotes", "\"say \"\"hi\"\"\";\"\"\"\"\n", {{"say \"hi\"", "\""}}},
      {"line breaks inside quotes", "\"l1\nl2\";x\r\n\"l3\r\nl4\";y\n\"a\rb\"",
       {{"l1\nl2", "x"}, {"l3\r\nl4", "y"}, {"a\rb"}}},
      {"LF, CRLF and lone CR", "a\nb\r\nc\rd", {{"a"}, {"b"}, {"c"}, {"d"}}},
      {"last line without a line end", "a;b\nc;d", {{"a", "b"}, {"c", "d"}}},
      {"line end at the end", "a;b\r\n", {{"a", "b"}}},
      {"empty line", "a\n\nb\n", {{"a"}, {""}, {"b"}}},
      {"CR then CRLF", "a\r\r\nb", {{"a"}, {""}, {"b"}}},
      {"nothing", "", {}},
      {"empty fields", ";;\n;", {{"", "", ""}, {"", ""}}},
      {"empty quoted field", "\"\";x\n", {{"", "x"}}},
      {"quoted field at the end", "a;\"b\"", {{"a", "b"}}},
      {"spaces kept, so a quote after one is text", " a ; \"b\" \n", {{" a ", " \"b\" "}}},
      {"quote inside an unquoted field", "5\" disk;a\"b\"\n", {{"5\" disk", "a\"b\""}}},
      {"text after the closing quote", "\"ab\"cd;e\n", {{"abcd", "e"}}},
      {"quote open at the end", "a;\"open;x\ny", {{"a", "open;x\ny"}}},
  };
  for (const Case& c : cases) {
    const ReadResult result = ReadBytes(c.input, CsvDialect{});
    EXPECT_FALSE(result.error) << c.name;
    EXPECT_EQ(result.records, c.records) << c.name;
  }
}

// Reading with detection: the separator found is the one that splits.
TEST(CsvReader, SplitsOnTheDetectedSeparator) {
  EXPECT_EQ(ReadBytes("Ad,Not\n\"Kaya, Ayşe\",5;6\n").records,
            (Records{{"Ad", "Not"}, {"Kaya, Ayşe", "5;6"}}));
  EXPECT_EQ(ReadBytes("Ad\tNot\nAyşe, Nur\t5\n").records,
            (Records{{"Ad", "Not"}, {"Ayşe, Nur", "5"}}));
  EXPECT_EQ(ReadBytes("Adı Soyadı\nKaya, Ayşe\nIşık, Ali\nVeli Er\n").records,
            (Records{{"Adı Soyadı"}, {"Kaya, Ayşe"}, {"Işık, Ali"}, {"Veli Er"}}));
}

// The caller's row is reused: cells left from a longer record go, and nothing of an
// earlier record's date or number stays on a cell.
TEST(CsvReader, OverwritesTheCallersRow) {
  std::istringstream in("a;b\nc;d;e\n");
  const auto reader = OpenCsvReader(in);
  Row row(5, Cell{"old", std::chrono::sys_days{}, 1.5});
  ASSERT_TRUE(reader->Next(row));
  EXPECT_EQ(row, (Row{TextCell("a"), TextCell("b")}));
  ASSERT_TRUE(reader->Next(row));
  EXPECT_EQ(row, (Row{TextCell("c"), TextCell("d"), TextCell("e")}));
  EXPECT_FALSE(reader->Next(row));
  EXPECT_FALSE(reader->error());
}

// Every byte 0x80-0xFF against glibc's own CP1254 converter; the seven bytes the code
// page leaves unassigned (glibc refuses them) become C1 controls.
TEST(Windows1254ToUtf8, MatchesIconv) {
  const iconv_t cd = iconv_open("UTF-8", "CP1254");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  for (int b = 0x80; b <= 0xFF; ++b) {
    char in[1] = {static_cast<char>(b)};
    char out[8] = {};
    char* inPtr = in;
    char* outPtr = out;
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    const bool assigned = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1);
    const std::string expected =
        assigned ? std::string(out, sizeof out - outLeft)
                 : std::string{static_cast<char>(0xC2), static_cast<char>(b)};
    EXPECT_EQ(Windows1254ToUtf8(std::string(1, static_cast<char>(b))), expected) << std::hex << b;
  }
  iconv_close(cd);
  EXPECT_EQ(Windows1254ToUtf8("\xE7\xF0\xFD\xDD\xF6\xFE\xFC\xC7\xD0\xD6\xDE\xDC" "abc"),
            "çğıİöşüÇĞÖŞÜabc");
}

// A class list saved by a spreadsheet set to Turkish on Windows (CP1254, CRLF), made
// with `iconv -t CP1254` from the names below.
TEST(CsvReader, Windows1254ClassList) {
  std::ifstream file(YAS_TEST_DATA "/class_list_1254.csv", std::ios::binary);
  ASSERT_TRUE(file);
  const ReadResult result = ReadAll(*OpenCsvReader(file));
  EXPECT_FALSE(result.error);
  EXPECT_EQ(result.records, (Records{{"Sıra", "Adı Soyadı", "Doğum Tarihi"},
                                     {"1", "Çağrı Öztürk", "14.02.2018"},
                                     {"2", "Gülşen Işık", "03.09.2017"},
                                     {"3", "İbrahim ÜNAL", "27.11.2018"},
                                     {"4", "Şükrü Göçmen", "30.06.2019"},
                                     {"5", "Ayşe DOĞAN", "05.01.2018"}}));
}

TEST(CsvReader, Windows1254InsideQuotes) {
  EXPECT_EQ(ReadBytes("Ad\xFD;Not\n\"\xDE" "en; \xC7" "elik\";5\n").records,
            (Records{{"Adı", "Not"}, {"Şen; Çelik", "5"}}));
}

// In a UTF-8 file, bytes outside well-formed sequences are read as Windows-1254 and
// the well-formed ones around them kept.
TEST(CsvReader, InvalidUtf8KeptAsWindows1254) {
  struct Case {
    const char* name;
    std::string field;
    std::string text;
  };
  const Case cases[] = {
      {"Windows-1254 letter", "Kaya\xFD", "Kayaı"},
      {"mixed with UTF-8", "Işık \xDE" "en", "Işık Şen"},
      {"overlong '/'", "\xC0\xAF", "À¯"},
      {"surrogate", "\xED\xA0\x80", "í\u00A0€"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", "ô\u0090€€"},
      {"cut sequence", "\xC5", "Å"},
      {"stray continuation", "a\x9F" "b", "aŸb"},
  };
  for (const Case& c : cases) {
    const ReadResult result = ReadBytes("\xEF\xBB\xBF" "Ad;Not\n" + c.field + ";1\n");
    ASSERT_EQ(result.records.size(), 2u) << c.name;
    EXPECT_EQ(result.records[1], (std::vector<std::string>{c.text, "1"})) << c.name;
  }
}

// A CP1254 file whose first 64 KiB happen to be plain ASCII is taken for UTF-8; its
// later Turkish letters still come out right.
TEST(CsvReader, Windows1254AfterAnAsciiSample) {
  std::string input = "Ad;Tarih\n";
  while (input.size() < 70'000) input += "Ali Veli;01.02.2018\n";
  input += "I\xFE\xFDk;03.09.2017\n";
  const ReadResult result = ReadBytes(input);
  ASSERT_FALSE(result.records.empty());
  EXPECT_EQ(result.records.back(), (std::vector<std::string>{"Işık", "03.09.2017"}));
}

// The limit counts a record's bytes without its line end, wherever the record falls.
TEST(CsvReader, TooLarge) {
  const ReadResult atLimit = ReadBytes("kısa\r\n0123456789abcdef\r\n", 16);
  EXPECT_FALSE(atLimit.error);
  EXPECT_EQ(atLimit.records.size(), 2u);

  std::istringstream in("kısa\r\n0123456789abcdefg\r\nx\r\n");
  const auto reader = OpenCsvReader(in, 16);
  Row row;
  EXPECT_TRUE(reader->Next(row));
  EXPECT_FALSE(reader->Next(row));
  ASSERT_TRUE(reader->error());
  EXPECT_EQ(reader->error()->kind, FormatError::Kind::TooLarge);
  EXPECT_EQ(reader->error()->message, "Dosyanın 2. satırı çok uzun: bir satır en çok 16 bayt olabilir.");
  EXPECT_FALSE(reader->Next(row)) << "a failed reader stays failed";

  // A quote left open swallows the rest of the file: that is one record too.
  std::string open = "a;\"b\n";
  while (open.size() < 3 * kCsvReadChunk) open += "c;d\n";
  const ReadResult unterminated = ReadBytes(open, 1u << 20);
  ASSERT_TRUE(unterminated.error);
  EXPECT_EQ(unterminated.error->kind, FormatError::Kind::TooLarge);
  EXPECT_EQ(unterminated.error->message,
            "Dosyanın 1. satırı çok uzun: bir satır en çok 1 MB olabilir.");
  EXPECT_TRUE(unterminated.records.empty());
}

// Records longer than the read size are read whole, within the limit.
TEST(CsvReader, RecordLongerThanAChunk) {
  std::string field;
  while (field.size() < 3 * kCsvReadChunk) field += "satır\r\n\"\";";
  std::string quoted = "\"";
  for (const char c : field) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  const std::string input = "a;" + quoted + "\";b\nc\n";

  const ReadResult read = ReadBytes(input, 4u << 20);
  EXPECT_FALSE(read.error);
  EXPECT_EQ(read.records, (Records{{"a", field, "b"}, {"c"}}));

  const ReadResult refused = ReadBytes(input, 2u << 20);
  ASSERT_TRUE(refused.error);
  EXPECT_EQ(refused.error->kind, FormatError::Kind::TooLarge);
}

// The pairs of bytes whose meaning hangs on the next one, placed astride the end of the
// first read (the sample): the reader must wait for the second byte, not guess.
TEST(CsvReader, ChunkBoundaries) {
  struct Case {
    const char* name;
    std::string before;  // the record's start
    std::string last;    // the last bytes of the first chunk
    std::string after;   // the start of the second
    std::string firstCellEnd;  // the first cell, after the filler
    Records rest;              // the first record's other cells, then the other records
  };
  const Case cases[] = {
      {"CRLF split", "", "x\r", "\nb\n", "x", {{}, {"b"}}},
      {"lone CR last", "", "x\r", "b\n", "x", {{}, {"b"}}},
      {"doubled quote split", "\"", "\"", "\"x\";y\n", "\"x", {{"y"}}},
      {"closing quote last", "\"", "\"", ";y\n", "", {{"y"}}},
      {"line break inside quotes", "\"", "\r", "\nz\";y\n", "\r\nz", {{"y"}}},
      {"UTF-8 letter split", "", "\xC5", "\x9F;y\n", "ş", {{"y"}}},
  };
  for (const Case& c : cases) {
    const std::string filler(kCsvSampleBytes - c.before.size() - c.last.size(), 'a');
    const std::string input = c.before + filler + c.last + c.after;
    const ReadResult result = ReadBytes(input, kCsvSampleBytes + 16);
    Records expected = c.rest;
    expected[0].insert(expected[0].begin(), filler + c.firstCellEnd);
    EXPECT_FALSE(result.error) << c.name;
    EXPECT_EQ(result.records, expected) << c.name;
  }
}

// UTF-8 text as UTF-16 by glibc's converter, which shares nothing with the reader.
std::string Utf16(std::string_view utf8, bool bigEndian) {
  const iconv_t cd = iconv_open(bigEndian ? "UTF-16BE" : "UTF-16LE", "UTF-8");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
  std::string out(utf8.size() * 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  std::size_t inLeft = utf8.size();
  char* outPtr = out.data();
  std::size_t outLeft = out.size();
  EXPECT_NE(iconv(cd, &in, &inLeft, &outPtr, &outLeft), static_cast<std::size_t>(-1));
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return out;
}

// Code units as little-endian bytes, for the broken sequences no converter writes.
std::string Utf16LeUnits(std::u16string_view units) {
  std::string out;
  for (const char16_t unit : units) {
    out.push_back(static_cast<char>(unit & 0xFF));
    out.push_back(static_cast<char>(unit >> 8));
  }
  return out;
}

const std::string kLeMark = "\xFF\xFE";
const std::string kBeMark = "\xFE\xFF";

// Excel's "Unicode Metin" (UTF-16LE after FF FE, tabs, CRLF) and its relatives: the
// mark decides the encoding, the dialect is found on the decoded text, and what cannot
// be decoded becomes U+FFFD. The sample is kCsvSampleBytes of the file, so that a pair
// of surrogates may fall across its end.
TEST(CsvReader, Utf16) {
  const std::string list =
      "S.No\tAdı Soyadı\tDoğum Tarihi\r\n"
      "1\tÖztürk, Çağrı\t15.03.2019\r\n"
      "2\tIşık; Şükrü İpek\t01.02.2018\r\n";
  const Records listRecords = {{"S.No", "Adı Soyadı", "Doğum Tarihi"},
                               {"1", "Öztürk, Çağrı", "15.03.2019"},
                               {"2", "Işık; Şükrü İpek", "01.02.2018"}};
  // A header line, then 'a's up to `before` bytes short of the sample's end.
  const std::string header = "Ad\tNot\r\n";
  const auto filler = [&](std::size_t before) {
    return std::string((kCsvSampleBytes - kLeMark.size() - 2 * header.size() - before) / 2, 'a');
  };
  struct Case {
    const char* name;
    std::string bytes;
    Records records;
  };
  const Case cases[] = {
      {"little-endian", kLeMark + Utf16(list, false), listRecords},
      {"big-endian", kBeMark + Utf16(list, true), listRecords},
      {"beyond the BMP", kLeMark + Utf16("Ad\tNot\n😀 Ayşe\t𝟙\n", false), {{"Ad", "Not"}, {"😀 Ayşe", "𝟙"}}},
      {"pair split at the sample's end", kLeMark + Utf16(header + filler(2) + "😀\tb\n", false),
       {{"Ad", "Not"}, {filler(2) + "😀", "b"}}},
      {"pair split at the sample's end, big-endian",
       kBeMark + Utf16(header + filler(2) + "😀\tb\n", true),
       {{"Ad", "Not"}, {filler(2) + "😀", "b"}}},
      {"pair ending the sample", kLeMark + Utf16(header + filler(4) + "😀\tb\n", false),
       {{"Ad", "Not"}, {filler(4) + "😀", "b"}}},
      {"odd last byte", kLeMark + Utf16("a\tb\nc", false) + "d", {{"a", "b"}, {"c\uFFFD"}}},
      {"first surrogate, then a letter", kLeMark + Utf16LeUnits(u"x\xD83D" u"y\tz\n"),
       {{"x\uFFFDy", "z"}}},
      {"second surrogate alone", kLeMark + Utf16LeUnits(u"\xDE00" u"y\tz\n"), {{"\uFFFDy", "z"}}},
      {"two first surrogates, then a second", kLeMark + Utf16LeUnits(u"\xD83D\xD83D\xDE00\tz\n"),
       {{"\uFFFD😀", "z"}}},
      {"first surrogate at the end", kLeMark + Utf16LeUnits(u"a\tq\xD83D"), {{"a", "q\uFFFD"}}},
      {"mark alone", kLeMark, {}},
      {"mark and one byte", kLeMark + "x", {{"\uFFFD"}}},
  };
  for (const Case& c : cases) {
    const ReadResult result = ReadBytes(c.bytes);
    EXPECT_FALSE(result.error) << c.name;
    EXPECT_EQ(result.records, c.records) << c.name;
  }
  // A dialect the user chose still takes its encoding from the mark.
  EXPECT_EQ(ReadBytes(kLeMark + Utf16(list, false), CsvDialect{'\t', TextEncoding::Windows1254, false})
                .records,
            listRecords);
}

// Many reads' worth, pairs and Turkish letters at every offset, so that each read's end
// falls inside a character somewhere; mostly "₺", which grows by half in UTF-8.
TEST(CsvReader, Utf16AcrossReads) {
  std::string lira;
  for (int i = 0; i < 40; ++i) lira += "₺";
  std::string text;
  Records expected;
  for (std::size_t i = 0; text.size() < 3 * kCsvReadChunk; ++i) {
    std::vector<std::string> record = {std::string(i % 7, 'x') + "😀ş" + lira + std::string(i % 3, 'I'),
                                       "İ" + std::to_string(i)};
    text += record[0] + "\t" + record[1] + "\r\n";
    expected.push_back(std::move(record));
  }
  for (const bool bigEndian : {false, true}) {
    const ReadResult result = ReadBytes((bigEndian ? kBeMark : kLeMark) + Utf16(text, bigEndian));
    EXPECT_FALSE(result.error) << bigEndian;
    EXPECT_EQ(result.records, expected) << bigEndian;
  }
}

// Excel's "Unicode Metin" of a class list, as tests/data/make_web_fixtures.py writes it.
TEST(CsvReader, UnicodeTextFile) {
  std::ifstream file(YAS_TEST_DATA "/unicode_metin.txt", std::ios::binary);
  ASSERT_TRUE(file);
  const ReadResult result = ReadAll(*OpenCsvReader(file));
  EXPECT_FALSE(result.error);
  EXPECT_EQ(result.records, (Records{{"S.No", "Okul No", "Adı Soyadı", "Doğum Tarihi"},
                                     {"1", "1021", "ÇAĞRI ÖZTÜRK", "15.03.2019"},
                                     {"2", "1022", "Şükrü Işık", "01.12.2018"},
                                     {"3", "1023", "İpek Güneş, Gül", "30.09.2019"},
                                     {"4", "1024", "Ayşe \"Nur\" Yılmaz", "29.02.2020"}}));
}

TEST(CsvReader, StreamThatCannotBeRead) {
  std::ifstream missing("/nonexistent/sinif.csv", std::ios::binary);
  const ReadResult result = ReadAll(*OpenCsvReader(missing));
  EXPECT_TRUE(result.records.empty());
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->kind, FormatError::Kind::Io);
  EXPECT_EQ(result.error->message, "Dosya okunurken bir hata oluştu.");
}

ReportInfo WithHeader(std::vector<std::string> header) {
  ReportInfo info;
  info.header = std::move(header);
  return info;
}

Row TextRow(const std::vector<std::string>& texts) {
  Row row;
  for (const std::string& text : texts) row.push_back(TextCell(text));
  return row;
}

std::string Write(const ReportInfo& info, const Records& rows, bool byteOrderMark) {
  std::ostringstream out;
  const auto writer = MakeCsvWriter(out, byteOrderMark);
  writer->Begin(info);
  for (const auto& texts : rows) writer->Add(TextRow(texts), 0);
  EXPECT_FALSE(writer->Finish({rows.size()}));
  return out.str();
}

// Quotes only where a field needs them; CRLF; the mark only where asked for.
TEST(CsvWriter, Bytes) {
  const Records rows = {{"1", "Kaya; Ayşe", "5\" disk"}, {"2", "a\nb", "c\rd"},
                        {"3", "Işık, Ali", "tab\there"}, {"", "", ""}};
  const std::string body =
      "Sıra;Adı Soyadı;Durum\r\n"
      "1;\"Kaya; Ayşe\";\"5\"\" disk\"\r\n"
      "2;\"a\nb\";\"c\rd\"\r\n"
      "3;Işık, Ali;tab\there\r\n"
      ";;\r\n";
  const ReportInfo info = WithHeader({"Sıra", "Adı Soyadı", "Durum"});
  EXPECT_EQ(Write(info, rows, false), body);
  EXPECT_EQ(Write(info, rows, true), "\xEF\xBB\xBF" + body);
}

// A character that needs quotes is found wherever it stands in a field of any length,
// across the eight-byte steps of the scan and in the tail after them.
TEST(CsvWriter, QuotesWhereverTheCharacterStands) {
  for (const char special : {';', '"', '\r', '\n'}) {
    for (std::size_t length = 1; length <= 19; ++length) {
      for (std::size_t at = 0; at < length; ++at) {
        std::string field(length, 'x');
        field[at] = special;
        const std::string bytes = Write(WithHeader({"a"}), {{field}}, false);
        const std::string line = bytes.substr(bytes.find("\r\n") + 2);
        ASSERT_EQ(line.front(), '"') << int(special) << " at " << at << " of " << length;
        ASSERT_EQ(ReadBytes(bytes, CsvDialect{';', TextEncoding::Utf8, false}).records.at(1),
                  std::vector<std::string>{field});
      }
    }
  }
  // A field that begins with U+FEFF, first in a file without a mark, is not taken for one.
  const std::string withMark = Write(WithHeader({"\xEF\xBB\xBF" "Ad", "b"}), {{"1", "2"}}, false);
  EXPECT_EQ(ReadBytes(withMark).records.at(0),
            (std::vector<std::string>{"\xEF\xBB\xBF" "Ad", "b"}));
  // Bytes next to the specials' values and UTF-8 continuation bytes need none.
  const std::string plain = "<:!#\x0B\x0C\x09ÇĞİÖŞÜçğıöşü-+";
  EXPECT_EQ(Write(WithHeader({"a"}), {{plain}}, false), "a\r\n" + plain + "\r\n");
}

// What the writer writes reads back as the same cells, with or without the mark,
// through detection and with the dialect given.
TEST(CsvWriter, ReadsBack) {
  const std::vector<std::string> header = {"Sıra", "Adı Soyadı", "Açıklama"};
  const Records rows = {
      {"1", "Şükrü Göçmen", ""},       {"2", "\"", "\"\""},
      {"3", ";", "\r\n"},              {"4", "\r", "\n"},
      {"5", "\"quoted\" start", "end \"quoted\""},
      {"6", " spaces ", "a,b\tc"},     {"7", "\xC2\xA0İ€", "ç;ğ\"ı\nİ"},
  };
  for (const bool byteOrderMark : {false, true}) {
    const std::string bytes = Write(WithHeader(header), rows, byteOrderMark);
    Records expected = rows;
    expected.insert(expected.begin(), header);
    EXPECT_EQ(ReadBytes(bytes).records, expected) << byteOrderMark;
    EXPECT_EQ(ReadBytes(bytes, CsvDialect{';', TextEncoding::Utf8, byteOrderMark}).records,
              expected)
        << byteOrderMark;
  }
}

// Enough rows to cross several reads and several of the writer's flushes.
TEST(CsvWriter, ReadsBackManyRows) {
  const std::vector<std::string> pieces = {"Ayşe", ";", "\"", "\r\n", "İ", ",", "", "\n", "x"};
  Records rows;
  std::size_t bytes = 0;
  for (std::size_t i = 0; bytes < 3 * kCsvReadChunk; ++i) {
    auto& row = rows.emplace_back();
    for (std::size_t j = 0; j < 1 + i % 5; ++j) {
      std::string cell = std::to_string(i);
      for (std::size_t k = 0; k < (i * 7 + j) % 6; ++k) cell += pieces[(i + j * 3 + k) % pieces.size()];
      bytes += cell.size() + 1;
      row.push_back(std::move(cell));
    }
  }
  const std::string written = Write(WithHeader({"a", "b"}), rows, true);
  const ReadResult read = ReadBytes(written, CsvDialect{';', TextEncoding::Utf8, true});
  EXPECT_FALSE(read.error);
  ASSERT_EQ(read.records.size(), rows.size() + 1);
  EXPECT_EQ(Records(read.records.begin() + 1, read.records.end()), rows);
}

TEST(CsvWriter, ReportsAStreamThatFailed) {
  std::ofstream out("/nonexistent/sinif.csv", std::ios::binary);
  const auto writer = MakeCsvWriter(out, true);
  writer->Begin(WithHeader({"Ad"}));
  writer->Add(TextRow({"Ayşe"}), 0);
  const std::optional<FormatError> error = writer->Finish({1});
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind, FormatError::Kind::Io);
  EXPECT_EQ(error->message, "Dosya yazılamadı; disk dolu ya da yazma izni yok olabilir.");
}

}  // namespace
}  // namespace yas::formats
