// SPDX-License-Identifier: GPL-3.0-or-later
// Printed documents (a draw's record) written as PDF and read back with poppler's
// pdftotext, pdfinfo and pdffonts, and saved through WriteDocumentFile as a list's output
// is: what a reader of the file finds, and what is left on the disk when writing fails.
#include "formats/document_pdf.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QGuiApplication>
#include <QPageSize>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "classlist/output_file.h"
#include "tests/command_output.h"
#include "tests/offscreen_environment.h"

namespace {

namespace fs = std::filesystem;
using yas::formats::Document;
using yas::formats::DocumentBlock;
using yas::formats::FormatError;
using Kind = yas::formats::DocumentBlock::Kind;

const std::string kFingerprint = "3f9a0c5be27d41086f1e5a9cb0d37e24a6c8f1b9057d2e4c3a816b0f9e2d7c51";

// pdfinfo's page size of an upright A4 page.
const std::regex kA4Upright("Page size: +595(\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)");

DocumentBlock Block(Kind kind, std::string text = {}, bool monospace = false) {
  DocumentBlock block;
  block.kind = kind;
  block.text = std::move(text);
  block.monospace = monospace;
  return block;
}

std::string Name(int i) {
  static const std::vector<std::string> first = {"Çağrı", "Şükrü", "İlayda", "Ömer",  "Gülşen",
                                                 "Ayşe",  "Eren",  "Zeynep", "Yiğit", "Öykü"};
  static const std::vector<std::string> last = {"Güneş", "Öztürk", "Işık", "Yıldız", "Çelik"};
  return first[std::size_t(i % 10)] + " " + last[std::size_t(i / 10 % 5)] + " " +
         std::to_string(1000 + i);
}

// A draw's record: its facts, the list's fingerprint, a paragraph with a line break of
// its own, the draw's result on several pages and the commission's signatures.
Document Record(int rows) {
  Document doc;
  doc.title = "Ana sınıfı kura tutanağı — Şişli Gökçeören Üzümlü İlkokulu";
  doc.subtitle = "2027–2028 eğitim öğretim yılı · 48–66 aylık çocuklar";
  doc.footer = "Yaş Hesap 3.0 ile hazırlandı · 15.06.2027 10:42";
  doc.blocks.push_back(Block(Kind::Heading, "Kuranın yeri ve zamanı"));
  DocumentBlock facts = Block(Kind::Facts);
  facts.facts = {{"Tarih", "15.06.2027"},
                 {"Yer", "Okul konferans salonu"},
                 {"Tohumun belirlenişi",
                  "Velilerin attığı iki zar, sırasıyla; ikinci zarı komisyonun en genç üyesi "
                  "attı ve sonuç herkesin önünde tahtaya yazıldı."}};
  doc.blocks.push_back(std::move(facts));
  DocumentBlock fingerprint = Block(Kind::Facts, {}, true);
  fingerprint.facts = {{"Kura listesinin SHA-256 parmak izi", kFingerprint}};
  doc.blocks.push_back(std::move(fingerprint));
  doc.blocks.push_back(Block(Kind::Paragraph,
                             "Kura, velilerin önünde yapıldı.\nSonuçlar okulun panosunda ilan "
                             "edilir."));
  doc.blocks.push_back(Block(Kind::Heading, "Kura sonucu"));
  DocumentBlock table = Block(Kind::Table);
  table.table.header = {"Sıra", "Kura No", "Adı Soyadı", "Ay", "Sonuç"};
  table.table.alignRight = {true, true, false, true};
  for (int i = 0; i < rows; ++i) {
    table.table.rows.push_back({std::to_string(i + 1), std::to_string(500 + i), Name(i),
                                std::to_string(48 + i % 18), i < 40 ? "Asıl" : "Yedek"});
  }
  doc.blocks.push_back(std::move(table));
  doc.blocks.push_back(Block(Kind::Heading, "Komisyon"));
  DocumentBlock signatures = Block(Kind::Signatures);
  signatures.names = {"Komisyon Başkanı", "Müdür Yardımcısı", "Öğretmen Üye",
                      "Veli Temsilcisi Şükrü Öztürk"};
  doc.blocks.push_back(std::move(signatures));
  return doc;
}

using yas::testing_support::Output;
using yas::testing_support::Quoted;

// Each page's lines, as pdftotext -layout lays them out.
std::vector<std::vector<std::string>> Pages(const fs::path& file) {
  std::istringstream text(Output("pdftotext -layout -enc UTF-8 " + Quoted(file) + " -"));
  std::vector<std::vector<std::string>> pages(1);
  for (std::string line; std::getline(text, line);) {
    for (std::size_t ff; (ff = line.find('\f')) != std::string::npos; line.erase(0, ff + 1)) {
      pages.back().push_back(line.substr(0, ff));
      pages.emplace_back();
    }
    pages.back().push_back(line);
  }
  if (pages.back().size() <= 1) pages.pop_back();  // after the last form feed
  return pages;
}

// Where `piece` first stands in `lines` at or after `from`: line, and column in letters
// (not bytes); the line is lines.size() where it does not.
struct Found {
  std::size_t line;
  std::size_t column;
};
Found Find(const std::vector<std::string>& lines, const std::string& piece, std::size_t from = 0) {
  for (std::size_t l = from; l < lines.size(); ++l) {
    const std::size_t at = lines[l].find(piece);
    if (at == std::string::npos) continue;
    const auto continuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
    const auto end = lines[l].begin() + std::ptrdiff_t(at);
    return {l, at - std::size_t(std::count_if(lines[l].begin(), end, continuation))};
  }
  return {lines.size(), 0};
}

std::size_t Count(const std::vector<std::string>& lines, const std::string& piece) {
  std::size_t n = 0;
  for (const std::string& line : lines) {
    for (std::size_t at = line.find(piece); at != std::string::npos; at = line.find(piece, at + 1))
      ++n;
  }
  return n;
}

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

mode_t Mode(const fs::path& file) {
  struct stat status {};
  return ::stat(file.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class DocumentPdfTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"pdftotext", "pdfinfo", "pdffonts"}) {
      ASSERT_EQ(std::system((std::string("command -v ") + tool + " >/dev/null").c_str()), 0)
          << tool << " (poppler-utils) is needed to read the PDF back";
    }
    ASSERT_TRUE(dir_.isValid());
  }
  fs::path Folder() const { return dir_.path().toStdString(); }
  QTemporaryDir dir_;
};

