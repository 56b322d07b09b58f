// SPDX-License-Identifier: GPL-3.0-or-later
// The printed list, written as PDF and read back with poppler's pdftotext, pdfinfo and
// pdffonts: what a reader of the file would find, page by page.
#include "formats/pdf.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QPageSize>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/list_fixtures.h"
#include "tests/command_output.h"
#include "tests/offscreen_environment.h"

namespace {

using namespace std::chrono;
using yas::formats::Cell;
using yas::formats::FormatError;
using yas::formats::kHeaderRow;
using yas::formats::kNoStatus;
using yas::formats::ListWriter;
using yas::formats::ReportInfo;
using yas::formats::Row;

namespace fs = std::filesystem;
using yas::testing_lists::Date;
using yas::testing_lists::Text;

Cell Number(int value) {
  Cell cell;
  cell.text = std::to_string(value);
  cell.number = value;
  return cell;
}

ReportInfo ClassList() {
  return yas::testing_lists::ClassListReport(
      "İlkokul ve okul öncesi kayıt kuralları",
      "MEB Okul Öncesi Eğitim ve İlköğretim Kurumları Yönetmeliği, madde 11");
}

struct Child {
  std::string name;
  std::size_t status;
  Row row;
};

// Sixty children with every Turkish letter in their names, the statuses interleaved so
// that grouping has to reorder them; every seventh note is long enough to wrap.
std::vector<Child> Children() {
  const std::vector<std::string> first = {"Çağrı", "Şükrü", "İlayda",  "Ömer",  "Gülşen",
                                          "Ayşe",  "Eren",  "Zeynep",  "Yiğit", "Elif",
                                          "Ilgın", "Büşra", "Doğukan", "Öykü",  "Tuğçe"};
  const std::vector<std::string> last = {"Güneş", "Öztürk", "Işık", "Yıldız",
                                         "Çelik", "Şahin",  "Koç",  "Doğan"};
  const std::vector<std::string> code = {"ILKOKUL_ZORUNLU", "ILKOKUL", "OKUL_ONCESI", "HATA"};
  std::vector<Child> children;
  for (int i = 0; i < 60; ++i) {
    Child c;
    c.name = i == 2 ? "İlayda Işık"
                    : first[std::size_t(i % 15)] + " " + last[std::size_t((i / 15) * 2 + i % 2)];
    const int pick = i % 5;
    c.status = pick <= 1 ? 0 : std::size_t(pick - 1);
    std::string note = "Eylül 2025 sonunda " + std::to_string(60 + i % 24) + " aylık.";
    if (i % 7 == 3) {
      note +=
          " Velisi dilekçe verirse çocuk bir yıl daha okul öncesi eğitime devam edebilir; "
          "dilekçe okul müdürlüğüne ağustos ayının son iş gününe kadar verilmelidir.";
    }
    if (c.status == 3) {
      c.row = {Number(i + 1),      Text(c.name),
               Text("31.02.2019"), Text(""),
               Text(code[3]),      Text("Doğum tarihi okunamadı: 31.02.2019 diye bir gün yok.")};
    } else {
      c.row = {
          Number(i + 1),       Text(c.name),         Date(2019 + i % 2, unsigned(1 + i % 12), 10),
          Number(60 + i % 24), Text(code[c.status]), Text(note)};
    }
    children.push_back(std::move(c));
  }
  return children;
}

std::optional<FormatError> Write(ListWriter& writer, const ReportInfo& info,
                                 const std::vector<Child>& children,
                                 const std::vector<std::string>& notes = {}) {
  writer.Begin(info);
  for (const std::string& note : notes) writer.AddNote(note);
  std::vector<std::size_t> counts(info.statuses.size(), 0);
  for (const Child& c : children) {
    writer.Add(c.row, c.status);
    if (c.status < counts.size()) ++counts[c.status];
  }
  return writer.Finish(counts);
}

testing::AssertionResult Succeeded(const std::optional<FormatError>& error) {
  if (!error) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "error " << int(error->kind) << ": " << error->message;
}

using yas::testing_support::Output;
using yas::testing_support::Quoted;

// The text of each page, as pdftotext lays it out.
std::vector<std::string> Pages(const fs::path& file) {
  const std::string text = Output("pdftotext -layout -enc UTF-8 " + Quoted(file) + " -");
  std::vector<std::string> pages;
  std::size_t start = 0;
  for (std::size_t ff; (ff = text.find('\f', start)) != std::string::npos; start = ff + 1) {
    pages.push_back(text.substr(start, ff - start));
  }
  return pages;
}

std::string Joined(const std::vector<std::string>& pages) {
  std::string all;
  for (const std::string& page : pages) all += page + "\n";
  return all;
}

std::size_t Occurrences(const std::string& text, const std::string& piece) {
  std::size_t n = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
    ++n;
  return n;
}

std::string FirstLine(const std::string& page) {
  std::istringstream lines(page);
  for (std::string line; std::getline(lines, line);) {
    if (line.find_first_not_of(' ') != std::string::npos) return line;
  }
  return {};
}

std::string LineWith(const std::string& text, const std::string& piece) {
  const std::size_t at = text.find(piece);
  if (at == std::string::npos) return {};
  const std::size_t begin = text.rfind('\n', at) + 1;  // npos + 1 == 0
  return text.substr(begin, text.find('\n', at) - begin);
}

class PdfTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"pdftotext", "pdfinfo", "pdffonts"}) {
      ASSERT_EQ(std::system((std::string("command -v ") + tool + " >/dev/null").c_str()), 0)
          << tool << " (poppler-utils) is needed to read the PDF back";
    }
    ASSERT_TRUE(dir_.isValid());
  }
  fs::path File(const char* name) const { return fs::path(dir_.path().toStdString()) / name; }
  QTemporaryDir dir_;
};

