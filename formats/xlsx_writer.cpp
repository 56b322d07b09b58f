// SPDX-License-Identifier: GPL-3.0-or-later
// The class list as an .xlsx workbook, its rows deflated as they come.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "formats/utf8.h"
#include "formats/xlsx.h"
#include "formats/xlsx_out.h"
#include "formats/zip_out.h"

namespace yas::formats {
namespace {

constexpr std::size_t kMaxRows = 1'048'576;  // the header included
constexpr std::size_t kMaxColumns = 16'384;
constexpr std::size_t kMaxCellChars = 32'767;  // UTF-16 units, as Excel counts them
constexpr std::size_t kMaxFormatBytes = 127;   // Excel takes 255 characters; any code seen is shorter
constexpr std::size_t kMaxFileFormats = 1'000;  // distinct number formats kept from the input
constexpr std::size_t kMaxSections = 10'000;    // lines of the summary's table by section
constexpr std::size_t kMaxNotes = 1'000;

// Widths in Excel's units (characters of the default font).
constexpr double kMinWidth = 6;
constexpr double kMaxWidth = 60;

// "1048576" as "1.048.576".
std::string Grouped(std::size_t n) {
  std::string digits = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += '.';
    out += digits[i];
  }
  return out;
}

// What one pass over a UTF-8 cell finds out.
struct TextScan {
  std::size_t utf16Units = 0;
  std::size_t longestLine = 0;  // in characters
  bool valid = true;
};

// The length of the well-formed UTF-8 sequence at s[i]; 0 where none stands whole there.
int SequenceAt(std::string_view s, std::size_t i) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  return std::max(0, Utf8SequenceLength(p + i, p + s.size()));
}

TextScan Scan(std::string_view s) {
  TextScan scan;
  std::size_t line = 0;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const int length = SequenceAt(s, i);
    if (length == 0) {
      scan.valid = false;
      ++scan.utf16Units;  // becomes U+FFFD
      ++line;
      ++i;
      continue;
    }
    if (b == '\n') {
      scan.longestLine = std::max(scan.longestLine, line);
      line = 0;
    } else if (b != '\r') {
      ++line;
    }
    scan.utf16Units += length == 4 ? 2 : 1;
    i += static_cast<std::size_t>(length);
  }
  scan.longestLine = std::max(scan.longestLine, line);
  return scan;
}

// An invalid byte would make the sheet's XML unreadable: each becomes U+FFFD.
std::string Repaired(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 8);
  for (std::size_t i = 0; i < s.size();) {
    const int length = SequenceAt(s, i);
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(s.substr(i, static_cast<std::size_t>(length)));
      i += static_cast<std::size_t>(length);
    }
  }
  return out;
}

// At most `units` UTF-16 units of well-formed `s`, cut between characters.
std::string Cut(std::string s, std::size_t units) {
  std::size_t used = 0;
  for (std::size_t i = 0; i < s.size();) {
    const int length = std::max(1, SequenceAt(s, i));
    used += length == 4 ? 2 : 1;
    if (used > units) {
      s.resize(i);
      break;
    }
    i += static_cast<std::size_t>(length);
  }
  return s;
}

// Excel's serial day (1900 date system) for the dates Excel can show, none otherwise.
// Serials count from 31 December 1899 as day 0 and include the phantom 29 February 1900,
// so from 1 March 1900 on they equal the days since 30 December 1899.
std::optional<double> ExcelSerial(std::chrono::sys_days day) {
  using namespace std::chrono;
  constexpr sys_days kFirst{year{1900} / January / 1};
  constexpr sys_days kLast{year{9999} / December / 31};
  constexpr sys_days kEpoch{year{1899} / December / 30};
  constexpr sys_days kLeapBug{year{1900} / March / 1};
  if (day < kFirst || day > kLast) return std::nullopt;
  const auto serial = (day - kEpoch).count();
  return static_cast<double>(day < kLeapBug ? serial - 1 : serial);
}

