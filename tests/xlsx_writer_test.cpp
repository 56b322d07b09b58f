// SPDX-License-Identifier: GPL-3.0-or-later
// The .xlsx list writer, its workbooks read back by openpyxl (tests/read_xlsx.py): an
// independent reader, so a cell the writer got wrong shows up here.
#include <gtest/gtest.h>
#include <zip.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "formats/cell_values.h"
#include "formats/xlsx.h"
#include "formats/zip_out.h"
#include "tests/list_fixtures.h"
#include "tests/reader_test_support.h"

namespace {

using namespace std::chrono;
using yas::formats::Cell;
using yas::formats::DateTimeCell;
using yas::formats::DeflatedPiece;
using yas::formats::FormatError;
using yas::formats::kHeaderRow;
using yas::formats::kNoStatus;
using yas::formats::MakeXlsxWriter;
using yas::formats::NumberCell;
using yas::formats::OpenXlsxReader;
using yas::formats::ReportInfo;
using yas::formats::Row;
using yas::formats::ZipError;
using yas::formats::ZipOut;
using yas::formats::testing_readers::ReadAll;

namespace fs = std::filesystem;
using yas::testing_lists::Date;
using yas::testing_lists::Text;

Cell Number(double value, std::string shown) {
  Cell cell;
  cell.text = std::move(shown);
  cell.number = value;
  return cell;
}

ReportInfo ClassList() {
  return yas::testing_lists::ClassListReport("İlkokula kayıt, 2025",
                                              "Okul Öncesi Eğitim ve İlköğretim Kurumları Yönetmeliği");
}

struct Entry {
  Row row;
  std::size_t status;
};

std::optional<FormatError> Write(const fs::path& file, const ReportInfo& info,
                                 const std::vector<Entry>& entries,
                                 const std::vector<std::string>& notes = {}) {
  auto writer = MakeXlsxWriter(file.string());
  writer->Begin(info);
  for (const std::string& note : notes) writer->AddNote(note);
  std::vector<std::size_t> counts(info.statuses.size(), 0);
  for (const Entry& e : entries) {
    writer->Add(e.row, e.status);
    if (e.status < counts.size()) ++counts[e.status];
  }
  return writer->Finish(counts);
}

testing::AssertionResult Succeeded(const std::optional<FormatError>& error) {
  if (!error) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "error " << int(error->kind) << ": " << error->message;
}

struct CellFact {
  std::string kind;  // s, n or d
  std::string format;
  bool bold = false;
  std::string value;
};

// What read_xlsx.py printed, keyed "Sheet!A1" for cells and "Sheet" for the rest.
struct Workbook {
  std::vector<std::string> sheets;
  std::map<std::string, std::string> dimension, freeze, autofilter;
  std::map<std::string, double> width;  // "Sheet!F"
  std::map<std::string, CellFact> cells;
  int status = -1;
};

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
    fields.push_back(line.substr(start, tab - start));
  }
  fields.push_back(line.substr(start));
  return fields;
}

Workbook Read(const fs::path& file, bool cells = true) {
  const std::string command = std::string("/usr/bin/python3 ") + YAS_TESTS_DIR + "/read_xlsx.py " +
                              (cells ? "" : "--no-cells ") + "'" + file.string() + "'";
  Workbook book;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return book;
  std::string out;
  char buffer[65536];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  book.status = pclose(pipe);
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    const std::vector<std::string> f = Fields(line);
    if (f[0] == "sheet" && f.size() == 2) book.sheets.push_back(f[1]);
    if (f[0] == "dimension" && f.size() == 3) book.dimension[f[1]] = f[2];
    if (f[0] == "freeze" && f.size() == 3) book.freeze[f[1]] = f[2];
    if (f[0] == "autofilter" && f.size() == 3) book.autofilter[f[1]] = f[2];
    if (f[0] == "width" && f.size() == 4) book.width[f[1] + "!" + f[2]] = std::stod(f[3]);
    if (f[0] == "cell" && f.size() == 7)
      book.cells[f[1] + "!" + f[2]] = {f[3], f[4], f[5] == "1", f[6]};
  }
  return book;
}

// The script's escapes for text values.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\t')
      out += "\\t";
    else
      out += c;
  }
  return out;
}

std::string Ref(std::size_t row, std::size_t column) {
  return std::string(1, char('A' + column)) + std::to_string(row + 1);
}