// Sixty children on several pages: title, rules, counts, one section per status in the
// statuses' order with the children in input order, page numbers, fonts and metadata.
TEST_F(PdfTest, ClassList) {
  const ReportInfo info = ClassList();
  const std::vector<Child> children = Children();
  const fs::path file = File("liste.pdf");
  ASSERT_TRUE(Succeeded(Write(*yas::formats::MakePdfWriter(file.string()), info, children)));

  const std::string meta = Output("pdfinfo " + Quoted(file));
  EXPECT_TRUE(std::regex_search(meta, std::regex("(^|\n)Title: +2025–2026 Eğitim Öğretim Yılı\n")))
      << meta;
  EXPECT_TRUE(std::regex_search(meta, std::regex("\nCreator: +yasliste\n"))) << meta;
  EXPECT_TRUE(std::regex_search(
      meta, std::regex("Page size: +595(\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)")))
      << meta;
  std::smatch count;
  ASSERT_TRUE(std::regex_search(meta, count, std::regex("Pages: +(\\d+)")));
  const std::size_t n = std::stoul(count[1]);
  EXPECT_GE(n, 2u);

  // Every glyph from Liberation Sans, embedded: no letter fell back to another font.
  const std::string fonts = Output("pdffonts " + Quoted(file));
  std::istringstream fontLines(fonts);
  std::string line;
  std::getline(fontLines, line);
  std::getline(fontLines, line);
  int fontCount = 0;
  for (; std::getline(fontLines, line); ++fontCount) {
    EXPECT_NE(line.find("LiberationSans"), std::string::npos) << line;
    EXPECT_TRUE(std::regex_search(line, std::regex(" yes +(yes|no) +yes +\\d+ +\\d+$"))) << line;
  }
  EXPECT_GE(fontCount, 2);  // regular and bold

  const std::vector<std::string> pages = Pages(file);
  ASSERT_EQ(pages.size(), n);
  const std::string all = Joined(pages);
  EXPECT_EQ(Occurrences(pages[0], "2025–2026 Eğitim Öğretim Yılı"), 1u);
  EXPECT_NE(pages[0].find("Kayıt durumu listesi"), std::string::npos);
  EXPECT_NE(pages[0].find(info.rulesName), std::string::npos);
  EXPECT_NE(pages[0].find("İlköğretim Kurumları Yönetmeliği, madde 11"), std::string::npos);

  // The summary: each status with its count, and the total.
  const std::vector<std::pair<std::string, int>> sizes = {
      {"İlkokul, zorunlu", 24},
      {"İlkokul (veli dilekçesiyle okul öncesi ya da erteleme)", 12},
      {"Okul öncesi, öncelikli", 12},
      {"Hatalı satır", 12}};
  for (std::size_t s = 0; s < sizes.size(); ++s) {
    const std::string row = LineWith(pages[0], info.statuses[s].code + " ");
    EXPECT_NE(row.find(sizes[s].first), std::string::npos) << row;
    EXPECT_TRUE(std::regex_search(row, std::regex(" " + std::to_string(sizes[s].second) + " *$")))
        << row;
  }
  EXPECT_TRUE(std::regex_search(LineWith(pages[0], "Toplam"), std::regex(" 60 *$")));

  // Page numbers on every page.
  for (std::size_t p = 0; p < n; ++p) {
    const std::string number = "Sayfa " + std::to_string(p + 1) + " / " + std::to_string(n);
    EXPECT_EQ(Occurrences(pages[p], number), 1u) << number;
    EXPECT_NE(pages[p].find("yasliste ile hazırlandı"), std::string::npos) << p;
  }

  // Each section heading once, in the statuses' order.
  std::vector<std::size_t> headingAt;
  for (std::size_t s = 0; s < sizes.size(); ++s) {
    const std::string heading = sizes[s].first + " (" + info.statuses[s].code + ") — " +
                                std::to_string(sizes[s].second) + " öğrenci";
    EXPECT_EQ(Occurrences(all, heading), 1u) << heading;
    headingAt.push_back(all.find(heading));
  }
  EXPECT_TRUE(std::is_sorted(headingAt.begin(), headingAt.end()));
  headingAt.push_back(all.size());

  // Every child once, in its own section, in input order, numbered within the section
  // and followed by its own row number.
  std::set<std::string> names;
  std::vector<std::size_t> last(4, 0), within(4, 0);
  for (const Child& c : children) {
    ASSERT_TRUE(names.insert(c.name).second) << c.name;
    EXPECT_EQ(Occurrences(all, c.name), 1u) << c.name;
    const std::size_t at = all.find(c.name);
    EXPECT_GT(at, headingAt[c.status]) << c.name;
    EXPECT_LT(at, headingAt[c.status + 1]) << c.name;
    EXPECT_GT(at, last[c.status]) << c.name;
    last[c.status] = at;
    const std::string row = LineWith(all, c.name);
    EXPECT_TRUE(std::regex_search(row, std::regex("^ *" + std::to_string(++within[c.status]) +
                                                  " +" + c.row[0].text + " +" + c.name)))
        << row;
    EXPECT_EQ(row.find(c.row[4].text + " "), std::string::npos) << row;  // Durum is the section's
  }
  for (const char* name : {"Çağrı Güneş", "Şükrü Öztürk", "İlayda Işık"}) {
    EXPECT_EQ(Occurrences(all, name), 1u) << name;
  }

  // The HATA rows all give one reason: it stands once, under their heading.
  EXPECT_EQ(Occurrences(all, "Doğum tarihi okunamadı"), 1u);
  EXPECT_GT(all.find("Doğum tarihi okunamadı"), headingAt[3]);

  // A page that does not open a section continues one, with its header repeated. The
  // header has Açıklama where the page holds rows whose notes differ (sections 0 to 2).
  for (std::size_t p = 1; p < n; ++p) {
    const std::string first = FirstLine(pages[p]);
    const bool opens = first.find(" öğrenci") != std::string::npos;
    const bool continues = first.find(" — devam") != std::string::npos;
    EXPECT_TRUE(opens || continues) << "page " << p + 1 << ": " << first;
    EXPECT_NE(pages[p].find("Adı Soyadı"), std::string::npos) << "page " << p + 1;
    const bool differing = std::any_of(children.begin(), children.end(), [&](const Child& c) {
      return c.status < 3 && pages[p].find(c.name) != std::string::npos;
    });
    EXPECT_EQ(pages[p].find("Açıklama") != std::string::npos, differing) << "page " << p + 1;
  }
}