std::string IoMessage(ZipError error) {
  switch (error) {
    case ZipError::Create:
      return "Excel dosyası oluşturulamadı: klasör yok ya da yazma izni yok.";
    case ZipError::TempFile:
      return "Excel dosyası için geçici dosya yazılamadı; geçici klasörde yer kalmamış olabilir.";
    case ZipError::Memory:
      return "Excel dosyası yazılırken bellek yetmedi.";
    case ZipError::Write:
      return "Excel dosyası yazılamadı; diskte yer kalmamış olabilir.";
    case ZipError::None:
      break;
  }
  return "Excel dosyası yazılamadı.";
}

// A number format from the input that the workbook can keep: well-formed, no control
// characters, not longer than 127 bytes (Excel takes 255 characters; no list's own code
// comes near either), and not the general format, which is no format at all.
bool WellFormedCode(std::string_view code) {
  if (code.empty() || code.size() > kMaxFormatBytes) return false;
  if (CheckUtf8(code) != Utf8Check::Valid) return false;
  for (const char c : code) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  }
  constexpr std::string_view kGeneral = "general";
  return !std::equal(
      code.begin(), code.end(), kGeneral.begin(), kGeneral.end(),
      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

// About how many characters `code` shows for `value`, where that may be more than the
// general format's text: month and day names, digit grouping, fixed decimals, literals.
// A date or a number too narrow for its column shows as ####.
std::size_t ShownLength(std::string_view code, double value, bool date) {
  constexpr std::size_t kLongestName = 9;  // "September", "Çarşamba"
  std::size_t shown = 0;
  std::size_t integerPlaces = 0;
  std::size_t decimals = 0;
  bool afterPoint = false;
  bool grouping = false;
  bool percent = false;
  const auto lower = [](char c) { return std::tolower(static_cast<unsigned char>(c)); };
  for (std::size_t i = 0; i < code.size();) {
    const char c = code[i];
    if (c == ';') break;  // the first section, the one dates and positive numbers take
    if (c == '"') {
      const std::size_t end = std::min(code.find('"', i + 1), code.size());
      shown += Scan(code.substr(i + 1, end - i - 1)).longestLine;
      i = end + 1;
    } else if (c == '[') {  // a colour, a condition or a locale
      i = std::min(code.find(']', i), code.size()) + 1;
    } else if (c == '\\' || c == '_' || c == '*') {
      // An escaped character and a space as wide as one take a place; a fill takes none.
      const std::size_t next =
          i + 1 < code.size() ? static_cast<std::size_t>(std::max(1, SequenceAt(code, i + 1))) : 0;
      if (c != '*') ++shown;
      i += 1 + next;
    } else if (date && (lower(c) == 'm' || lower(c) == 'd')) {
      std::size_t run = 1;
      while (i + run < code.size() && lower(code[i + run]) == lower(c)) ++run;
      shown += run == 3 ? 3 : run == 4 ? kLongestName : run >= 5 ? 1 : 2;
      i += run;
    } else if (!date && (c == '0' || c == '#' || c == '?')) {
      ++(afterPoint ? decimals : integerPlaces);
      ++i;
    } else if (!date && c == ',') {
      grouping = grouping || !afterPoint;
      ++i;
    } else {
      afterPoint = afterPoint || (!date && c == '.');
      percent = percent || (!date && c == '%');
      ++shown;
      i += static_cast<std::size_t>(std::max(1, SequenceAt(code, i)));
    }
  }
  if (!date) {
    double magnitude = std::fabs(value) * (percent ? 100 : 1);
    std::size_t digits = 1;
    for (; magnitude >= 10 && digits < 400; magnitude /= 10) ++digits;
    digits = std::max(digits, integerPlaces);
    shown += digits + (grouping ? (digits - 1) / 3 : 0) + decimals + (value < 0 ? 1 : 0);
  }
  return shown;
}

// Whole numbers of 11 digits and more (a T.C. kimlik no) that the general format would
// show as 1,23457E+10.
bool LongWholeNumber(double value) {
  return std::fabs(value) >= 1e10 && std::trunc(value) == value;
}

Cell TextCell(std::string text) {
  Cell cell;
  cell.text = std::move(text);
  return cell;
}

class XlsxWriter final : public ListWriter {
 public:
  explicit XlsxWriter(std::string path) : path_(std::move(path)) {}

  void Begin(const ReportInfo& info) override {
    info_ = info;
    tally_.assign(info_.statuses.size(), 0);
    bold_ = styles_.Style(true, "");
    list_.Select();
    if (info_.headerInRows) return;
    Row header;
    for (const std::string& name : info_.header) header.push_back(TextCell(name));
    headerRow_ = 0;
    WriteRow(header, true);
  }

  void Add(const Row& row, std::size_t statusIndex) override {
    if (statusIndex == kHeaderRow) {
      if (!headerRow_) {
        headerRow_ = nextRow_;
        // The filter spans the columns the header names, not the wider rows around it.
        std::size_t named = row.size();
        while (named > 0 && row[named - 1].text.empty()) --named;
        headerColumns_ = named;
      }
      WriteRow(row, true);
      return;
    }
    if (statusIndex < tally_.size()) {
      ++tally_[statusIndex];
      if (info_.sectionColumn) CountSection(row, statusIndex);
    }
    WriteRow(row, false, statusIndex == kNoStatus);
  }

  void AddNote(const std::string& note) override {
    if (notes_.size() < kMaxNotes) {
      notes_.push_back(note);
    } else {
      ++notesLeftOut_;
    }
  }

  std::optional<FormatError> Finish(const std::vector<std::size_t>&) override {
    if (nextRow_ > kMaxRows) {
      Fail(FormatError::Kind::TooLarge,
           "Liste başlıkla birlikte " + Grouped(nextRow_) + " satır; Excel bir sayfada en çok " +
               Grouped(kMaxRows) + " satır tutar. Listeyi CSV olarak kaydedin.");
    }
    if (columns_ > kMaxColumns) {
      Fail(FormatError::Kind::TooLarge, "Listede " + Grouped(columns_) +
                                            " sütun var; Excel bir sayfada en çok " +
                                            Grouped(kMaxColumns) + " sütun tutar.");
    }
    if (error_) return error_;  // no file is made

    // The widths go ahead of the rows in the sheet, which is put together now, so the
    // widest cell seen can set them although the rows have gone.
    for (std::size_t c = 0; c < columns_; ++c) list_.Width(c, c, widths_[c]);
    const std::size_t filtered = headerColumns_ > 0 ? headerColumns_ : columns_;
    if (headerRow_ && filtered > 0) {
      list_.FreezeAbove(*headerRow_ + 1);
      list_.Filter(CellRange{*headerRow_, 0, nextRow_ - 1, filtered - 1});
    }
    WriteSummary();

    ZipOut zip(path_);
    zip.Add("[Content_Types].xml", ContentTypesXml(2));
    zip.Add("_rels/.rels", PackageRelsXml());
    zip.Add("xl/workbook.xml", WorkbookXml({{info_.sheetName, list_.filter()}, {"Özet", {}}}));
    zip.Add("xl/_rels/workbook.xml.rels", WorkbookRelsXml(2));
    zip.Add("xl/styles.xml", styles_.Xml());
    list_.WriteTo(zip, "xl/worksheets/sheet1.xml");
    summary_.WriteTo(zip, "xl/worksheets/sheet2.xml");
    if (const ZipError closed = zip.Close(); closed != ZipError::None) {
      Fail(FormatError::Kind::Io, IoMessage(closed));
    }
    return error_;
  }

 private:
  void Fail(FormatError::Kind kind, std::string message) {
    if (!error_) error_ = FormatError{kind, std::move(message)};
  }

  // Whether a cell's own number format is kept: a file may bring any number of them,
  // so past kMaxFileFormats distinct codes the cells fall back to the defaults.
  bool Keep(const std::string& code) {
    if (!WellFormedCode(code)) return false;
    if (kept_.contains(code)) return true;
    if (kept_.size() >= kMaxFileFormats) return false;
    kept_.insert(code);
    return true;
  }

  void CountSection(const Row& row, std::size_t statusIndex) {
    const std::size_t column = *info_.sectionColumn;
    std::string name = column < row.size() ? row[column].text : std::string();
    if (name.find_first_not_of(" \t\r\n") == std::string::npos) name = "—";
    auto found = sectionIndex_.find(name);
    if (found == sectionIndex_.end()) {
      // Sections come from a file's title rows: a hostile one may name a new one on
      // every row. The rest share one line.
      if (sectionNames_.size() >= kMaxSections) name = "Diğer şubeler";
      found = sectionIndex_.emplace(name, sectionNames_.size()).first;
      if (found->second == sectionNames_.size()) {
        sectionNames_.push_back(name);
        sectionTally_.emplace_back(info_.statuses.size(), 0);
      }
    }
    ++sectionTally_[found->second][statusIndex];
  }

  // A row with no status (a title, a footer) is no part of the table: its text may run
  // on over the empty cells to its right rather than widen its column.
  void WriteRow(const Row& row, bool bold, bool apart = false) {
    const std::size_t r = nextRow_++;
    columns_ = std::max(columns_, row.size());
    if (error_ || r >= kMaxRows) return;  // counted, so Finish can say how many
    if (widths_.size() < std::min(row.size(), kMaxColumns)) {
      widths_.resize(std::min(row.size(), kMaxColumns), kMinWidth);
    }
    for (std::size_t c = 0; c < row.size() && c < kMaxColumns; ++c) {
      const Cell& cell = row[c];
      const TextScan scan = Scan(cell.text);
      if (scan.utf16Units > kMaxCellChars) {
        Fail(FormatError::Kind::TooLarge, "Excel bir hücrede en çok " + Grouped(kMaxCellChars) +
                                              " karakter tutar; listenin " + Grouped(r + 1) +
                                              ". satırında daha uzun bir hücre var.");
        return;
      }
      const bool runsOn = apart && (c + 1 == row.size() || row[c + 1].text.empty());
      std::size_t shown = scan.longestLine;
      const auto widen = [&] {
        // Bold text runs a little wider than the body's.
        const double width = static_cast<double>(shown) * (bold ? 1.15 : 1.0) + 2;
        widths_[c] = std::clamp(std::max(widths_[c], width), kMinWidth, kMaxWidth);
      };

      if (cell.date) {
        if (const auto serial = ExcelSerial(*cell.date)) {
          const auto seconds = cell.time.count();
          const bool timed = seconds > 0 && seconds < 86'400;
          std::string code = cell.format;
          if (Keep(code)) {
            shown = std::max(shown, ShownLength(code, 0, true));
          } else {
            code = !timed ? "dd.mm.yyyy" : seconds % 60 == 0 ? "dd.mm.yyyy hh:mm"
                                                              : "dd.mm.yyyy hh:mm:ss";
          }
          const double day = *serial + (timed ? static_cast<double>(seconds) / 86'400 : 0.0);
          list_.Number(r, c, day, styles_.Style(bold, code));
          widen();
          continue;
        }
      } else if (cell.number && std::isfinite(*cell.number)) {
        const double value = *cell.number;
        std::string code = cell.format;
        if (Keep(code)) {
          shown = std::max(shown, ShownLength(code, value, false));
        } else {
          code = LongWholeNumber(value) ? std::string("0") : std::string();
        }
        list_.Number(r, c, value, styles_.Style(bold, code));
        widen();
        continue;
      }
      if (!runsOn) widen();
      if (cell.text.empty()) continue;
      if (scan.valid) {
        list_.Text(r, c, cell.text, bold ? bold_ : 0);
      } else {
        list_.Text(r, c, Repaired(cell.text), bold ? bold_ : 0);
      }
    }
  }

  // The counts of each status; where the list has sections, the same by section; then
  // the notes on the list.
  void WriteSummary() {
    summary_.Text(0, 0, "Durum", bold_);
    summary_.Text(0, 1, "Anlamı", bold_);
    summary_.Text(0, 2, "Sayı", bold_);
    std::size_t codeWidth = 6;
    std::size_t labelWidth = 6;
    std::size_t total = 0;
    std::size_t r = 1;
    for (std::size_t i = 0; i < info_.statuses.size(); ++i, ++r) {
      const StatusInfo& status = info_.statuses[i];
      summary_.Text(r, 0, Repaired(status.code), 0);
      summary_.Text(r, 1, Repaired(status.label), 0);
      summary_.Number(r, 2, static_cast<double>(tally_[i]), 0);
      codeWidth = std::max(codeWidth, Scan(status.code).longestLine);
      labelWidth = std::max(labelWidth, Scan(status.label).longestLine);
      total += tally_[i];
    }
    summary_.Text(r, 0, "Toplam", bold_);
    summary_.Number(r, 2, static_cast<double>(total), bold_);
    std::size_t firstWidth = codeWidth;  // the codes, then the sections' names
    r += 2;

    const std::size_t n = info_.statuses.size();
    if (info_.sectionColumn) WriteSectionCounts(r, total, firstWidth);
    WriteNotes(r);

    // The counts' columns carry the codes as their headers where sections are listed.
    double countWidth = 10;
    double labelColumn = std::min(static_cast<double>(labelWidth) + 2, kMaxWidth);
    if (info_.sectionColumn) {
      countWidth = std::max(countWidth, static_cast<double>(codeWidth) * 1.15 + 2);
      labelColumn = std::max(labelColumn, countWidth);
    }
    summary_.Width(0, 0, static_cast<double>(firstWidth) + 2);
    summary_.Width(1, 1, labelColumn);
    summary_.Width(2, 2, countWidth);
    if (info_.sectionColumn && n >= 2) {
      summary_.Width(3, std::min(n + 1, kMaxColumns - 1), countWidth);
    }
  }

  // A section a row, a status a column, with totals both ways.
  void WriteSectionCounts(std::size_t& r, std::size_t total, std::size_t& firstWidth) {
    const std::size_t n = info_.statuses.size();
    summary_.Text(r, 0, "Şube", bold_);
    for (std::size_t i = 0; i < n; ++i) {
      summary_.Text(r, i + 1, Repaired(info_.statuses[i].code), bold_);
    }
    summary_.Text(r, n + 1, "Toplam", bold_);
    ++r;
    std::vector<std::size_t> columnTotals(n, 0);
    for (std::size_t s = 0; s < sectionNames_.size(); ++s, ++r) {
      summary_.Text(r, 0, Repaired(sectionNames_[s]), 0);
      firstWidth = std::max(firstWidth, std::min(Scan(sectionNames_[s]).longestLine,
                                                 static_cast<std::size_t>(kMaxWidth) - 2));
      std::size_t rowTotal = 0;
      for (std::size_t i = 0; i < n; ++i) {
        const std::size_t count = sectionTally_[s][i];
        summary_.Number(r, i + 1, static_cast<double>(count), 0);
        rowTotal += count;
        columnTotals[i] += count;
      }
      summary_.Number(r, n + 1, static_cast<double>(rowTotal), bold_);
    }
    summary_.Text(r, 0, "Toplam", bold_);
    for (std::size_t i = 0; i < n; ++i) {
      summary_.Number(r, i + 1, static_cast<double>(columnTotals[i]), bold_);
    }
    summary_.Number(r, n + 1, static_cast<double>(total), bold_);
    r += 2;
  }

  // Long notes run on over the empty cells to their right.
  void WriteNotes(std::size_t& r) {
    if (notes_.empty()) return;
    summary_.Text(r++, 0, "Uyarılar", bold_);
    for (const std::string& note : notes_) {
      summary_.Text(r++, 0, Cut(Repaired(note), kMaxCellChars), 0);
    }
    if (notesLeftOut_ > 0) {
      const std::string more = "… ve " + Grouped(notesLeftOut_) + " uyarı daha.";
      summary_.Text(r++, 0, more, 0);
    }
  }

  std::string path_;
  ReportInfo info_;
  std::vector<std::size_t> tally_;
  StylesOut styles_;
  SheetOut list_;
  SheetOut summary_;
  unsigned bold_ = 0;
  std::set<std::string> kept_;  // the input's own number formats in use
  std::size_t nextRow_ = 0;     // rows handed in so far, the header included
  std::size_t columns_ = 0;
  std::optional<std::size_t> headerRow_;  // the first header row: frozen and filtered
  std::size_t headerColumns_ = 0;         // the columns it names; 0 for all the list's
  std::vector<double> widths_;
  std::vector<std::string> sectionNames_;  // in the order they first come
  std::unordered_map<std::string, std::size_t> sectionIndex_;
  std::vector<std::vector<std::size_t>> sectionTally_;
  std::vector<std::string> notes_;
  std::size_t notesLeftOut_ = 0;
  std::optional<FormatError> error_;
};

}  // namespace

std::unique_ptr<ListWriter> MakeXlsxWriter(const std::string& path) {
  return std::make_unique<XlsxWriter>(path);
}

}  // namespace yas::formats