// A record on several pages: its blocks in order, the facts' values aligned, the
// fingerprint whole on one line, the table's rows in order under a header on every page
// it is on, the signatures together on the last page, the footer and page numbers, the
// title and the fonts in the file.
TEST_F(DocumentPdfTest, Record) {
  const Document doc = Record(160);
  const fs::path file = Folder() / "tutanak.pdf";
  const std::optional<FormatError> error = yas::formats::WriteDocumentPdf(doc, file.string());
  ASSERT_FALSE(error.has_value()) << error->message;

  const std::string meta = Output("pdfinfo " + Quoted(file));
  EXPECT_TRUE(std::regex_search(meta, std::regex("(^|\n)Title: +" + doc.title + "\n"))) << meta;
  EXPECT_TRUE(std::regex_search(meta, kA4Upright)) << meta;
  // Every glyph from Liberation Sans or, for the fingerprint, Liberation Mono, embedded.
  const std::string fonts = Output("pdffonts " + Quoted(file));
  EXPECT_NE(fonts.find("LiberationMono"), std::string::npos) << fonts;
  std::istringstream fontLines(fonts);
  std::string line;
  std::getline(fontLines, line);
  std::getline(fontLines, line);
  while (std::getline(fontLines, line)) {
    EXPECT_TRUE(std::regex_search(line, std::regex("^Liberation(Sans|Mono)[- ]"))) << line;
    EXPECT_TRUE(std::regex_search(line, std::regex(" yes +(yes|no) +yes +\\d+ +\\d+$"))) << line;
  }

  const auto pages = Pages(file);
  ASSERT_GE(pages.size(), 3u);
  const std::size_t n = pages.size();
  // The footer once on every page, with the page's number on its line.
  for (std::size_t p = 0; p < n; ++p) {
    SCOPED_TRACE("page " + std::to_string(p + 1));
    EXPECT_EQ(Count(pages[p], doc.footer), 1u);
    const Found foot = Find(pages[p], doc.footer);
    ASSERT_LT(foot.line, pages[p].size());
    const std::string number = "Sayfa " + std::to_string(p + 1) + " / " + std::to_string(n);
    EXPECT_NE(pages[p][foot.line].find(number), std::string::npos) << pages[p][foot.line];
  }

  // The first page's blocks in the document's order, each where a reader expects it.
  const std::vector<std::string>& first = pages[0];
  std::size_t at = 0;
  for (const std::string& piece :
       {doc.title, doc.subtitle, std::string("Kuranın yeri ve zamanı"), std::string("Tarih"),
        std::string("Tohumun belirlenişi"), std::string("SHA-256"),
        std::string("Kura, velilerin önünde yapıldı."),
        std::string("Sonuçlar okulun panosunda ilan edilir."), std::string("Kura sonucu"),
        std::string("Kura No")}) {
    const Found found = Find(first, piece, at);
    ASSERT_LT(found.line, first.size()) << "missing or out of order: " << piece;
    at = found.line;
  }
  // The paragraph's own line break is kept.
  EXPECT_LT(Find(first, "Kura, velilerin").line, Find(first, "Sonuçlar okulun").line);
  // The values start in one column, whatever their label's length.
  const std::size_t valueColumn = Find(first, "15.06.2027").column;
  EXPECT_GT(valueColumn, Find(first, "Tarih").column + 5);
  EXPECT_EQ(Find(first, "Okul konferans salonu").column, valueColumn);
  EXPECT_EQ(Find(first, "Velilerin attığı").column, valueColumn);
  // The fingerprint whole, on one line, beside its label.
  EXPECT_EQ(Count(first, kFingerprint), 1u);
  EXPECT_EQ(Find(first, kFingerprint).line, Find(first, "SHA-256").line);

  // Every row once, in order; the header and the heading again on each page after the
  // first that the table is on.
  std::size_t page = 0;
  std::size_t below = 0;  // the line after the row before, on `page`
  for (int i = 0; i < 160; ++i) {
    const std::string name = Name(i);
    Found found = Find(pages[page], name, below);
    while (found.line == pages[page].size() && page + 1 < n) found = Find(pages[++page], name);
    ASSERT_LT(found.line, pages[page].size()) << "missing or out of order: " << name;
    below = found.line + 1;
    std::size_t times = 0;
    for (const auto& lines : pages) times += Count(lines, name);
    EXPECT_EQ(times, 1u) << name;
    const std::string& row = pages[page][found.line];
    EXPECT_TRUE(std::regex_search(row, std::regex("^ *" + std::to_string(i + 1) + " +" +
                                                  std::to_string(500 + i) + " +" + name + " +" +
                                                  std::to_string(48 + i % 18) + " +")))
        << row;
  }
  const std::size_t lastTablePage = page;
  ASSERT_GE(lastTablePage, 2u);
  for (std::size_t p = 1; p <= lastTablePage; ++p) {
    SCOPED_TRACE("page " + std::to_string(p + 1));
    EXPECT_EQ(Find(pages[p], "Kura sonucu — devam").line, 0u);
    const Found header = Find(pages[p], "Kura No");
    EXPECT_EQ(header.line, 1u);
    EXPECT_EQ(Find(pages[p], "Adı Soyadı").line, header.line);
  }
  for (const std::string& p : pages[0]) EXPECT_EQ(p.find("— devam"), std::string::npos) << p;

  // The signatures all on the last page, after the table, each with its two lines.
  const std::vector<std::string>& last = pages.back();
  const std::size_t commission = Find(last, "Komisyon").line;
  ASSERT_LT(commission, last.size());
  for (const char* name :
       {"Komisyon Başkanı", "Müdür Yardımcısı", "Öğretmen Üye", "Veli Temsilcisi Şükrü Öztürk"}) {
    EXPECT_GT(Find(last, name).line, commission) << name;
    EXPECT_LT(Find(last, name).line, last.size()) << name;
  }
  // Two a row: the names fit half the page.
  EXPECT_EQ(Find(last, "Müdür Yardımcısı").line, Find(last, "Komisyon Başkanı").line);
  EXPECT_EQ(Find(last, "Veli Temsilcisi").line, Find(last, "Öğretmen Üye").line);
  EXPECT_LT(Find(last, "Komisyon Başkanı").line, Find(last, "Öğretmen Üye").line);
  EXPECT_EQ(Count(last, "Adı Soyadı:"), 4u);
  EXPECT_EQ(Count(last, "İmza:"), 4u);
}