// A note far longer than a page is wrapped and carried over to the next pages whole, in
// order, under the repeated section title: in its row's cell, under the repeated header,
// where the other row's note differs; once above the table where both rows share it.
TEST_F(PdfTest, NoteLongerThanAPage) {
  struct Case {
    const char* name;
    int words;
    bool shared;
  };
  for (const Case& c : {Case{"in the column", 1500, false}, Case{"shared", 3000, true}}) {
    SCOPED_TRACE(c.name);
    std::string note;
    std::vector<std::string> words;
    for (int i = 0; i < c.words; ++i) {
      words.push_back("söz" + std::to_string(10000 + i));
      note += words.back() + " ";
    }
    std::vector<Child> children = {
        {"Çağrı Güneş",
         0,
         {Number(1), Text("Çağrı Güneş"), Date(2019, 3, 15), Number(78), Text("ILKOKUL_ZORUNLU"),
          Text(note)}},
        {"Şükrü Öztürk",
         0,
         {Number(2), Text("Şükrü Öztürk"), Date(2019, 4, 1), Number(77), Text("ILKOKUL_ZORUNLU"),
          Text(c.shared ? note : "kısa")}},
    };
    const fs::path file = File("uzun.pdf");
    ASSERT_TRUE(
        Succeeded(Write(*yas::formats::MakePdfWriter(file.string()), ClassList(), children)));
    const std::vector<std::string> pages = Pages(file);
    ASSERT_GE(pages.size(), 3u);
    const std::string all = Joined(pages);
    std::size_t previous = 0;
    for (const std::string& word : words) {
      ASSERT_EQ(Occurrences(all, word + " ") + Occurrences(all, word + "\n"), 1u) << word;
      const std::size_t at = all.find(word);
      ASSERT_GT(at, previous) << word;
      previous = at;
    }
    EXPECT_GT(all.find("Şükrü Öztürk"), previous);
    for (std::size_t p = 1; p < pages.size(); ++p) {
      EXPECT_NE(FirstLine(pages[p]).find("İlkokul, zorunlu (ILKOKUL_ZORUNLU) — devam"),
                std::string::npos)
          << "page " << p + 1;
    }
    if (c.shared) {
      // The header comes once, after the whole note, and has no Açıklama.
      EXPECT_EQ(Occurrences(all, "Adı Soyadı"), 1u);
      EXPECT_GT(all.find("Adı Soyadı"), previous);
      EXPECT_EQ(Occurrences(all, "Açıklama"), 0u);
      EXPECT_EQ(Occurrences(all, "kısa"), 0u);
    } else {
      for (std::size_t p = 1; p < pages.size(); ++p) {
        EXPECT_NE(pages[p].find("Adı Soyadı"), std::string::npos) << "page " << p + 1;
      }
      EXPECT_GT(all.find("kısa"), all.find("Şükrü Öztürk"));
    }
  }
}

// Wherever the page breaks fall, a section heading stays with its header and first rows,
// a section's last row does not stand alone on a page, a row of a few lines stays whole
// and a taller one breaks only after its third line: the first section grows a row at a
// time so that the breaks sweep across all of them.
TEST_F(PdfTest, SectionsKeepTogether) {
  const ReportInfo info = ClassList();
  std::string tall, few;
  for (int line = 1; line <= 12; ++line) tall += "Not satırı " + std::to_string(line) + "\n";
  for (int line = 1; line <= 6; ++line) few += "Kısa not " + std::to_string(line) + "\n";
  for (int first = 20; first <= 40; ++first) {
    SCOPED_TRACE(first);
    std::vector<Child> children;
    for (int i = 0; i < first + 4; ++i) {
      const std::size_t status = i < first ? 0 : 2;
      const std::string name = "Ayşe Işık " + std::to_string(i + 1);
      children.push_back({name,
                          status,
                          {Number(i + 1), Text(name), Date(2019, 5, 19), Number(75),
                           Text(info.statuses[status].code),
                           Text(i == first - 3   ? tall
                                : i == first - 9 ? few
                                                 : "Eylül 2025 sonunda 75 aylık.")}});
    }
    const fs::path file = File("bolum.pdf");
    ASSERT_TRUE(Succeeded(Write(*yas::formats::MakePdfWriter(file.string()), info, children)));
    const std::vector<std::string> pages = Pages(file);
    const auto pageOf = [&](const std::string& piece) {
      for (std::size_t p = 0; p < pages.size(); ++p) {
        if (pages[p].find(piece) != std::string::npos) return p;
      }
      return pages.size();
    };
    const auto name = [](int i) { return "Ayşe Işık " + std::to_string(i) + " "; };
    const std::size_t heading = pageOf("(OKUL_ONCESI) — 4 öğrenci");
    ASSERT_LT(heading, pages.size());
    EXPECT_EQ(pageOf(name(first + 1)), heading);
    EXPECT_EQ(pageOf(name(first + 2)), heading);
    EXPECT_EQ(pageOf(name(first)), pageOf(name(first - 1)));
    EXPECT_EQ(pageOf(name(1)), pageOf("(ILKOKUL_ZORUNLU) — " + std::to_string(first) + " öğrenci"));
    EXPECT_EQ(pageOf("Not satırı 1\n"), pageOf("Not satırı 3\n"));
    EXPECT_LT(pageOf("Not satırı 12\n"), pages.size());
    EXPECT_EQ(pageOf("Kısa not 1\n"), pageOf("Kısa not 6\n"));
    EXPECT_LT(pageOf("Kısa not 6\n"), pages.size());
  }
}