class XlsxWriterTest : public testing::Test {
 protected:
  void SetUp() override {
    if (std::system("/usr/bin/python3 -c 'import openpyxl' 2>/dev/null") != 0) {
      GTEST_SKIP() << "/usr/bin/python3 with openpyxl is needed to read the workbooks back";
    }
    std::string pattern = (fs::temp_directory_path() / "xlsx_writer_test.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  fs::path dir_;
};

// A class list comes back cell for cell: text as text, dates as date cells shown
// dd.mm.yyyy, numbers as numbers, the header bold, frozen and filtered, and the summary
// sheet with every status in order and the total.
TEST_F(XlsxWriterTest, ClassListRoundTrip) {
  const ReportInfo info = ClassList();
  const std::vector<Entry> entries = {
      {{Number(1, "1"), Text("Çağrı Güneş"), Date(2019, 3, 15), Number(78, "78"),
        Text("ILKOKUL_ZORUNLU"), Text("Eylül 2025 sonunda 78 aylık: ilkokula kaydı zorunlu.")},
       0},
      {{Number(2, "2"), Text("Şükrü Öztürk"), Date(2020, 1, 9), Number(68, "68"),
        Text("OKUL_ONCESI"), Text("68 aylık: okul öncesine öncelikli kayıt.")},
       2},
      {{Number(3, "3"), Text("İlayda Işık"), Date(2019, 10, 2), Number(71, "71"), Text("ILKOKUL"),
        Text("71 aylık: velisi dilekçe verirse okul öncesine ya da ertelenir.")},
       1},
      {{Number(4, "4"), Text("Ömer Faruk Yıldız"), Text("31.02.2019"), Text(""), Text("HATA"),
        Text("Doğum tarihi okunamadı: 31.02.2019 diye bir gün yok.\nSatırı düzeltin.")},
       3},
      {{Number(5, "5"), Text("Gülşen Ağaoğlu"), Date(2019, 6, 30), Number(74, "74"),
        Text("ILKOKUL_ZORUNLU"), Text("74 aylık: ilkokula kaydı zorunlu.")},
       0},
  };
  ASSERT_TRUE(Succeeded(Write(dir_ / "liste.xlsx", info, entries)));
  const Workbook book = Read(dir_ / "liste.xlsx");
  ASSERT_EQ(book.status, 0);

  EXPECT_EQ(book.sheets, (std::vector<std::string>{"Sınıf Listesi", "Özet"}));
  const std::string list = "Sınıf Listesi";
  EXPECT_EQ(book.freeze.at(list), "A2");
  EXPECT_EQ(book.autofilter.at(list), "A1:F6");

  for (std::size_t c = 0; c < info.header.size(); ++c) {
    const CellFact& head = book.cells.at(list + "!" + Ref(0, c));
    EXPECT_EQ(head.kind, "s");
    EXPECT_TRUE(head.bold) << Ref(0, c);
    EXPECT_EQ(head.value, info.header[c]);
  }
  for (std::size_t r = 0; r < entries.size(); ++r) {
    for (std::size_t c = 0; c < entries[r].row.size(); ++c) {
      const Cell& in = entries[r].row[c];
      const std::string ref = list + "!" + Ref(r + 1, c);
      SCOPED_TRACE(ref);
      if (in.text.empty()) {
        EXPECT_EQ(book.cells.count(ref), 0u);
        continue;
      }
      ASSERT_EQ(book.cells.count(ref), 1u);
      const CellFact& out = book.cells.at(ref);
      EXPECT_FALSE(out.bold);
      if (in.date) {
        EXPECT_EQ(out.kind, "d");
        EXPECT_EQ(out.format, "dd.mm.yyyy");
      } else if (in.number) {
        EXPECT_EQ(out.kind, "n");
        EXPECT_EQ(std::stod(out.value), *in.number);
      } else {
        EXPECT_EQ(out.kind, "s");
        EXPECT_EQ(out.value, Escaped(in.text));
      }
    }
  }
  // The dates themselves, as openpyxl decodes the serial numbers.
  EXPECT_EQ(book.cells.at(list + "!C2").value, "2019-03-15");
  EXPECT_EQ(book.cells.at(list + "!C3").value, "2020-01-09");
  EXPECT_EQ(book.cells.at(list + "!C6").value, "2019-06-30");

  // Dates fit, the notes get the widest column, the month count a narrow one.
  const auto width = [&](const char* column) { return book.width.at(list + "!" + column); };
  EXPECT_GE(width("C"), 11.0);
  EXPECT_GT(width("F"), width("B"));
  EXPECT_GT(width("B"), width("D"));
  EXPECT_LE(width("F"), 62.0);

  const std::string summary = "Özet";
  const std::vector<std::vector<std::string>> expected = {
      {"Durum", "Anlamı", "Sayı"},
      {"ILKOKUL_ZORUNLU", "İlkokul, zorunlu", "2.0"},
      {"ILKOKUL", "İlkokul (veli dilekçesiyle okul öncesi ya da erteleme)", "1.0"},
      {"OKUL_ONCESI", "Okul öncesi, öncelikli", "1.0"},
      {"HATA", "Hatalı satır", "1.0"},
  };
  for (std::size_t r = 0; r < expected.size(); ++r) {
    for (std::size_t c = 0; c < 3; ++c) {
      const CellFact& cell = book.cells.at(summary + "!" + Ref(r, c));
      EXPECT_EQ(cell.value, expected[r][c]) << Ref(r, c);
      EXPECT_EQ(cell.bold, r == 0) << Ref(r, c);
      EXPECT_EQ(cell.kind, c == 2 && r > 0 ? "n" : "s") << Ref(r, c);
    }
  }
  EXPECT_EQ(book.cells.at(summary + "!A6").value, "Toplam");
  EXPECT_TRUE(book.cells.at(summary + "!A6").bold);
  EXPECT_EQ(book.cells.at(summary + "!C6").value, "5.0");
  EXPECT_EQ(book.cells.count(summary + "!A7"), 0u);
}

// A list with no children still has its header, filter and a summary of zeros.
TEST_F(XlsxWriterTest, EmptyList) {
  ASSERT_TRUE(Succeeded(Write(dir_ / "bos.xlsx", ClassList(), {})));
  const Workbook book = Read(dir_ / "bos.xlsx");
  ASSERT_EQ(book.status, 0);
  EXPECT_EQ(book.autofilter.at("Sınıf Listesi"), "A1:F1");
  EXPECT_EQ(book.freeze.at("Sınıf Listesi"), "A2");
  EXPECT_EQ(book.cells.at("Sınıf Listesi!F1").value, "Açıklama");
  EXPECT_EQ(book.cells.count("Sınıf Listesi!A2"), 0u);
  for (int r = 2; r <= 5; ++r) EXPECT_EQ(book.cells.at("Özet!C" + std::to_string(r)).value, "0.0");
  EXPECT_EQ(book.cells.at("Özet!A6").value, "Toplam");
  EXPECT_EQ(book.cells.at("Özet!C6").value, "0.0");
}

// Cells at the edges of what a sheet can hold. Dates: Excel's first day, the days around
// its phantom 29 February 1900 and its last day are dates; earlier days stay text.
TEST_F(XlsxWriterTest, CellEdges) {
  struct Case {
    const char* name;
    Cell in;
    const char* kind;  // nullptr: no cell at all
    std::string value;
  };
  const std::vector<Case> cases = {
      {"first Excel day", Date(1900, 1, 1), "d", "1900-01-01"},
      {"before the phantom day", Date(1900, 2, 28), "d", "1900-02-28"},
      {"after the phantom day", Date(1900, 3, 1), "d", "1900-03-01"},
      {"last Excel day", Date(9999, 12, 31), "d", "9999-12-31"},
      {"before Excel's dates", Date(1899, 12, 31), "s", "31.12.1899"},
      {"fraction", Number(-2.5, "-2,5"), "n", "-2.5"},
      {"not a number", Number(std::nan(""), "—"), "s", "—"},
      {"spaces kept", Text("  Ayşe  "), "s", "  Ayşe  "},
      {"line break kept", Text("satır 1\nsatır 2"), "s", "satır 1\\nsatır 2"},
      {"invalid UTF-8", Text("Ay\xFEse \xC3"), "s", "Ay\xEF\xBF\xBDse \xEF\xBF\xBD"},
      {"empty", Text(""), nullptr, ""},
  };
  ReportInfo info = ClassList();
  info.header = {"Değer"};
  std::vector<Entry> entries;
  for (const Case& c : cases) entries.push_back({{c.in}, 0});
  ASSERT_TRUE(Succeeded(Write(dir_ / "kenar.xlsx", info, entries)));
  const Workbook book = Read(dir_ / "kenar.xlsx");
  ASSERT_EQ(book.status, 0);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const std::string ref = "Sınıf Listesi!A" + std::to_string(i + 2);
    if (cases[i].kind == nullptr) {
      EXPECT_EQ(book.cells.count(ref), 0u);
      continue;
    }
    ASSERT_EQ(book.cells.count(ref), 1u);
    EXPECT_EQ(book.cells.at(ref).kind, cases[i].kind);
    EXPECT_EQ(book.cells.at(ref).value, cases[i].value);
  }
}

// An e-Okul class list as the engine hands it over: title rows, then three sections
// stacked on the sheet, each with its title, its own header and a footer. Title rows and
// footers stay plain, every header row is bold, and only the first is frozen and carries
// the filter, over the columns it names even where a row runs wider. The summary counts
// each section ("1/İ" and "1/I" apart, a row without one as "—") and lists the notes.
TEST_F(XlsxWriterTest, StackedSections) {
  ReportInfo info = ClassList();
  info.headerInRows = true;
  info.header = {"S.No",         "Adı Soyadı", "T.C. Kimlik No", "Doğum Tarihi",
                 "Kayıt Zamanı", "Okul No",    "Bağış",          "Şube",
                 "Ay",           "Durum",      "Açıklama"};
  info.sectionColumn = 7;
  Row header;
  for (const std::string& name : info.header) header.push_back(Text(name));
  const auto child = [](int number, const char* name, double id, Cell birth, const char* section,
                        double months, const char* status, const char* note) {
    return Row{Number(number, std::to_string(number)),
               Text(name),
               NumberCell(id),
               std::move(birth),
               DateTimeCell(sys_days{2025y / June / 2}, 9h + 30min),
               NumberCell(number, "0000"),
               NumberCell(1234567.5, "#,##0.00"),
               Text(section),
               NumberCell(months),
               Text(status),
               Text(note)};
  };
  const auto birth = [](int y, unsigned m, unsigned d) {
    Cell cell = Date(y, m, d);
    cell.format = "d mmmm yyyy";
    return cell;
  };
  const Row blank(11, Text(""));
  Row wide = child(2, "Şükrü Öztürk", 23456789012, birth(2020, 1, 9), "1/A", 68, "OKUL_ONCESI",
                   "68 aylık: okul öncesine öncelikli kayıt.");
  wide.push_back(Text("veli ile görüşüldü"));  // beyond the header's columns
  const std::vector<Entry> entries = {
      {{Text("T.C. MİLLÎ EĞİTİM BAKANLIĞI")}, kNoStatus},
      {{Text("Atatürk İlkokulu 2025-2026 Öğretim Yılı Sınıf Listesi")}, kNoStatus},
      {{Text("İLKOKUL - 1. Sınıf / A Şubesi")}, kNoStatus},
      {header, kHeaderRow},
      {child(1, "Çağrı Güneş", 12345678901, birth(2019, 3, 15), "1/A", 78, "ILKOKUL_ZORUNLU",
             "78 aylık: ilkokula kaydı zorunlu."),
       0},
      {wide, 2},
      {{Text("Toplam Öğrenci Sayısı : 2")}, kNoStatus},
      {blank, kNoStatus},
      {{Text("İLKOKUL - 1. Sınıf / İ Şubesi")}, kNoStatus},
      {header, kHeaderRow},
      {child(1, "İlayda Işık", 34567890123, birth(2019, 9, 30), "1/İ", 72, "ILKOKUL_ZORUNLU",
             "72 aylık: ilkokula kaydı zorunlu."),
       0},
      {child(2, "Ömer Faruk Yıldız", 45678901234, Text("31.02.2019"), "1/İ", 0, "HATA",
             "Doğum tarihi okunamadı."),
       3},
      {{Text("Toplam Öğrenci Sayısı : 3")}, kNoStatus},
      {{Text("İLKOKUL - 1. Sınıf / I Şubesi")}, kNoStatus},
      {header, kHeaderRow},
      {child(1, "Ilgın Koç", 56789012345, birth(2019, 11, 2), "1/I", 70, "ILKOKUL",
             "70 aylık: dilekçeyle okul öncesi ya da erteleme."),
       1},
      {child(2, "Gülşen Ağaoğlu", 67890123456, birth(2019, 6, 30), "", 74, "ILKOKUL_ZORUNLU",
             "74 aylık: ilkokula kaydı zorunlu."),
       0},
      {{Text("Toplam Öğrenci Sayısı : 2")}, kNoStatus},
  };
  const std::vector<std::string> notes = {
      "1/İ şubesinin alt satırı 3 öğrenci diyor; listede 2 öğrenci okundu.",
      "Şubesi belirtilmemiş 1 öğrenci var."};
  ASSERT_TRUE(Succeeded(Write(dir_ / "subeler.xlsx", info, entries, notes)));
  const Workbook book = Read(dir_ / "subeler.xlsx");
  ASSERT_EQ(book.status, 0);

  const std::string list = "Sınıf Listesi";
  EXPECT_EQ(book.freeze.at(list), "A5");
  EXPECT_EQ(book.autofilter.at(list), "A4:K18");
  for (std::size_t r = 0; r < entries.size(); ++r) {
    for (std::size_t c = 0; c < entries[r].row.size(); ++c) {
      const Cell& in = entries[r].row[c];
      const std::string ref = list + "!" + Ref(r, c);
      SCOPED_TRACE(ref);
      if (in.text.empty()) {
        EXPECT_EQ(book.cells.count(ref), 0u);
        continue;
      }
      ASSERT_EQ(book.cells.count(ref), 1u);
      const CellFact& out = book.cells.at(ref);
      EXPECT_EQ(out.bold, entries[r].status == kHeaderRow);
      EXPECT_EQ(out.kind, in.date ? "d" : in.number ? "n" : "s");
      if (!in.date && !in.number) {
        EXPECT_EQ(out.value, in.text);
      }
    }
  }
  // The cells that carry their formats, on the first child's row.
  const std::vector<std::vector<std::string>> formatted = {
      {"C5", "n", "0", "12345678901.0"},
      {"D5", "d", "d mmmm yyyy", "2019-03-15"},
      {"E5", "d", "dd.mm.yyyy hh:mm", "2025-06-02 09:30"},
      {"F5", "n", "0000", "1.0"},
      {"G5", "n", "#,##0.00", "1234567.5"},
  };
  for (const auto& f : formatted) {
    const CellFact& out = book.cells.at(list + "!" + f[0]);
    EXPECT_EQ(out.kind, f[1]) << f[0];
    EXPECT_EQ(out.format, f[2]) << f[0];
    EXPECT_EQ(out.value, f[3]) << f[0];
  }
  // Wide enough for "30 September 2025" and "1,234,567.50", or Excel shows ####. The
  // titles and footers run on over the empty cells beside them: S.No stays narrow.
  EXPECT_GE(book.width.at(list + "!D"), 17.0);
  EXPECT_GE(book.width.at(list + "!G"), 12.0);
  EXPECT_LT(book.width.at(list + "!A"), 10.0);

  const std::string summary = "Özet";
  const auto row = [&](int r, std::size_t columns) {
    std::vector<std::string> values;
    for (std::size_t c = 0; c < columns; ++c) {
      const auto found = book.cells.find(summary + "!" + Ref(std::size_t(r - 1), c));
      values.push_back(found == book.cells.end() ? "" : found->second.value);
    }
    return values;
  };
  using Line = std::vector<std::string>;
  EXPECT_EQ(row(2, 3), (Line{"ILKOKUL_ZORUNLU", "İlkokul, zorunlu", "3.0"}));
  EXPECT_EQ(row(5, 3), (Line{"HATA", "Hatalı satır", "1.0"}));
  EXPECT_EQ(row(6, 3), (Line{"Toplam", "", "6.0"}));
  EXPECT_EQ(row(7, 6), Line(6, ""));
  // Sections in the order they came, a status a column, totals both ways.
  const std::vector<Line> bySection = {
      {"Şube", "ILKOKUL_ZORUNLU", "ILKOKUL", "OKUL_ONCESI", "HATA", "Toplam"},
      {"1/A", "1.0", "0.0", "1.0", "0.0", "2.0"},
      {"1/İ", "1.0", "0.0", "0.0", "1.0", "2.0"},
      {"1/I", "0.0", "1.0", "0.0", "0.0", "1.0"},
      {"—", "1.0", "0.0", "0.0", "0.0", "1.0"},
      {"Toplam", "3.0", "1.0", "1.0", "1.0", "6.0"},
  };
  for (std::size_t i = 0; i < bySection.size(); ++i) {
    const int r = 8 + int(i);
    EXPECT_EQ(row(r, 6), bySection[i]) << "row " << r;
    EXPECT_EQ(book.cells.at(summary + "!A" + std::to_string(r)).bold,
              i == 0 || i + 1 == bySection.size());
  }
  EXPECT_EQ(row(14, 6), Line(6, ""));
  EXPECT_EQ(book.cells.at(summary + "!A15").value, "Uyarılar");
  EXPECT_TRUE(book.cells.at(summary + "!A15").bold);
  EXPECT_EQ(book.cells.at(summary + "!A16").value, notes[0]);
  EXPECT_EQ(book.cells.at(summary + "!A17").value, notes[1]);
  EXPECT_EQ(book.cells.count(summary + "!A18"), 0u);
}

// Which row is frozen and filtered when the header comes with the rows: the first
// header row wherever it stands, and none where no row is a header.
TEST_F(XlsxWriterTest, FirstHeaderRow) {
  struct Case {
    const char* name;
    std::vector<std::size_t> statuses;  // a row of two cells each
    const char* freeze;                 // nullptr: none
    const char* filter;
  };
  const std::vector<Case> cases = {
      {"header on top", {kHeaderRow, 0, 1}, "A2", "A1:B3"},
      {"under a title and a blank line", {kNoStatus, kNoStatus, kHeaderRow, 0}, "A4", "A3:B4"},
      {"second section's header not frozen",
       {kHeaderRow, 0, kNoStatus, kHeaderRow, 0},
       "A2",
       "A1:B5"},
      {"no header", {kNoStatus, 0, 0}, nullptr, nullptr},
  };
  ReportInfo info = ClassList();
  info.headerInRows = true;
  info.header = {"Adı Soyadı", "Durum"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Entry> entries;
    for (const std::size_t status : c.statuses) {
      entries.push_back({{Text(status == kHeaderRow ? "Adı Soyadı" : "Ayşe"), Text("x")}, status});
    }
    const fs::path file = dir_ / "baslik.xlsx";
    ASSERT_TRUE(Succeeded(Write(file, info, entries)));
    const Workbook book = Read(file);
    ASSERT_EQ(book.status, 0);
    const std::string list = "Sınıf Listesi";
    EXPECT_EQ(book.cells.at(list + "!A1").value, entries[0].row[0].text);
    if (c.freeze == nullptr) {
      EXPECT_EQ(book.freeze.count(list), 0u);
      EXPECT_EQ(book.autofilter.count(list), 0u);
    } else {
      EXPECT_EQ(book.freeze.at(list), c.freeze);
      EXPECT_EQ(book.autofilter.at(list), c.filter);
    }
    fs::remove(file);
  }
}

// Number formats: a date or a number keeps the one the input gave it; a date without one
// shows dd.mm.yyyy with its time where it has one; a whole number of 11 digits or more
// gets "0", since the general format would show 1,23457E+10. A code the workbook could
// not hold whole, or would corrupt, gives way to the default.
TEST_F(XlsxWriterTest, NumberFormats) {
  const sys_days day = 2025y / June / 2;
  struct Case {
    const char* name;
    Cell in;
    const char* kind;
    std::string format;
    std::string value;
  };
  const std::vector<Case> cases = {
      {"date", DateTimeCell(day, 0s), "d", "dd.mm.yyyy", "2025-06-02"},
      {"date and time", DateTimeCell(day, 9h + 30min), "d", "dd.mm.yyyy hh:mm", "2025-06-02 09:30"},
      {"with seconds", DateTimeCell(day, 9h + 30min + 15s), "d", "dd.mm.yyyy hh:mm:ss",
       "2025-06-02 09:30:15"},
      {"its own date-time format", DateTimeCell(day, 9h + 30min, "yyyy-mm-dd hh:mm"), "d",
       "yyyy-mm-dd hh:mm", "2025-06-02 09:30"},
      {"long month name", DateTimeCell(day, 0s, "d mmmm yyyy"), "d", "d mmmm yyyy", "2025-06-02"},
      {"last second of the day", DateTimeCell(day, 23h + 59min + 59s), "d", "dd.mm.yyyy hh:mm:ss",
       "2025-06-02 23:59:59"},
      {"grouped decimals", NumberCell(1234.5, "#,##0.00"), "n", "#,##0.00", "1234.5"},
      {"leading zeros", NumberCell(7, "0000"), "n", "0000", "7.0"},
      {"time of day", NumberCell(0.5, "hh:mm"), "d", "hh:mm", "12:00"},
      {"11 digits", NumberCell(12345678901), "n", "0", "12345678901.0"},
      {"11 digits, negative", NumberCell(-12345678901), "n", "0", "-12345678901.0"},
      {"11 digits, General", NumberCell(12345678901, "General"), "n", "0", "12345678901.0"},
      {"11 digits, its own format", NumberCell(12345678901, "000 000 000 00"), "n",
       "000 000 000 00", "12345678901.0"},
      {"10 digits", NumberCell(1234567890), "n", "General", "1234567890.0"},
      {"11 digits and a fraction", NumberCell(12345678901.5), "n", "General", "12345678901.5"},
      {"a code too long to keep", NumberCell(2.5, "0.0" + std::string(130, '0')), "n", "General",
       "2.5"},
      {"a date code too long", DateTimeCell(day, 0s, "dd.mm.yyyy" + std::string(120, ' ')), "d",
       "dd.mm.yyyy", "2025-06-02"},
      {"a control character", NumberCell(2.5, "0.0\x01"), "n", "General", "2.5"},
      {"broken UTF-8", NumberCell(2.5, "0.0\"\xC3\""), "n", "General", "2.5"},
      {"Turkish text kept", NumberCell(75, "0\" aylık\""), "n", "0\" aylık\"", "75.0"},
  };
  ReportInfo info = ClassList();
  info.header = {"Değer"};
  std::vector<Entry> entries;
  for (const Case& c : cases) entries.push_back({{c.in}, 0});
  ASSERT_TRUE(Succeeded(Write(dir_ / "bicim.xlsx", info, entries)));
  const Workbook book = Read(dir_ / "bicim.xlsx");
  ASSERT_EQ(book.status, 0);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const std::string ref = "Sınıf Listesi!A" + std::to_string(i + 2);
    ASSERT_EQ(book.cells.count(ref), 1u);
    const CellFact& out = book.cells.at(ref);
    EXPECT_EQ(out.kind, cases[i].kind);
    EXPECT_EQ(out.format, cases[i].format);
    EXPECT_EQ(out.value, cases[i].value);
    EXPECT_FALSE(out.bold);
  }
}