// A table far too wide for the page: the page stays upright (even on a device turned to
// landscape) and the cells wrap between their words; a fixed-width table keeps its
// fingerprints whole, its other column narrowed instead.
TEST_F(DocumentPdfTest, WideTableStaysUpright) {
  Document doc;
  doc.title = "Geniş tablo";
  DocumentBlock wide = Block(Kind::Table);
  std::vector<std::string> words;
  for (int c = 0; c < 7; ++c) {
    wide.table.header.push_back("Sütun " + std::to_string(c + 1));
    for (int r = 0; r < 3; ++r) {
      std::string cell;
      for (int w = 0; w < 6; ++w) {
        // All as long as each other: none is a part of another.
        words.push_back("ağaç" + std::string(1, char('a' + c)) + std::to_string(10 + r * 10 + w));
        cell += words.back() + " ";
      }
      if (wide.table.rows.size() <= std::size_t(r)) wide.table.rows.emplace_back();
      wide.table.rows[std::size_t(r)].push_back(cell);
    }
  }
  doc.blocks.push_back(std::move(wide));
  DocumentBlock hashes = Block(Kind::Table, {}, true);
  hashes.table.header = {"Dosya", "SHA-256"};
  const std::string longName = "başvuru listesi, komisyonun onayladığı ve panoya asılan hâli";
  hashes.table.rows = {{longName, kFingerprint}};
  doc.blocks.push_back(std::move(hashes));

  const fs::path file = Folder() / "genis.pdf";
  {
    QPdfWriter pdf(QString::fromStdString(file.string()));
    pdf.setResolution(300);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageOrientation(QPageLayout::Landscape);
    const std::optional<FormatError> error = yas::formats::PaintDocument(pdf, doc);
    ASSERT_FALSE(error.has_value()) << error->message;
  }
  const std::string meta = Output("pdfinfo " + Quoted(file));
  EXPECT_TRUE(std::regex_search(meta, kA4Upright)) << meta;
  const auto pages = Pages(file);
  ASSERT_EQ(pages.size(), 1u);
  // Wrapped: a cell's words on several lines.
  EXPECT_GT(Find(pages[0], "ağaçg25").line, Find(pages[0], "ağaçg20").line);
  for (const std::string& word : words) EXPECT_EQ(Count(pages[0], word), 1u) << word;
  EXPECT_EQ(Count(pages[0], kFingerprint), 1u);
  EXPECT_EQ(Count(pages[0], longName), 0u) << "the name column should have wrapped";
}