// A shared note of many lines breaks like a tall row: its heading keeps its first lines,
// a page it goes on to opens with the section's "— devam" title, and its table's header
// stays with the first rows. The section before grows a row at a time so that the break
// sweeps across the note and the header.
TEST_F(PdfTest, SharedNoteKeepsTogether) {
  const ReportInfo info = ClassList();
  std::string note;
  for (int line = 1; line <= 12; ++line) note += "Ortak not satırı " + std::to_string(line) + "\n";
  for (int first = 8; first <= 30; ++first) {
    SCOPED_TRACE(first);
    std::vector<Child> children;
    for (int i = 0; i < first + 4; ++i) {
      const std::size_t status = i < first ? 0 : 2;
      const std::string name = "Ayşe Işık " + std::to_string(i + 1);
      children.push_back(
          {name,
           status,
           {Number(i + 1), Text(name), Date(2019, 5, 19), Number(75 + i % 2),
            Text(info.statuses[status].code),
            Text(status == 2 ? note : "Eylül 2025 sonunda " + std::to_string(75 + i % 2) +
                                          " aylık.")}});
    }
    const fs::path file = File("ortak-not.pdf");
    ASSERT_TRUE(Succeeded(Write(*yas::formats::MakePdfWriter(file.string()), info, children)));
    const std::vector<std::string> pages = Pages(file);
    const auto pageOf = [&](const std::string& piece, std::size_t from = 0) {
      for (std::size_t p = from; p < pages.size(); ++p) {
        if (pages[p].find(piece) != std::string::npos) return p;
      }
      return pages.size();
    };
    const auto name = [](int i) { return "Ayşe Işık " + std::to_string(i) + " "; };
    const std::size_t heading = pageOf("(OKUL_ONCESI) — 4 öğrenci");
    ASSERT_LT(heading, pages.size());
    EXPECT_EQ(pageOf("Ortak not satırı 3\n"), heading);
    std::size_t previous = heading;
    for (int line = 1; line <= 12; ++line) {
      const std::string piece = "Ortak not satırı " + std::to_string(line) + "\n";
      EXPECT_EQ(Occurrences(Joined(pages), piece), 1u) << piece;
      const std::size_t at = pageOf(piece);
      EXPECT_GE(at, previous) << piece;
      previous = at;
    }
    // The section's own header: the first after its note.
    const std::string after = pages[previous].substr(pages[previous].find("Ortak not satırı 12\n"));
    const std::size_t header = after.find("Adı Soyadı") != std::string::npos
                                   ? previous
                                   : pageOf("Adı Soyadı", previous + 1);
    ASSERT_LT(header, pages.size());
    EXPECT_EQ(LineWith(header == previous ? after : pages[header], "Adı Soyadı").find("Açıklama"),
              std::string::npos);
    EXPECT_EQ(pageOf(name(first + 1)), header);
    EXPECT_EQ(pageOf(name(first + 2)), header);
    for (std::size_t p = 1; p < pages.size(); ++p) {
      const std::string line = FirstLine(pages[p]);
      EXPECT_TRUE(line.find(" öğrenci") != std::string::npos ||
                  line.find(" — devam") != std::string::npos)
          << "page " << p + 1 << ": " << line;
    }
  }
}