// A file may give every cell a format of its own: the first 1,000 codes are kept, a cell
// with a code already kept keeps it later on too, and the rest take the defaults.
TEST_F(XlsxWriterTest, FormatsBounded) {
  const auto code = [](int i) { return "0\" " + std::to_string(i) + "\""; };
  std::vector<Entry> entries;
  for (int i = 1; i <= 1'200; ++i) {
    entries.push_back(
        {{NumberCell(i, code(i)),
          DateTimeCell(sys_days{2025y / June / 2}, 0s, "d.m.yyyy \"" + std::to_string(i) + "\"")},
         0});
  }
  entries.push_back({{NumberCell(5, code(3)), NumberCell(12345678901, code(1'100))}, 0});
  ReportInfo info = ClassList();
  info.header = {"Sayı", "Tarih"};
  ASSERT_TRUE(Succeeded(Write(dir_ / "cok.xlsx", info, entries)));
  const Workbook book = Read(dir_ / "cok.xlsx");
  ASSERT_EQ(book.status, 0);
  const auto format = [&](const std::string& ref) {
    return book.cells.at("Sınıf Listesi!" + ref).format;
  };
  // The codes come in by rows, two a row: the 1,000th is the second cell of row 500.
  EXPECT_EQ(format("A2"), code(1));
  EXPECT_EQ(format("B501"), "d.m.yyyy \"500\"");
  EXPECT_EQ(format("A502"), "General");
  EXPECT_EQ(format("B502"), "dd.mm.yyyy");
  EXPECT_EQ(format("A1201"), "General");
  EXPECT_EQ(format("A1202"), code(3));
  EXPECT_EQ(format("B1202"), "0");
}

std::string Repeat(const std::string& piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// Excel holds at most 32,767 characters in a cell, counted in UTF-16 units: a longer
// cell refuses the workbook, naming its row, rather than losing the end of the text.
TEST_F(XlsxWriterTest, LongestCell) {
  struct Case {
    const char* name;
    std::string text;
    bool fits;
  };
  const std::vector<Case> cases = {
      {"32,767 two-byte letters", Repeat("ş", 32'767), true},
      {"32,768 letters", Repeat("a", 32'768), false},
      {"16,384 characters outside the BMP", Repeat("\xF0\x9F\x98\x80", 16'384), false},
  };
  ReportInfo info = ClassList();
  info.header = {"Adı Soyadı", "Açıklama"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir_ / "uzun.xlsx";
    const auto error =
        Write(file, info,
              {{{Text("Ali Veli"), Text("kısa")}, 0}, {{Text("Ayşe Kaya"), Text(c.text)}, 0}});
    if (c.fits) {
      ASSERT_TRUE(Succeeded(error));
      const Workbook book = Read(file);
      ASSERT_EQ(book.status, 0);
      EXPECT_EQ(book.cells.at("Sınıf Listesi!B3").value, c.text);
    } else {
      ASSERT_TRUE(error.has_value());
      EXPECT_EQ(error->kind, FormatError::Kind::TooLarge);
      EXPECT_NE(error->message.find("32.767"), std::string::npos) << error->message;
      EXPECT_NE(error->message.find("3. satır"), std::string::npos) << error->message;
    }
    fs::remove(file);
  }
}

// A sheet holds 1,048,576 rows with the header: the last row that fits is written, one
// more refuses the workbook instead of dropping rows.
TEST_F(XlsxWriterTest, MostRows) {
  ReportInfo info = ClassList();
  info.header = {"Sıra No"};
  for (const std::size_t rows : {std::size_t{1'048'575}, std::size_t{1'048'576}}) {
    SCOPED_TRACE(rows);
    const fs::path file = dir_ / "buyuk.xlsx";
    auto writer = MakeXlsxWriter(file.string());
    writer->Begin(info);
    Row row{Number(0, "0")};
    for (std::size_t i = 1; i <= rows; ++i) {
      row[0].number = double(i);
      writer->Add(row, 0);
    }
    const auto error = writer->Finish({rows, 0, 0, 0});
    if (rows == 1'048'575) {
      ASSERT_TRUE(Succeeded(error));
      const Workbook book = Read(file, false);
      ASSERT_EQ(book.status, 0);
      EXPECT_EQ(book.dimension.at("Sınıf Listesi"), "A1:A1048576");
    } else {
      ASSERT_TRUE(error.has_value());
      EXPECT_EQ(error->kind, FormatError::Kind::TooLarge);
      EXPECT_NE(error->message.find("1.048.577"), std::string::npos) << error->message;
      EXPECT_NE(error->message.find("1.048.576"), std::string::npos) << error->message;
    }
    fs::remove(file);
  }
}

// The operating system's refusals come back as Io errors from Finish.
TEST_F(XlsxWriterTest, UnwritableFile) {
  const std::vector<std::pair<const char*, fs::path>> cases = {
      {"missing folder", dir_ / "yok" / "liste.xlsx"},
      {"full disk", "/dev/full"},
  };
  for (const auto& [name, file] : cases) {
    SCOPED_TRACE(name);
    const auto error = Write(file, ClassList(),
                             {{{Number(1, "1"), Text("Çağrı Güneş"), Date(2019, 3, 15),
                                Number(78, "78"), Text("ILKOKUL_ZORUNLU"), Text("zorunlu")},
                               0}});
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind, FormatError::Kind::Io);
    EXPECT_NE(error->message.find("Excel dosyası"), std::string::npos) << error->message;
  }
}

// Excel reads _xHHHH_ in a cell's text as the character it stands for; openpyxl leaves
// the escapes as they are, so these come back through this program's reader, which
// decodes them as Excel does. A carriage return, control characters, U+FFFE and U+FFFF
// cannot stand in XML as they are (the last two once made the workbook unreadable), and
// text that looks like an escape must not turn into the character it names.
TEST_F(XlsxWriterTest, TextComesBackAsWritten) {
  const std::vector<std::string> texts = {
      "satır 1\r\nsatır 2", "a\x01" "b\x1F",      "a_x0041_b", "_x00e7__x005F_",
      "\xEF\xBF\xBF ve \xEF\xBF\xBE", "  iki yanı boşluklu\t", "& < > \" '",
  };
  ReportInfo info = ClassList();
  info.header = {"Metin"};
  std::vector<Entry> entries;
  for (const std::string& text : texts) entries.push_back({{Text(text)}, 0});
  const fs::path file = dir_ / "metin.xlsx";
  ASSERT_TRUE(Succeeded(Write(file, info, entries)));
  const auto read = ReadAll(*OpenXlsxReader(file.string()));
  ASSERT_FALSE(read.error) << read.error->message;
  ASSERT_EQ(read.rows.size(), texts.size() + 1);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(Escaped(texts[i]));
    ASSERT_FALSE(read.rows[i + 1].empty());
    EXPECT_EQ(read.rows[i + 1][0].text, texts[i]);
  }
}

// The bytes of one entry, read back by libzip, which checks them against the CRC that
// the central directory gives.
std::optional<std::string> ZipEntry(const fs::path& file, const char* name) {
  int error = 0;
  zip_t* archive = zip_open(file.c_str(), ZIP_RDONLY, &error);
  if (archive == nullptr) return std::nullopt;
  std::optional<std::string> bytes;
  if (zip_file_t* entry = zip_fopen(archive, name, 0)) {
    std::string out;
    char buffer[65536];
    zip_int64_t n = 0;
    while ((n = zip_fread(entry, buffer, sizeof buffer)) > 0) out.append(buffer, std::size_t(n));
    if (n == 0) bytes = std::move(out);
    zip_fclose(entry);
  }
  zip_discard(archive);
  return bytes;
}

// An entry put together from pieces deflated apart inflates as one stream, with one
// CRC; a piece past what is kept in memory goes through a temporary file on the way.
TEST_F(XlsxWriterTest, ZipEntryFromPieces) {
  std::string head = "<başı>";
  std::string middle;  // bytes that do not compress, to fill more than memory keeps
  std::uint64_t state = 88172645463325252u;
  while (middle.size() < DeflatedPiece::kInMemory + (1u << 20)) {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    middle.append(reinterpret_cast<const char*>(&state), sizeof state);
  }
  std::string end(100'000, 'z');
  DeflatedPiece first, second, third;
  first.Append(head);
  first.End(false);
  for (std::size_t at = 0; at < middle.size(); at += 50'000) second.Append(middle.substr(at, 50'000));
  second.End(false);
  third.Append(end);
  third.End(true);
  EXPECT_GT(second.compressedSize(), DeflatedPiece::kInMemory);

  const fs::path file = dir_ / "parcali.zip";
  ZipOut zip(file.string());
  zip.Add("hepsi", {&first, &second, &third});
  zip.Add("kisa", "tek parça");
  ASSERT_EQ(zip.Close(), ZipError::None);
  const std::optional<std::string> whole = ZipEntry(file, "hepsi");
  const std::string expected = head + middle + end;
  ASSERT_TRUE(whole.has_value()) << "libzip could not read the entry whole";
  EXPECT_EQ(whole->size(), expected.size());
  EXPECT_TRUE(*whole == expected) << "the entry's bytes differ";
  EXPECT_EQ(ZipEntry(file, "kisa"), "tek parça");
}

}  // namespace