// The operating system's refusals come back as Io errors, and nothing is left behind.
TEST_F(DocumentPdfTest, UnwritableFile) {
  const std::vector<std::pair<const char*, fs::path>> cases = {
      {"missing folder", Folder() / "yok" / "tutanak.pdf"},
      {"full disk", "/dev/full"},
  };
  for (const auto& [name, file] : cases) {
    SCOPED_TRACE(name);
    const std::optional<FormatError> error =
        yas::formats::WriteDocumentPdf(Record(40), file.string());
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind, FormatError::Kind::Io);
    EXPECT_NE(error->message.find("PDF dosyası"), std::string::npos) << error->message;
    EXPECT_EQ(error->message.find('\n'), std::string::npos) << error->message;
    EXPECT_EQ(Entries(Folder()), std::vector<std::string>{});
  }
}

// A document saved as a list's output is: over an earlier file with its permissions
// kept, through a link that stays a link, or refused with the earlier files as they were and no temporary left, where the
// name is not a PDF's, the file is the list read, the folder is missing, or a write fails
// (here past the process's file-size limit, as a full disk would).
TEST_F(DocumentPdfTest, WriteDocumentFile) {
  struct Case {
    const char* name;
    std::string destination;  // in the folder
    std::string input;        // in the folder; "-" for none
    std::string link;         // where the destination, a link, leads; empty for a file
    rlim_t sizeLimit;         // 0 for none
    const char* refusal;      // a piece of the message; null where the file is written
  };
  const std::vector<Case> cases = {
      {"written over", "kura.pdf", "-", "", 0, nullptr},
      {"a new file", "yeni.pdf", "liste.pdf", "", 0, nullptr},
      {"through a link", "son.pdf", "-", "kura.pdf", 0, nullptr},
      {"not a PDF", "kura.csv", "-", "", 0, ".pdf ile bitmeli"},
      {"no extension", "kura", "-", "", 0, ".pdf ile bitmeli"},
      {"the list read", "liste.pdf", "liste.pdf", "", 0, "okunan listenin kendisi"},
      {"missing folder", "yok/kura.pdf", "-", "", 0, "yazılamadı"},
      {"write fails", "kura.pdf", "-", "", 4096, "PDF dosyası yazılamadı"},
  };
  const Document doc = Record(40);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* name : {"kura.pdf", "liste.pdf"}) {
      std::ofstream(Folder() / name, std::ios::binary) << "eski";
      ASSERT_EQ(::chmod((Folder() / name).c_str(), 0640), 0);
    }
    const fs::path destination = Folder() / c.destination;
    if (!c.link.empty()) fs::create_symlink(c.link, destination);
    const std::vector<std::string> before = Entries(Folder());
    const std::string input = c.input == "-" ? c.input : (Folder() / c.input).string();

    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    if (c.sizeLimit != 0) {
      std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead
      const rlimit limited{c.sizeLimit, old.rlim_max};
      ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    }
    const std::optional<std::string> refused =
        yas::classlist::WriteDocumentFile(destination, doc, input);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &old), 0);

    if (c.refusal == nullptr) {
      ASSERT_FALSE(refused.has_value()) << *refused;
      EXPECT_TRUE(Read(destination).starts_with("%PDF-"));
      if (c.destination == "kura.pdf" || !c.link.empty()) {
        EXPECT_EQ(Mode(destination), 0640u);
      }
      EXPECT_EQ(fs::is_symlink(destination), !c.link.empty());
      if (!c.link.empty()) {
        EXPECT_EQ(fs::read_symlink(destination), fs::path(c.link));
        EXPECT_TRUE(Read(Folder() / c.link).starts_with("%PDF-"));
      }
      std::vector<std::string> after = before;
      if (!std::binary_search(after.begin(), after.end(), c.destination)) {
        after.insert(std::upper_bound(after.begin(), after.end(), c.destination), c.destination);
      }
      EXPECT_EQ(Entries(Folder()), after);
    } else {
      ASSERT_TRUE(refused.has_value());
      EXPECT_NE(refused->find(c.refusal), std::string::npos) << *refused;
      EXPECT_EQ(refused->find('\n'), std::string::npos) << *refused;
      EXPECT_EQ(Entries(Folder()), before);
      for (const char* name : {"kura.pdf", "liste.pdf"}) {
        EXPECT_EQ(Read(Folder() / name), "eski") << name;
        EXPECT_EQ(Mode(Folder() / name), 0640u) << name;
      }
    }
    for (const std::string& name : Entries(Folder())) fs::remove(Folder() / name);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const yas::OffscreenTestEnvironment environment;
  QGuiApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