// Few columns stay on a portrait page; a wide register turns it to landscape and, still
// too wide, takes a smaller type so that short values keep to one line. The pages go to
// a device the caller owns, as the window's printer will.
TEST_F(PdfTest, Orientation) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> columns;  // header, value
    const char* size;
    std::vector<std::string> unbroken;
  };
  const std::vector<Case> cases = {
      {"class list",
       {{"Sıra No", "1"}, {"Adı Soyadı", "Yiğit Çelikoğlu"}, {"Doğum Tarihi", "10.04.2019"}},
       "595(\\.\\d+)? x 84[12](\\.\\d+)?",
       {"Yiğit Çelikoğlu", "Doğum Tarihi", "71 aylık: dilekçeyle ertelenebilir."}},
      {"full register",
       {{"Sıra No", "1"},
        {"T.C. Kimlik No", "12345678901"},
        {"Adı", "Yiğit"},
        {"Soyadı", "Çelikoğlu"},
        {"Cinsiyet", "Erkek"},
        {"Doğum Tarihi", "10.04.2019"},
        {"Doğum Yeri", "Gaziantep"},
        {"Baba Adı", "Mehmet Şükrü"},
        {"Anne Adı", "Gülizar"},
        {"Veli Telefonu", "0532 123 45 67"},
        {"Adres", "Atatürk Mah. İnönü Cad. No: 12 Şehitkamil"},
        {"Sınıfı", "Anasınıfı B"}},
       "84[12](\\.\\d+)? x 595(\\.\\d+)?",
       {"T.C. Kimlik No", "Mehmet Şükrü", "0532 123 45 67", "Veli Telefonu", "Anasınıfı B"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReportInfo info = ClassList();
    info.header.clear();
    Row row;
    for (const auto& [header, value] : c.columns) {
      info.header.push_back(header);
      row.push_back(Text(value));
    }
    info.header.insert(info.header.end(), {"Ay", "Durum", "Açıklama"});
    row.insert(row.end(),
               {Number(71), Text("ILKOKUL"), Text("71 aylık: dilekçeyle ertelenebilir.")});
    const fs::path file = File("yon.pdf");
    {
      QPdfWriter pdf(QString::fromStdString(file.string()));
      pdf.setPageSize(QPageSize(QPageSize::A4));
      pdf.setResolution(300);
      ASSERT_TRUE(Succeeded(Write(*yas::formats::MakePagesWriter(pdf), info, {{"Yiğit", 1, row}})));
    }
    const std::string meta = Output("pdfinfo " + Quoted(file));
    EXPECT_TRUE(std::regex_search(meta, std::regex(std::string("Page size: +") + c.size))) << meta;
    const std::string all = Joined(Pages(file));
    for (const auto& [header, value] : c.columns) {
      // Long values may wrap inside their cells; their first words are there still.
      EXPECT_NE(all.find(header.substr(0, header.find(' '))), std::string::npos) << header;
      EXPECT_NE(all.find(value.substr(0, value.find(' '))), std::string::npos) << value;
    }
    for (const std::string& text : c.unbroken) {
      EXPECT_NE(all.find(text), std::string::npos) << text << "\n" << all;
    }
  }
}

std::string Collapsed(const std::string& text) {
  return std::regex_replace(text, std::regex("\\s+"), " ");
}

// A section whose rows all give one explanation prints it once, between its heading and
// its table, and the table leaves Açıklama out, one line a child; the HATA rows, each
// with its own reason, keep the column.
TEST_F(PdfTest, SharedNotePrintedOnce) {
  const ReportInfo info = ClassList();
  const std::vector<std::string> shared = {
      "İlkokul birinci sınıfa kaydı zorunludur; erteleme yapılmaz. Özel eğitim raporu olan "
      "çocuklar kendi mevzuatlarına göre değerlendirilir.",
      "İlkokul birinci sınıfa kaydedilir; velinin yazılı isteğiyle okul öncesi eğitime "
      "yönlendirilebilir ya da kaydı bir yıl ertelenebilir.",
      "Okul öncesi eğitime (anaokulu, ana sınıfı, uygulama sınıfı) öncelikle kaydedilir."};
  const std::vector<std::string> reasons = {"Takvimde böyle bir gün yok: “31.06.2019”.",
                                            "Doğum tarihi boş.",
                                            "Yıl iki haneli yazılmış: “5.3.19”."};
  const std::vector<std::size_t> sizes = {24, 5, 1, 3};
  std::vector<Child> children;
  std::vector<std::vector<std::string>> names(sizes.size());
  for (std::size_t s = 0, i = 0; s < sizes.size(); ++s) {
    for (std::size_t k = 0; k < sizes[s]; ++k, ++i) {
      const std::string name = "Gülşen Öztürk " + std::to_string(i + 1);
      names[s].push_back(name);
      const bool error = s == 3;
      children.push_back(
          {name,
           s,
           {Number(int(i) + 1), Text(name), error ? Text("") : Date(2019, 5, 19),
            error ? Text("") : Number(70), Text(info.statuses[s].code),
            Text(error ? reasons[k] : shared[s])}});
    }
  }
  const fs::path file = File("ortak.pdf");
  ASSERT_TRUE(Succeeded(Write(*yas::formats::MakePdfWriter(file.string()), info, children)));
  const std::vector<std::string> pages = Pages(file);
  // Thirty-three children of a line each, after the title and the counts.
  EXPECT_LE(pages.size(), 2u);
  const std::string all = Joined(pages);
  const std::string flat = Collapsed(all);

  std::vector<std::size_t> headingAt;
  for (std::size_t s = 0; s < sizes.size(); ++s) {
    const std::string heading = info.statuses[s].label + " (" + info.statuses[s].code + ") — " +
                                std::to_string(sizes[s]) + " öğrenci";
    headingAt.push_back(all.find(heading));
    ASSERT_NE(headingAt.back(), std::string::npos) << heading;
  }
  headingAt.push_back(all.size());
  for (std::size_t s = 0; s < 3; ++s) {
    SCOPED_TRACE(info.statuses[s].code);
    EXPECT_EQ(Occurrences(flat, shared[s]), 1u) << shared[s];
    // Its start lies under the heading, before the header and the first child.
    const std::string start = shared[s].substr(0, shared[s].find(';'));
    const std::size_t at = all.find(start.substr(0, 30), headingAt[s]);
    EXPECT_LT(at, all.find("Adı Soyadı", headingAt[s]));
    EXPECT_LT(at, all.find(names[s].front() + " "));
    const std::string header = LineWith(all.substr(headingAt[s]), "Adı Soyadı");
    EXPECT_EQ(header.find("Açıklama"), std::string::npos) << header;
    for (const std::string& name : names[s]) {
      const std::string row = LineWith(all, name + " ");
      EXPECT_TRUE(std::regex_search(row, std::regex(name + " +19\\.05\\.2019 +70 *$"))) << row;
    }
  }
  const std::string header = LineWith(all.substr(headingAt[3]), "Adı Soyadı");
  EXPECT_NE(header.find("Açıklama"), std::string::npos) << header;
  for (std::size_t k = 0; k < reasons.size(); ++k) {
    EXPECT_EQ(Occurrences(all, reasons[k]), 1u) << reasons[k];
    EXPECT_NE(LineWith(all, names[3][k] + " ").find(reasons[k]), std::string::npos)
        << LineWith(all, names[3][k] + " ");
  }
}

// The page turns for the widest table that is printed: columns that fit upright beside
// nothing else stay upright when the rows share their long note, which then stands above
// the table, and turn to landscape when each row has its own note in a column.
TEST_F(PdfTest, OrientationOfThePrintedTables) {
  const std::vector<std::pair<std::string, std::string>> columns = {
      {"Sıra No", "101"},
      {"Adı Soyadı", "Yiğit Çelikoğlu"},
      {"Doğum Tarihi", "10.04.2019"},
      {"Doğum Yeri", "Gaziantep"},
      {"Baba Adı", "Mehmet Şükrü"},
      {"Veli Telefonu", "0532 123 45 67"}};
  const std::string note =
      "İlkokul birinci sınıfa kaydedilir; velinin yazılı isteğiyle okul öncesi eğitime "
      "yönlendirilebilir ya da kaydı bir yıl ertelenebilir.";
  struct Case {
    const char* name;
    std::string second;  // the second row's note
    const char* size;
  };
  const std::vector<Case> cases = {
      {"shared", note, "595(\\.\\d+)? x 84[12](\\.\\d+)?"},
      {"each its own", note + " Velisi dilekçe verdi.", "84[12](\\.\\d+)? x 595(\\.\\d+)?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReportInfo info = ClassList();
    info.header.clear();
    Row first;
    for (const auto& [header, value] : columns) {
      info.header.push_back(header);
      first.push_back(Text(value));
    }
    info.header.insert(info.header.end(), {"Ay", "Durum", "Açıklama"});
    Row second = first;
    first.insert(first.end(), {Number(71), Text("ILKOKUL"), Text(note)});
    second.insert(second.end(), {Number(70), Text("ILKOKUL"), Text(c.second)});
    const fs::path file = File("genislik.pdf");
    ASSERT_TRUE(Succeeded(Write(*yas::formats::MakePdfWriter(file.string()), info,
                                {{"Yiğit", 1, first}, {"Yiğit", 1, second}})));
    const std::string meta = Output("pdfinfo " + Quoted(file));
    EXPECT_TRUE(std::regex_search(meta, std::regex(std::string("Page size: +") + c.size))) << meta;
    const std::string all = Joined(Pages(file));
    for (const auto& [header, value] : columns) {
      EXPECT_EQ(Occurrences(all, value), 2u) << value << "\n" << all;
    }
  }
}

// A list of stacked sections as the engine hands it over, title rows, headers and
// footers in their places: those are the file's and stay out of the pages. The title
// names the list and the birth-date column; the notes stand in a box above the counts;
// each section, in the order the list first names it ("1/İ" and "1/I" apart), comes
// under its own heading with its own counts, then its children by status; the list's
// S.No numbers the rows, with no Sıra column beside it, and Şube is left to the headings.
TEST_F(PdfTest, StackedSections) {
  ReportInfo info = ClassList();
  info.header = {"S.No", "Adı Soyadı", "Doğum Tarihi", "Şube", "Ay", "Durum", "Açıklama"};
  info.headerInRows = true;
  info.listName = "1/İ, 1/A, 1/I";
  info.dateColumnName = "Doğum Tarihi";
  info.sectionColumn = 3;
  info.numberColumn = 0;
  const Row header = {Text("S.NO"),  Text("ADI SOYADI"), Text("DOĞUM TARİHİ"), Text("ŞUBE"),
                      Text("AY"),    Text("DURUM"),      Text("AÇIKLAMA")};
  const auto title = [](const char* text) { return Child{"", kNoStatus, {Text(text)}}; };
  const auto child = [&](int number, const std::string& name, const char* section,
                         std::size_t status, const char* note) {
    return Child{name, status,
                 {Number(number), Text(name), Date(2019, 4, 10), Text(section), Number(77),
                  Text(info.statuses[status].code), Text(note)}};
  };
  const std::vector<Child> rows = {
      title("T.C. MİLLÎ EĞİTİM BAKANLIĞI"),
      title("İLKOKUL - 1. Sınıf / İ Şubesi"),
      {"", kHeaderRow, header},
      child(11, "İlayda Işık", "1/İ", 0, "77 aylık: kaydı zorunlu."),
      child(12, "Ömer Yıldız", "1/İ", 3, "Doğum tarihi okunamadı."),
      title("Toplam Öğrenci Sayısı : 3"),
      {"", kNoStatus, {Text(""), Text("")}},
      title("İLKOKUL - 1. Sınıf / A Şubesi"),
      {"", kHeaderRow, header},
      child(21, "Çağrı Güneş", "1/A", 0, "77 aylık: kaydı zorunlu."),
      child(22, "Şükrü Öztürk", "1/A", 2, "68 aylık: okul öncesine öncelikli."),
      child(23, "Gülşen Ağaoğlu", "1/A", 0, "77 aylık: kaydı zorunlu, velisi bilgilendirildi."),
      title("Toplam Öğrenci Sayısı : 3"),
      title("İLKOKUL - 1. Sınıf / I Şubesi"),
      {"", kHeaderRow, header},
      child(31, "Ilgın Koç", "1/I", 1, "70 aylık: dilekçeyle ertelenebilir."),
      child(24, "Yiğit Çelik", "1/A", 0, "77 aylık: sonradan eklendi."),
      child(32, "Doğukan Şahin", "", 0, "77 aylık: kaydı zorunlu."),
      title("Toplam Öğrenci Sayısı : 3"),
  };
  const std::vector<std::string> notes = {
      "1/İ şubesinin alt satırı 3 öğrenci diyor; listede 2 öğrenci okundu.",
      "1/A şubesinin alt satırı 3 öğrenci diyor; listede 4 öğrenci okundu."};
  const fs::path file = File("subeler.pdf");
  ASSERT_TRUE(Succeeded(Write(*yas::formats::MakePdfWriter(file.string()), info, rows, notes)));

  const std::string meta = Output("pdfinfo " + Quoted(file));
  EXPECT_TRUE(std::regex_search(
      meta, std::regex("(^|\n)Title: +1/İ, 1/A, 1/I — 2025–2026 Eğitim Öğretim Yılı\n")))
      << meta;
  const std::vector<std::string> pages = Pages(file);
  ASSERT_FALSE(pages.empty());
  const std::string all = Joined(pages);
  EXPECT_NE(FirstLine(pages[0]).find("1/İ, 1/A, 1/I"), std::string::npos) << pages[0];
  EXPECT_NE(pages[0].find("2025–2026 Eğitim Öğretim Yılı · Kayıt durumu listesi"),
            std::string::npos);
  EXPECT_NE(pages[0].find("Doğum tarihi sütunu: Doğum Tarihi"), std::string::npos);

  // The notes, boxed, between the title and the counts.
  const std::size_t box = pages[0].find("Uyarılar");
  ASSERT_NE(box, std::string::npos) << pages[0];
  for (const std::string& note : notes) {
    const std::size_t at = pages[0].find(note);
    EXPECT_GT(at, box) << note;
    EXPECT_LT(at, pages[0].find("Duruma göre öğrenci sayıları")) << note;
  }

  // Nothing of the file's own rows.
  for (const char* piece : {"MİLLÎ", "Sınıf /", "Toplam Öğrenci Sayısı", "ADI SOYADI", "S.NO"}) {
    EXPECT_EQ(Occurrences(all, piece), 0u) << piece;
  }
  EXPECT_EQ(Occurrences(all, "Sıra"), 0u);
  EXPECT_TRUE(std::regex_search(LineWith(pages[0], "Toplam"), std::regex(" 8 *$")));

  // Sections in first-seen order, each with its own counts, then its status groups.
  struct Section {
    std::string heading, counts;
    std::vector<std::string> groups;  // in the statuses' order
  };
  const std::vector<Section> sections = {
      {"1/İ — 2 öğrenci",
       "İlkokul, zorunlu: 1 · Hatalı satır: 1",
       {"İlkokul, zorunlu (ILKOKUL_ZORUNLU) — 1 öğrenci", "Hatalı satır (HATA) — 1 öğrenci"}},
      {"1/A — 4 öğrenci",
       "İlkokul, zorunlu: 3 · Okul öncesi, öncelikli: 1",
       {"İlkokul, zorunlu (ILKOKUL_ZORUNLU) — 3 öğrenci",
        "Okul öncesi, öncelikli (OKUL_ONCESI) — 1 öğrenci"}},
      {"1/I — 1 öğrenci",
       "İlkokul (veli dilekçesiyle okul öncesi ya da erteleme): 1",
       {"İlkokul (veli dilekçesiyle okul öncesi ya da erteleme) (ILKOKUL) — 1 öğrenci"}},
      {"Şubesi belirtilmemiş — 1 öğrenci",
       "İlkokul, zorunlu: 1",
       {"İlkokul, zorunlu (ILKOKUL_ZORUNLU) — 1 öğrenci"}},
  };
  std::vector<std::size_t> sectionAt;
  std::size_t at = 0;
  for (const Section& s : sections) {
    SCOPED_TRACE(s.heading);
    EXPECT_EQ(Occurrences(all, s.heading), 1u);
    at = all.find(s.heading, at);
    ASSERT_NE(at, std::string::npos);
    sectionAt.push_back(at);
    // The counts, on the line under the heading.
    const std::size_t next = all.find('\n', at) + 1;
    const std::string line = all.substr(next, all.find('\n', next) - next);
    EXPECT_EQ(line.substr(std::min(line.size(), line.find_first_not_of(' '))), s.counts);
    for (const std::string& group : s.groups) {
      at = all.find(group, at);
      ASSERT_NE(at, std::string::npos) << group;
    }
  }
  sectionAt.push_back(all.size());

  // Every child under its own section's heading, numbered by its S.No alone, in a table
  // without Şube or Durum.
  for (const Child& c : rows) {
    if (c.status >= info.statuses.size()) continue;
    SCOPED_TRACE(c.name);
    const std::string section = c.row[3].text.empty() ? "Şubesi belirtilmemiş" : c.row[3].text;
    std::size_t s = 0;
    while (sections[s].heading.rfind(section + " — ", 0) != 0) ++s;
    EXPECT_EQ(Occurrences(all, c.name), 1u);
    EXPECT_GT(all.find(c.name), sectionAt[s]);
    EXPECT_LT(all.find(c.name), sectionAt[s + 1]);
    EXPECT_TRUE(std::regex_search(LineWith(all, c.name),
                                  std::regex("^ *" + c.row[0].text + " +" + c.name + " ")))
        << LineWith(all, c.name);
  }
  for (std::size_t from = all.find("S.No"); from != std::string::npos;
       from = all.find("S.No", from + 1)) {
    const std::string line = LineWith(all.substr(from), "S.No");
    EXPECT_TRUE(std::regex_search(line, std::regex("^S\\.No +Adı Soyadı +Doğum Tarihi +Ay\\b")))
        << line;
  }
  // A group continued on the next page is named with its section.
  for (std::size_t p = 1; p < pages.size(); ++p) {
    const std::string first = FirstLine(pages[p]);
    EXPECT_TRUE(first.find(" öğrenci") != std::string::npos ||
                std::regex_search(first, std::regex("^ *(1/.|Şubesi belirtilmemiş) · .* — devam")))
        << first;
  }
}

// Every note is printed, in order, in one box near the top, under "Uyarı" for one and
// "Uyarılar" for several, however many pages the box takes.
// A report's merged cells leave columns that no child fills: the printed table leaves
// them out; a column some child fills stays, however few.
TEST_F(PdfTest, ColumnsNoChildFillsAreLeftOut) {
  ReportInfo info = ClassList();
  info.header = {"S.No", "Adı", "Sütun 3", "Doğum Tarihi", "Veli Telefonu", "Ay", "Durum", "Açıklama"};
  info.headerInRows = true;
  info.numberColumn = 0;
  const auto child = [&](int number, const std::string& name, const char* phone) {
    return Child{name, 0,
                 {Number(number), Text(name), Text(""), Date(2019, 4, 10), Text(phone), Number(77),
                  Text(info.statuses[0].code), Text("kaydı zorunlu")}};
  };
  const std::vector<Child> rows = {
      {"", kHeaderRow, {Text("S.No"), Text("Adı"), Text(""), Text("Doğum Tarihi"), Text("Veli Telefonu")}},
      child(1, "İlayda Işık", ""),
      child(2, "Ömer Yıldız", "0532 111 22 33"),
  };
  const fs::path file = File("bos-sutun.pdf");
  ASSERT_TRUE(Succeeded(Write(*yas::formats::MakePdfWriter(file.string()), info, rows, {})));
  const std::string all = Joined(Pages(file));
  EXPECT_EQ(all.find("Sütun 3"), std::string::npos) << all;
  EXPECT_NE(all.find("Veli Telefonu"), std::string::npos) << all;
  EXPECT_NE(all.find("0532 111 22 33"), std::string::npos) << all;
}

TEST_F(PdfTest, Notes) {
  for (const int count : {1, 90}) {
    SCOPED_TRACE(count);
    std::vector<std::string> notes;
    for (int i = 1; i <= count; ++i) {
      notes.push_back(std::to_string(i) + ". şubenin alt satırı " + std::to_string(20 + i) +
                      " öğrenci diyor; listede " + std::to_string(19 + i) +
                      " öğrenci okundu. Eksik satır olup olmadığını e-Okul'dan denetleyin.");
    }
    std::vector<Child> children = Children();
    children.resize(4);
    const fs::path file = File("uyari.pdf");
    ASSERT_TRUE(Succeeded(
        Write(*yas::formats::MakePdfWriter(file.string()), ClassList(), children, notes)));
    const std::vector<std::string> pages = Pages(file);
    ASSERT_FALSE(pages.empty());
    const std::string flat = Collapsed(Joined(pages));
    const std::string heading = count == 1 ? " Uyarı " : " Uyarılar ";
    EXPECT_EQ(Occurrences(flat, heading), 1u);
    std::size_t previous = flat.find(heading);
    ASSERT_GT(previous, flat.find("Kayıt durumu listesi"));
    for (const std::string& note : notes) {
      const std::size_t found = flat.find(note);
      ASSERT_NE(found, std::string::npos) << note;
      EXPECT_GT(found, previous) << note;
      previous = found;
    }
    EXPECT_GT(flat.find("Duruma göre öğrenci sayıları"), previous);
  }
}

// With no children the first page still has its summary, all zeros.
TEST_F(PdfTest, EmptyList) {
  const fs::path file = File("bos.pdf");
  ASSERT_TRUE(Succeeded(Write(*yas::formats::MakePdfWriter(file.string()), ClassList(), {})));
  const std::vector<std::string> pages = Pages(file);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_NE(pages[0].find("Listede öğrenci yok."), std::string::npos);
  EXPECT_NE(pages[0].find("Sayfa 1 / 1"), std::string::npos);
  EXPECT_TRUE(std::regex_search(LineWith(pages[0], "Toplam"), std::regex(" 0 *$")));
  EXPECT_EQ(Occurrences(pages[0], " öğrenci\n"), 0u);
}

// A row whose status index lies past the statuses (a caller's mistake) is still printed,
// in a section of its own, and counted in the total.
TEST_F(PdfTest, RowWithUnknownStatus) {
  std::vector<Child> children = Children();
  children.resize(3);
  const fs::path file = File("bilinmeyen.pdf");
  auto writer = yas::formats::MakePdfWriter(file.string());
  writer->Begin(ClassList());
  for (const Child& c : children) writer->Add(c.row, c.status);
  writer->Add({Number(4), Text("Öykü Doğan"), Date(2019, 8, 30), Number(72), Text("?"), Text("")},
              7);
  // A blank line of the list has no status and is left out of the pages altogether.
  writer->Add({Text(""), Text(""), Text(""), Text(""), Text(""), Text("")}, yas::formats::kNoStatus);
  ASSERT_TRUE(Succeeded(writer->Finish({2, 0, 1, 0})));
  const std::string all = Joined(Pages(file));
  const std::size_t heading = all.find("Durumu bilinmeyen satırlar — 1 öğrenci");
  ASSERT_NE(heading, std::string::npos) << all;
  EXPECT_GT(all.find("Öykü Doğan"), heading);
  EXPECT_TRUE(std::regex_search(LineWith(all, "Toplam"), std::regex(" 4 *$"))) << all;
}

// The result columns are where the report says, not where the program's own lists put
// them: here the status comes first, the explanation in the middle and an input column
// after the months. The status is left out of the tables, the explanation goes last (or
// once above a table whose rows share it), and every other column is printed.
TEST_F(PdfTest, ResultColumnsWhereTheReportSays) {
  ReportInfo info = ClassList();
  info.header = {"Durum", "Sıra No", "Adı Soyadı", "Açıklama", "Doğum Tarihi", "Ay", "Veli Telefonu"};
  info.statusColumn = 0;
  info.explanationColumn = 3;
  info.monthsColumn = 5;
  const std::string shared = "İlkokul birinci sınıfa kaydı zorunludur.";
  const auto child = [&](int number, const std::string& name, std::size_t status,
                         const std::string& note, const std::string& phone) {
    return Child{name, status,
                 {Text(info.statuses[status].code), Number(number), Text(name), Text(note),
                  Date(2019, 4, 10), Number(70 + number), Text(phone)}};
  };
  const std::vector<Child> children = {
      child(1, "İlayda Işık", 0, shared, "0532 111 22 01"),
      child(2, "Ömer Yıldız", 1, "Velisi dilekçe verdi.", "0532 111 22 02"),
      child(3, "Çağrı Güneş", 0, shared, "0532 111 22 03"),
      child(4, "Şükrü Öztürk", 1, "Dilekçe bekleniyor.", "0532 111 22 04"),
  };
  const fs::path file = File("sutunlar.pdf");
  ASSERT_TRUE(Succeeded(Write(*yas::formats::MakePdfWriter(file.string()), info, children)));
  const std::string all = Joined(Pages(file));

  const std::size_t zorunlu = all.find("(ILKOKUL_ZORUNLU) — 2 öğrenci");
  const std::size_t ilkokul = all.find("(ILKOKUL) — 2 öğrenci");
  ASSERT_NE(zorunlu, std::string::npos) << all;
  ASSERT_NE(ilkokul, std::string::npos) << all;
  EXPECT_EQ(Occurrences(all, shared), 1u) << all;
  EXPECT_LT(all.find(shared), all.find("İlayda Işık"));
  // Where the rows share their explanation the table has no column for it; where they
  // differ it is the last column.
  const std::string sharedHeader = LineWith(all.substr(zorunlu), "Adı Soyadı");
  EXPECT_TRUE(std::regex_search(
      sharedHeader, std::regex("Sıra No +Adı Soyadı +Doğum Tarihi +Ay +Veli Telefonu *$")))
      << sharedHeader;
  const std::string ownHeader = LineWith(all.substr(ilkokul), "Adı Soyadı");
  EXPECT_TRUE(std::regex_search(
      ownHeader, std::regex("Sıra No +Adı Soyadı +Doğum Tarihi +Ay +Veli Telefonu +Açıklama *$")))
      << ownHeader;
  for (const Child& c : children) {
    const std::string row = LineWith(all, c.name);
    EXPECT_EQ(row.find(c.row[0].text), std::string::npos) << row;  // the status
    EXPECT_NE(row.find(c.row[6].text), std::string::npos) << row;  // the telephone
    EXPECT_NE(row.find(" " + c.row[5].text + " "), std::string::npos) << row;  // the months
    if (c.status == 1) {
      EXPECT_NE(row.find(c.row[3].text), std::string::npos) << row;  // its own explanation
    }
  }
}

// The footer and the document's creator name the program that printed the list.
TEST_F(PdfTest, FooterNamesTheProgram) {
  ReportInfo info = ClassList();
  info.program = "Kayıt Listesi";
  const fs::path file = File("pencere.pdf");
  ASSERT_TRUE(Succeeded(Write(*yas::formats::MakePdfWriter(file.string()), info, Children())));
  const std::string meta = Output("pdfinfo " + Quoted(file));
  EXPECT_TRUE(std::regex_search(meta, std::regex("\nCreator: +Kayıt Listesi\n"))) << meta;
  const std::vector<std::string> pages = Pages(file);
  ASSERT_GE(pages.size(), 2u);
  for (std::size_t p = 0; p < pages.size(); ++p) {
    EXPECT_EQ(Occurrences(pages[p], "Kayıt Listesi ile hazırlandı"), 1u) << "page " << p + 1;
  }
  EXPECT_EQ(Joined(pages).find("yasliste"), std::string::npos);
}

// The operating system's refusals come back as Io errors from Finish.
TEST_F(PdfTest, UnwritableFile) {
  const std::vector<std::pair<const char*, fs::path>> cases = {
      {"missing folder", File("yok") / "liste.pdf"},
      {"full disk", "/dev/full"},
  };
  for (const auto& [name, file] : cases) {
    SCOPED_TRACE(name);
    const auto error = Write(*yas::formats::MakePdfWriter(file.string()), ClassList(), Children());
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind, FormatError::Kind::Io);
    EXPECT_NE(error->message.find("PDF dosyası"), std::string::npos) << error->message;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const yas::OffscreenTestEnvironment environment;
  QGuiApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
