// SPDX-License-Identifier: GPL-3.0-or-later
#include "classlist/class_list.h"

#include <algorithm>
#include <array>
#include <utility>

namespace yas::classlist {

using namespace std::chrono;
using formats::Cell;
using formats::Row;

namespace {

std::optional<std::size_t> ColumnNumber(const std::string& text) {
  if (text.empty() || text.size() > 5 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  const std::size_t n = std::stoul(text);
  if (n == 0) return std::nullopt;
  return n - 1;
}

bool CellLooksLikeDate(const Row& row, std::size_t column) {
  return column < row.size() && LooksLikeDate(ReadBirthDate(row[column]));
}

bool Filled(const Cell& cell) {
  if (cell.uncachedFormula) return true;
  if (cell.text.empty()) return false;
  // Most cells start with what they hold; only the others need trimming.
  const auto first = static_cast<unsigned char>(cell.text.front());
  if (first > ' ' && first < 0x80) return true;
  return !TrimSpaces(cell.text).empty();
}

std::size_t FilledCount(const Row& row) {
  return static_cast<std::size_t>(std::count_if(row.begin(), row.end(), Filled));
}

// Lower case ASCII letters and digits only: Turkish letters as their ASCII twins, a
// decomposed İ's dot dropped, and anything in brackets ("(gg.aa.yyyy)") left out.
std::string FoldWords(std::string_view text) {
  const std::string folded = FoldHeader(text);
  std::string words;
  int depth = 0;
  for (std::size_t i = 0; i < folded.size(); ++i) {
    const char c = folded[i];
    if (c == '(' || c == '[') ++depth;
    else if ((c == ')' || c == ']') && depth > 0) --depth;
    else if (depth == 0 && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) words += c;
  }
  return words;
}

// The ways a header writes "birth date", folded; and the words that may stand before
// ("Öğrencinin Doğum Tarihi") and after ("Doğum Tarihi gg.aa.yyyy").
constexpr std::string_view kBirthWords[] = {"dogumtarihi", "dogumtarih", "dogumtar", "dogumt",
                                            "dogtarihi",   "dogtarih",   "dogtar",   "dtarihi",
                                            "dtarih",      "dtar"};
constexpr std::string_view kChildWords[] = {"", "ogrencinin", "ogrenci", "ogr", "cocugun", "cocuk"};
constexpr std::string_view kFormatWords[] = {"", "ggaayyyy", "ggaayy", "gunayyil", "ddmmyyyy"};

bool IsBirthWords(std::string_view folded) {
  for (std::string_view before : kChildWords) {
    if (!folded.starts_with(before)) continue;
    const std::string_view rest = folded.substr(before.size());
    for (std::string_view words : kBirthWords) {
      for (std::string_view after : kFormatWords) {
        if (rest.size() == words.size() + after.size() && rest.starts_with(words) && rest.ends_with(after)) {
          return true;
        }
      }
    }
  }
  return false;
}

// The sentence that names a column for the user: “Doğum Tarihi” (14. sütun).
std::string HeaderName(const Row* header, std::size_t column) {
  if (header && column < header->size() && Filled((*header)[column])) {
    std::string name(TrimSpaces((*header)[column].text));
    std::replace(name.begin(), name.end(), '\n', ' ');
    return name;
  }
  return std::to_string(column + 1) + ". sütun";
}

// The column as a message names it: “Doğum Tarihi” (14. sütun), or 14. sütun.
std::string ColumnLabel(const Row* header, std::size_t column) {
  const bool named = header && column < header->size() && Filled((*header)[column]);
  return named ? "“" + HeaderName(header, column) + "” (" + std::to_string(column + 1) + ". sütun)"
               : HeaderName(header, column);
}

// The columns holding dates in at least half of their filled cells from `from` on.
std::vector<std::size_t> DateColumnsByContent(const std::vector<Row>& sample, std::size_t from) {
  std::vector<std::size_t> dates, filled;
  for (std::size_t r = from; r < sample.size(); ++r) {
    const Row& row = sample[r];
    if (dates.size() < row.size()) {
      dates.resize(row.size());
      filled.resize(row.size());
    }
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (!Filled(row[c])) continue;
      ++filled[c];
      if (LooksLikeDate(ReadBirthDate(row[c]))) ++dates[c];
    }
  }
  std::vector<std::size_t> columns;
  for (std::size_t c = 0; c < dates.size(); ++c) {
    if (dates[c] > 0 && 2 * dates[c] >= filled[c]) columns.push_back(c);
  }
  return columns;
}

LayoutFailure Failure(LayoutFailure::Kind kind, std::string message, std::string hint = {}) {
  return {kind, std::move(message), std::move(hint)};
}

constexpr const char* kNotFound =
    "Doğum tarihi sütunu bulunamadı: başlığı “Doğum Tarihi” olan ya da hücreleri tarih olan bir "
    "sütun yok.";

}  // namespace

bool IsBlank(const Row& row) {
  return std::none_of(row.begin(), row.end(), Filled);
}

std::string FoldHeader(std::string_view text) {
  std::string folded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == ' ' || c == '.' || c == '-' || c == '_' || c == '\t' || c == ':' || c == '\n' || c == '\r') {
      continue;
    }
    if (c < 0x80) {
      folded += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      continue;
    }
    // The Turkish letters; spaces a web page or a wrapped cell leaves, and the combining
    // dot of a decomposed İ, dropped; anything else kept as it is.
    static constexpr std::pair<std::string_view, char> kLetters[] = {
        {"ç", 'c'}, {"Ç", 'c'}, {"ğ", 'g'}, {"Ğ", 'g'}, {"ı", 'i'}, {"İ", 'i'},
        {"ö", 'o'}, {"Ö", 'o'}, {"ş", 's'}, {"Ş", 's'}, {"ü", 'u'}, {"Ü", 'u'},
        {"\xC2\xA0", '\0'}, {"\xE2\x80\xAF", '\0'}, {"\xCC\x87", '\0'}};
    bool matched = false;
    for (const auto& [letter, ascii] : kLetters) {
      if (text.substr(i, letter.size()) == letter) {
        if (ascii != '\0') folded += ascii;
        i += letter.size() - 1;
        matched = true;
        break;
      }
    }
    if (!matched) folded += static_cast<char>(c);
  }
  return folded;
}

DateHeader ClassifyDateHeader(std::string_view text) {
  const std::string f = FoldWords(text);
  if (f.empty()) return DateHeader::None;
  if (IsBirthWords(f)) return DateHeader::Birth;
  if (f == "dogum") return DateHeader::Loose;
  const bool birth = f.find("dogum") != std::string::npos || f.find("dog") == 0;
  const bool place = f.find("yeri") != std::string::npos;
  const bool date = f.find("tar") != std::string::npos;
  if (birth && place && date) {
    // "Doğum Yeri ve Tarihi", unless it is a parent's.
    for (std::string_view other : {"veli", "anne", "baba"}) {
      if (f.starts_with(other)) return DateHeader::OtherDate;
    }
    return DateHeader::PlaceAndDate;
  }
  // A date with words of its own: an application's, a registration's, a parent's birth.
  if (f.find("tarih") != std::string::npos && f != "tarih" && f != "tarihi") return DateHeader::OtherDate;
  return DateHeader::None;
}

std::variant<Layout, LayoutFailure> FindListLayout(const std::vector<Row>& sample,
                                                   const LayoutOptions& options) {
  using Kind = LayoutFailure::Kind;
  if (sample.empty() || std::all_of(sample.begin(), sample.end(), IsBlank)) {
    return Failure(Kind::Empty, "Dosyada hiç satır yok.");
  }
  std::size_t first = 0;
  while (IsBlank(sample[first])) ++first;

  std::optional<std::size_t> headerAt;  // the header's index in the sample
  if (options.headerRow) {
    const std::size_t at = *options.headerRow - 1;
    if (*options.headerRow == 0 || at >= sample.size() || IsBlank(sample[at])) {
      return Failure(Kind::BadOption, std::to_string(*options.headerRow) +
                                          ". satır başlık satırı olamaz: boş ya da listenin ilk " +
                                          std::to_string(sample.size()) + " satırı dışında.");
    }
    headerAt = at;
  }

  std::optional<std::size_t> column;
  bool placeAndDate = false;
  const std::optional<std::size_t> numbered = options.dateColumn ? ColumnNumber(*options.dateColumn) : std::nullopt;
  if (options.dateColumn && !numbered) {
    // A column named by its header, in the header row given or in the first that has it.
    const std::string wanted = FoldWords(*options.dateColumn);
    for (std::size_t r = headerAt.value_or(first); r < sample.size() && !column; ++r) {
      for (std::size_t c = 0; c < sample[r].size() && !column; ++c) {
        if (!wanted.empty() && FoldWords(sample[r][c].text) == wanted) {
          column = c;
          headerAt = r;
        }
      }
      if (options.headerRow) break;
    }
    if (!column) {
      return Failure(Kind::BadOption, (options.headerRow ? "Başlık satırında" : "Listenin başlık satırlarında") +
                                          std::string(" “") + *options.dateColumn + "” adlı bir sütun yok.");
    }
    placeAndDate = ClassifyDateHeader(sample[*headerAt][*column].text) == DateHeader::PlaceAndDate;
  } else if (!numbered) {
    // The first row that names the child's birth date is the header.
    for (std::size_t r = headerAt.value_or(first); r < sample.size() && !column; ++r) {
      const Row& row = sample[r];
      std::vector<std::size_t> birth, combined, loose;
      for (std::size_t c = 0; c < row.size(); ++c) {
        switch (ClassifyDateHeader(row[c].text)) {
          case DateHeader::Birth: birth.push_back(c); break;
          case DateHeader::PlaceAndDate: combined.push_back(c); break;
          case DateHeader::Loose: loose.push_back(c); break;
          default: break;
        }
      }
      const std::vector<std::size_t>& best = !birth.empty() ? birth : !combined.empty() ? combined : loose;
      // A header names more than one column (a title cell alone does not make one),
      // unless the list has but one column.
      if (!best.empty() && (FilledCount(row) >= 2 || row.size() == 1)) {
        if (best.size() > 1) {
          std::string names;
          for (std::size_t c : best) names += (names.empty() ? "" : ", ") + ColumnLabel(&row, c);
          return Failure(Kind::Ambiguous, "Birden çok doğum tarihi sütunu var: " + names + ".",
                         "Hangisinin okunacağını --date-column ile belirtin.");
        }
        column = best.front();
        placeAndDate = &best == &combined;
        headerAt = r;
      }
      if (options.headerRow) break;
    }
  }

  Layout layout;
  if (numbered) {
    column = *numbered;
    if (!headerAt) {
      // The header row is the one that names a birth date, if any row does; else the
      // first row, unless it holds a date in the chosen column.
      for (std::size_t r = first; r < sample.size() && !headerAt; ++r) {
        const Row& row = sample[r];
        if (FilledCount(row) < 2) continue;
        for (const Cell& cell : row) {
          const DateHeader kind = ClassifyDateHeader(cell.text);
          if (kind == DateHeader::Birth || kind == DateHeader::PlaceAndDate) headerAt = r;
        }
      }
      if (!headerAt && !CellLooksLikeDate(sample[first], *column)) headerAt = first;
    }
    placeAndDate = headerAt && *column < sample[*headerAt].size() &&
                   ClassifyDateHeader(sample[*headerAt][*column].text) == DateHeader::PlaceAndDate;
  } else if (!column) {
    // By content: the columns of dates below the header, where the header, if any, is
    // the last filled row above the first date.
    std::vector<std::size_t> candidates = DateColumnsByContent(sample, headerAt ? *headerAt + 1 : first);
    if (!headerAt && !candidates.empty()) {
      std::size_t firstDate = sample.size();
      for (std::size_t r = first; r < sample.size() && firstDate == sample.size(); ++r) {
        for (std::size_t c : candidates) {
          if (CellLooksLikeDate(sample[r], c)) firstDate = r;
        }
      }
      for (std::size_t r = firstDate; r-- > first;) {
        if (!IsBlank(sample[r])) {
          headerAt = r;
          break;
        }
      }
      if (headerAt) candidates = DateColumnsByContent(sample, *headerAt + 1);
    }
    const Row* header = headerAt ? &sample[*headerAt] : nullptr;
    std::vector<std::size_t> others;
    std::erase_if(candidates, [&](std::size_t c) {
      const bool other = header && c < header->size() &&
                         ClassifyDateHeader((*header)[c].text) == DateHeader::OtherDate;
      if (other) others.push_back(c);
      return other;
    });
    if (candidates.size() > 1) {
      std::string names;
      for (std::size_t c : candidates) names += (names.empty() ? "" : ", ") + ColumnLabel(header, c);
      return Failure(Kind::Ambiguous,
                     "Doğum tarihi sütunu hangisi, anlaşılamadı: " + names + " sütunlarında tarih var.",
                     "Doğru sütunu --date-column ile belirtin, örneğin --date-column \"" +
                         HeaderName(header, candidates.front()) + "\".");
    }
    if (candidates.empty()) {
      if (!others.empty()) {
        std::string names;
        for (std::size_t c : others) names += (names.empty() ? "" : ", ") + ColumnLabel(header, c);
        return Failure(Kind::NotFound, "Doğum tarihi sütunu bulunamadı: " + names + " başka bir tarih.",
                       "Doğum tarihi sütununu --date-column ile belirtin.");
      }
      return Failure(Kind::NotFound, kNotFound, "Sütunu --date-column ile belirtin.");
    }
    column = candidates.front();
  }

  layout.hasHeader = headerAt.has_value();
  layout.headerRecord = headerAt.value_or(0);
  layout.dateColumn = *column;
  layout.placeAndDate = placeAndDate;
  const Row* header = headerAt ? &sample[*headerAt] : nullptr;
  layout.dateColumnName = HeaderName(header, *column);
  for (const Row& row : sample) {
    // Trailing empty cells of a formatted row do not widen the list.
    std::size_t width = row.size();
    while (width > 0 && !Filled(row[width - 1])) --width;
    layout.width = std::max(layout.width, width);
  }
  layout.width = std::max(layout.width, *column + 1);
  if (header) layout.width = std::max(layout.width, header->size());
  for (std::size_t c = 0; c < layout.width; ++c) {
    const bool named = header && c < header->size() && Filled((*header)[c]);
    layout.header.push_back(named ? (*header)[c].text : "Sütun " + std::to_string(c + 1));
    if (named && !layout.numberColumn) {
      const std::string f = FoldWords((*header)[c].text);
      if (f == "sno" || f == "sn" || f == "sira" || f == "sirano" || f == "siranumarasi") {
        layout.numberColumn = c;
      }
    }
  }
  if (options.sectionColumn) {
    layout.sections = std::any_of(sample.begin(), sample.end(),
                                  [](const Row& row) { return SectionOfTitle(row).has_value(); });
  }
  if (layout.sections) layout.header.push_back(kSectionColumn);
  layout.header.insert(layout.header.end(), {kMonthsColumn, kStatusColumn, kExplanationColumn});
  return layout;
}

std::variant<Layout, std::string> FindLayout(const std::vector<Row>& sample,
                                             const std::optional<std::string>& dateColumn) {
  auto found = FindListLayout(sample, {dateColumn, std::nullopt, false});
  if (auto* failure = std::get_if<LayoutFailure>(&found)) {
    return failure->hint.empty() ? failure->message : failure->message + " " + failure->hint;
  }
  return std::get<Layout>(std::move(found));
}

// ---- Sections and footers

namespace {

// The words of a cell, split at white space and slashes, each with its folded form.
std::vector<std::pair<std::string, std::string>> Words(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> words;
  std::string word;
  const auto flush = [&] {
    if (!word.empty()) words.emplace_back(word, FoldWords(word));
    word.clear();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '/' || c == '(' || c == ')' || c == ',') {
      flush();
    } else if (text.substr(i, 2) == "\xC2\xA0") {
      flush();
      ++i;
    } else {
      word += c;
    }
  }
  flush();
  return words;
}

// Whether `text` holds `word` (lower-case ASCII) in any case: a cheap look before the
// folding that a header, a title or a footer needs, which most cells of a list fail.
bool HasWord(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (std::size_t i = 0; i + word.size() <= text.size(); ++i) {
    std::size_t k = 0;
    while (k < word.size() && (text[i + k] | 0x20) == word[k]) ++k;
    if (k == word.size()) return true;
  }
  return false;
}

bool AnyCellHas(const Row& row, std::string_view word) {
  return std::any_of(row.begin(), row.end(), [&](const Cell& cell) { return HasWord(cell.text, word); });
}

// "Toplam Öğrenci Sayısı : 30" gives 30.
std::optional<std::size_t> StatedTotal(const Row& row) {
  if (!AnyCellHas(row, "oplam")) return std::nullopt;
  for (const Cell& cell : row) {
    const std::string f = FoldWords(cell.text);
    if (!f.starts_with("toplam") || f.find("sayisi") == std::string::npos) continue;
    const auto colon = cell.text.rfind(':');
    std::string_view number = TrimSpaces(std::string_view(cell.text).substr(colon == std::string::npos ? 0 : colon + 1));
    if (colon == std::string::npos) {
      const auto digit = number.find_first_of("0123456789");
      if (digit == std::string_view::npos) continue;
      number = number.substr(digit);
    }
    if (number.empty() || number.size() > 7 || number.find_first_not_of("0123456789") != std::string_view::npos) {
      continue;
    }
    return static_cast<std::size_t>(std::stoul(std::string(number)));
  }
  return std::nullopt;
}

// A cell that labels something: "Sınıf Öğretmeni: Ayşe Kaya", "Kız Öğrenci Sayısı : 15".
bool IsLabel(const Cell& cell) {
  const std::string_view text = TrimSpaces(cell.text);
  const auto colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  // Words before the colon, no digits (a time "09:30" is not a label).
  const std::string_view before = text.substr(0, colon);
  return before.find_first_of("0123456789") == std::string_view::npos &&
         std::any_of(before.begin(), before.end(), [](char c) {
           return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || static_cast<unsigned char>(c) >= 0x80;
         });
}

// e-Okul's report code at the foot of a report: "OOG01001R070".
bool IsReportCode(std::string_view text) {
  text = TrimSpaces(text);
  if (text.size() < 8 || text.size() > 16) return false;
  const auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (!upper(text[0]) || !upper(text[1]) || !upper(text[2])) return false;
  const auto r = text.rfind('R');
  return r != std::string_view::npos && r > 3 && text.size() - r == 4 &&
         std::all_of(text.begin() + 3, text.begin() + static_cast<std::ptrdiff_t>(r), digit) &&
         std::all_of(text.begin() + static_cast<std::ptrdiff_t>(r) + 1, text.end(), digit);
}

}  // namespace

std::optional<std::string> SectionOfTitle(const Row& row) {
  for (const Cell& cell : row) {
    // "Şubesi", "ŞUBESİ": the letters after the Ş are ASCII.
    if (cell.text.size() > 4096 || !HasWord(cell.text, "ubes")) continue;
    const auto words = Words(cell.text);
    for (std::size_t i = 1; i < words.size(); ++i) {
      if (words[i].second != "subesi") continue;
      std::string letter = words[i - 1].first;
      if (letter.empty() || letter.size() > 8) continue;
      std::string grade;
      // "1. Sınıf / A Şubesi", "1/A Şubesi", "1-A Şubesi".
      for (std::size_t j = i - 1; j-- > 0;) {
        if (words[j].second == "sinif" || words[j].second == "sinifi") {
          if (j > 0 && !words[j - 1].second.empty() &&
              words[j - 1].second.find_first_not_of("0123456789") == std::string::npos) {
            grade = words[j - 1].second;
          }
          break;
        }
      }
      if (grade.empty() && i >= 2 && words[i - 2].second.size() <= 2 &&
          !words[i - 2].second.empty() &&
          words[i - 2].second.find_first_not_of("0123456789") == std::string::npos) {
        grade = words[i - 2].second;
      }
      if (const auto dash = letter.find('-'); grade.empty() && dash != std::string::npos) {
        grade = letter.substr(0, dash);
        letter = letter.substr(dash + 1);
      }
      return grade.empty() ? letter : grade + "/" + letter;
    }
  }
  return std::nullopt;
}

ListWalker::ListWalker(const Layout& layout)
    : layout_(layout), dateColumn_(layout.dateColumn), dateColumnName_(FoldWords(layout.dateColumnName)) {}

bool ListWalker::IsHeader(const Row& row) const {
  if (FilledCount(row) < 2 && row.size() > 1) return false;
  // The first header's own name for the column, where the cell is no date.
  if (dateColumn_ < row.size() && layout_.hasHeader && !dateColumnName_.empty()) {
    const std::string_view text = TrimSpaces(row[dateColumn_].text);
    if (!text.empty() && (text.front() < '0' || text.front() > '9') &&
        text.size() <= 4 * dateColumnName_.size() + 16 && FoldWords(text) == dateColumnName_) {
      return true;
    }
  }
  // Every way of writing the birth date's header has "tar" or "do" ("Doğum T.") in it.
  return std::any_of(row.begin(), row.end(), [](const Cell& cell) {
    if (!HasWord(cell.text, "tar") && !HasWord(cell.text, "do")) return false;
    const DateHeader kind = ClassifyDateHeader(cell.text);
    return kind == DateHeader::Birth || kind == DateHeader::PlaceAndDate;
  });
}

RowRole ListWalker::Next(const Row& row) {
  const std::size_t record = record_++;
  if (IsBlank(row)) return RowRole::Blank;
  if (layout_.hasHeader && record < layout_.headerRecord) {
    if (auto section = SectionOfTitle(row)) {
      section_ = *section;
      sections_.push_back(*section);
    }
    return RowRole::Other;
  }
  // A child's row holds a date, or a number, in the birth-date column: no header, title
  // or footer does, so those looks are spared for most rows of a long list.
  const Cell* dateCell = dateColumn_ < row.size() ? &row[dateColumn_] : nullptr;
  const bool dateLike = dateCell != nullptr && (dateCell->date || dateCell->number ||
                                                (!dateCell->text.empty() && dateCell->text.front() >= '0' &&
                                                 dateCell->text.front() <= '9'));
  if (layout_.hasHeader && (record == layout_.headerRecord || (!dateLike && IsHeader(row)))) {
    named_.assign(row.size(), false);
    namedCount_ = 0;
    for (std::size_t c = 0; c < row.size(); ++c) {
      named_[c] = Filled(row[c]);
      namedCount_ += named_[c];
      if (record != layout_.headerRecord) {
        const DateHeader kind = ClassifyDateHeader(row[c].text);
        if (kind == DateHeader::Birth || kind == DateHeader::PlaceAndDate) dateColumn_ = c;
      }
    }
    inBlock_ = true;
    blockChildren_ = 0;
    return RowRole::Header;
  }
  if (auto section = dateLike ? std::nullopt : SectionOfTitle(row)) {
    section_ = *section;
    if (std::find(sections_.begin(), sections_.end(), *section) == sections_.end()) sections_.push_back(*section);
    inBlock_ = false;
    return RowRole::Other;
  }
  if (const auto total = dateLike ? std::nullopt : StatedTotal(row)) {
    if (inBlock_ && *total != blockChildren_) {
      notes_.push_back((section_.empty() ? std::string("Listenin") : section_ + " şubesinin") +
                       " sonundaki toplam " + std::to_string(*total) + " öğrenci diyor, okunan çocuk " +
                       std::to_string(blockChildren_) +
                       "; dosya eksik ya da sonradan değiştirilmiş olabilir.");
    }
    inBlock_ = false;
    return RowRole::Other;
  }
  if (!layout_.hasHeader) {
    ++blockChildren_;
    return RowRole::Child;
  }
  const bool dated = dateLike || (dateCell != nullptr && Filled(*dateCell));
  // Besides the date: how many of the header's columns the row fills, and whether it
  // is a note of the report's own (a label, a multi-line title, a lone cell).
  std::size_t named = 0;
  bool label = false, multiLine = false, reportCode = false;
  for (std::size_t c = 0; c < row.size(); ++c) {
    if (!Filled(row[c])) continue;
    reportCode = reportCode || IsReportCode(row[c].text);
    if (c == dateColumn_) continue;
    named += c < named_.size() && named_[c];
    label = label || IsLabel(row[c]);
    multiLine = multiLine || row[c].text.find('\n') != std::string::npos;
  }
  // A child fills a birth date and another of the header's columns (a date alone at the
  // foot of a report is its print date), or, with the date missing, two of them (one
  // alone is a note); a list of one or two columns asks less.
  bool child = false;
  if (reportCode) {
    child = false;
  } else if (dated) {
    child = named >= 1 || namedCount_ <= 2;
  } else {
    child = named >= std::min<std::size_t>(2, namedCount_ > 1 ? namedCount_ - 1 : 1) && !label && !multiLine;
  }
  if (child) {
    ++blockChildren_;
    return RowRole::Child;
  }
  return RowRole::Other;
}

std::vector<std::string> ListWalker::TakeNotes() { return std::exchange(notes_, {}); }

std::vector<formats::StatusInfo> Statuses(const enrolment::RuleSet& rules) {
  std::vector<formats::StatusInfo> statuses;
  for (auto band = rules.bands.rbegin(); band != rules.bands.rend(); ++band) {
    statuses.push_back({band->code, band->label});
  }
  statuses.push_back({std::string(enrolment::kErrorCode), "Hatalı satır"});
  return statuses;
}

std::size_t StatusIndex(const enrolment::RuleSet& rules, std::size_t band) {
  return rules.bands.size() - 1 - band;
}

std::size_t BandOfStatus(const enrolment::RuleSet& rules, std::size_t status) {
  return StatusIndex(rules, status);  // the order is reversed: the mapping is its own inverse
}

std::size_t ErrorStatusIndex(const enrolment::RuleSet& rules) { return rules.bands.size(); }

std::string SchoolYearTitle(int schoolYear) {
  return std::to_string(schoolYear) + "–" + std::to_string(schoolYear + 1) +
         " Eğitim Öğretim Yılı";
}

formats::ReportInfo MakeReportInfo(const enrolment::RuleSet& rules, int schoolYear,
                                   const Layout& layout) {
  return {SchoolYearTitle(schoolYear), rules.name, rules.regulation, layout.header,
          Statuses(rules)};
}

RowResult EvaluateBirthDate(const BirthDate& birth, std::string_view text,
                            const enrolment::RuleSet& rules, int schoolYear) {
  RowResult result;
  if (const auto* fault = std::get_if<DateFault>(&birth)) {
    result.kind = RowResult::Kind::Error;
    result.error = DescribeFault(*fault, text);
    return result;
  }
  const sys_days day = std::get<sys_days>(birth);
  if (const auto evaluation = enrolment::Evaluate(rules, schoolYear, day)) {
    result.kind = RowResult::Kind::Evaluated;
    result.evaluation = *evaluation;
    result.birth = day;
  } else {
    result.kind = RowResult::Kind::Error;
    result.error = "Doğum tarihi (" + formats::DayText(day) + ") sayım günü olan " +
                   formats::DayText(sys_days{enrolment::ReferenceDay(rules, schoolYear)}) +
                   " tarihinden sonra.";
  }
  return result;
}

RowResult EvaluateChild(const Row& row, const Layout& layout, std::size_t dateColumn,
                        const enrolment::RuleSet& rules, int schoolYear) {
  static const Cell kEmpty;
  const Cell& cell = dateColumn < row.size() ? row[dateColumn] : kEmpty;
  const BirthDate birth = layout.placeAndDate ? ReadPlaceAndBirthDate(cell) : ReadBirthDate(cell);
  RowResult result = EvaluateBirthDate(birth, cell.text, rules, schoolYear);
  if (const auto* fault = std::get_if<DateFault>(&birth)) result.error = DescribeFault(*fault, cell);
  return result;
}

RowResult EvaluateRow(const Row& row, const Layout& layout, const enrolment::RuleSet& rules,
                      int schoolYear) {
  if (IsBlank(row)) return {};
  return EvaluateChild(row, layout, layout.dateColumn, rules, schoolYear);
}

std::optional<std::size_t> MakeOutputRow(const Row& input, const RowResult& result,
                                         const Layout& layout, const enrolment::RuleSet& rules,
                                         Row& output) {
  const std::size_t kept = std::min(input.size(), layout.width);
  const std::size_t at = layout.monthsColumn();
  output.resize(at + 3 + (input.size() - kept));
  for (std::size_t c = 0; c < at; ++c) {
    if (c < kept) output[c] = input[c]; else output[c] = Cell{};
  }
  Cell& months = output[at];
  Cell& status = output[at + 1];
  Cell& text = output[at + 2];
  months = status = text = Cell{};
  std::optional<std::size_t> index;
  switch (result.kind) {
    case RowResult::Kind::Blank:
      break;
    case RowResult::Kind::Error:
      status.text = enrolment::kErrorCode;
      text.text = result.error;
      index = ErrorStatusIndex(rules);
      break;
    case RowResult::Kind::Evaluated: {
      const enrolment::Band& band = rules.bands[result.evaluation.band];
      months.text = std::to_string(result.evaluation.months);
      months.number = result.evaluation.months;
      status.text = band.code;
      text.text = band.text;
      index = StatusIndex(rules, result.evaluation.band);
      // A birth date read from text becomes a real date cell; a cell that also says
      // where the child was born stays text.
      if (!layout.placeAndDate && layout.dateColumn < kept && !output[layout.dateColumn].date &&
          !output[layout.dateColumn].number) {
        output[layout.dateColumn].date = result.birth;
      }
      break;
    }
  }
  for (std::size_t c = kept; c < input.size(); ++c) output[at + 3 + (c - kept)] = input[c];
  return index;
}

void MakePlainRow(const Row& input, bool header, const Layout& layout, Row& output) {
  MakeOutputRow(input, RowResult{}, layout, enrolment::RuleSet{}, output);
  if (!header) return;
  const std::size_t at = layout.monthsColumn();
  if (layout.sections) output[at - 1].text = kSectionColumn;
  output[at].text = kMonthsColumn;
  output[at + 1].text = kStatusColumn;
  output[at + 2].text = kExplanationColumn;
}

std::variant<SheetLayout, ListFailure> ChooseSheet(formats::RowReader& reader, const ListOptions& options) {
  const std::vector<std::string> sheets = reader.Sheets();
  const LayoutOptions layoutOptions{options.dateColumn, options.headerRow, true};
  const auto sampleOf = [&](SheetLayout& chosen) -> std::optional<ListFailure> {
    Row row;
    while (chosen.sample.size() < kSampleRows && reader.Next(row)) chosen.sample.push_back(row);
    if (reader.error()) return ListFailure{reader.error()->message};
    return std::nullopt;
  };
  const auto select = [&](std::size_t index) -> std::optional<ListFailure> {
    if (index == 0 || reader.SelectSheet(index)) return std::nullopt;
    return ListFailure{reader.error() ? reader.error()->message
                                      : "“" + sheets[index] + "” sayfası okunamadı."};
  };

  if (options.sheet) {
    std::optional<std::size_t> index;
    for (std::size_t i = 0; i < sheets.size() && !index; ++i) {
      if (sheets[i] == *options.sheet) index = i;
    }
    if (const auto n = ColumnNumber(*options.sheet); !index && n && *n < std::max<std::size_t>(sheets.size(), 1)) {
      index = *n;
    }
    if (!index) {
      std::string names;
      for (const std::string& name : sheets) names += (names.empty() ? "“" : ", “") + name + "”";
      return ListFailure{"“" + *options.sheet + "” adlı ya da numaralı bir sayfa yok" +
                             (names.empty() ? std::string(": dosyada tek sayfa var.")
                                            : " (sayfalar: " + names + ")."),
                         {}, true, sheets};
    }
    if (auto failure = select(*index)) return *failure;
    SheetLayout chosen;
    chosen.sheet = sheets.empty() ? std::string() : sheets[*index];
    if (auto failure = sampleOf(chosen)) return *failure;
    auto found = FindListLayout(chosen.sample, layoutOptions);
    if (auto* why = std::get_if<LayoutFailure>(&found)) {
      return ListFailure{(chosen.sheet.empty() ? "" : "“" + chosen.sheet + "” sayfası: ") + why->message,
                         why->hint, why->kind != LayoutFailure::Kind::Empty, sheets};
    }
    chosen.layout = std::get<Layout>(std::move(found));
    return chosen;
  }

  std::vector<std::string> looked;
  const std::size_t count = std::max<std::size_t>(sheets.size(), 1);
  for (std::size_t i = 0; i < count; ++i) {
    if (auto failure = select(i)) return *failure;
    SheetLayout chosen;
    chosen.sheet = sheets.empty() ? std::string() : sheets[i];
    if (auto failure = sampleOf(chosen)) return *failure;
    auto found = FindListLayout(chosen.sample, layoutOptions);
    if (auto* layout = std::get_if<Layout>(&found)) {
      chosen.layout = std::move(*layout);
      return chosen;
    }
    const LayoutFailure& why = std::get<LayoutFailure>(found);
    // One sheet only, or a sheet that holds a list but not a clear one: its own reason.
    if (count == 1 || why.kind == LayoutFailure::Kind::Ambiguous || why.kind == LayoutFailure::Kind::BadOption) {
      return ListFailure{(chosen.sheet.empty() ? "" : "“" + chosen.sheet + "” sayfası: ") + why.message, why.hint,
                         why.kind != LayoutFailure::Kind::Empty, sheets};
    }
    looked.push_back("“" + chosen.sheet + "”");
  }
  std::string names;
  for (const std::string& name : looked) names += (names.empty() ? "" : ", ") + name;
  return ListFailure{"Hiçbir sayfada doğum tarihi sütunu bulunamadı (bakılan sayfalar: " + names + ").",
                     "Sayfayı --sheet, sütunu --date-column ile belirtin.", true, sheets};
}

std::variant<ListSummary, ListFailure> ProcessList(formats::RowReader& reader,
                                                   formats::ListWriter& writer,
                                                   const enrolment::RuleSet& rules,
                                                   const ListOptions& options) {
  auto chosen = ChooseSheet(reader, options);
  if (auto* failure = std::get_if<ListFailure>(&chosen)) return std::move(*failure);
  SheetLayout& sheet = std::get<SheetLayout>(chosen);
  const Layout& layout = sheet.layout;

  // The sections the sample shows name the list; a list without them, its file.
  ListWalker walker(layout);
  {
    ListWalker preview(layout);
    for (const Row& row : sheet.sample) preview.Next(row);
    std::string names;
    for (const std::string& name : preview.sections()) names += (names.empty() ? "" : ", ") + name;
    formats::ReportInfo info = MakeReportInfo(rules, options.schoolYear, layout);
    info.headerInRows = true;
    info.listName = names.empty() ? options.fileName : names;
    info.dateColumnName = layout.dateColumnName;
    if (layout.sections) info.sectionColumn = layout.monthsColumn() - 1;
    info.numberColumn = layout.numberColumn;
    writer.Begin(info);
  }
  ListSummary summary;
  summary.counts.assign(Statuses(rules).size(), 0);
  summary.sheet = sheet.sheet;
  summary.dateColumn = layout.dateColumnName;
  Row output;
  if (!layout.hasHeader) {
    MakePlainRow({}, true, layout, output);
    for (std::size_t c = 0; c < layout.width; ++c) output[c].text = layout.header[c];
    writer.Add(output, formats::kHeaderRow);
  }
  // Blank rows wait until a filled one follows: those at the end are not rows of the list.
  std::vector<Row> blanks;
  const auto handle = [&](const Row& input) {
    const RowRole role = walker.Next(input);
    if (role == RowRole::Blank) {
      blanks.push_back(input.empty() || std::all_of(input.begin(), input.end(), [](const Cell& c) { return c.text.empty(); })
                           ? Row{}
                           : input);
      return;
    }
    for (const Row& blank : blanks) {
      MakePlainRow(blank, false, layout, output);
      writer.Add(output, formats::kNoStatus);
    }
    blanks.clear();
    if (role != RowRole::Child) {
      MakePlainRow(input, role == RowRole::Header, layout, output);
      writer.Add(output, role == RowRole::Header ? formats::kHeaderRow : formats::kNoStatus);
      return;
    }
    ++summary.rows;
    const RowResult result = EvaluateChild(input, layout, walker.dateColumn(), rules, options.schoolYear);
    const std::optional<std::size_t> index = MakeOutputRow(input, result, layout, rules, output);
    if (layout.sections) output[layout.monthsColumn() - 1] = Cell{walker.section(), std::nullopt, std::nullopt};
    if (index) {
      ++summary.counts[*index];
      if (*index == ErrorStatusIndex(rules)) ++summary.errors;
    }
    writer.Add(output, index.value_or(formats::kNoStatus));
  };
  for (const Row& r : sheet.sample) handle(r);
  sheet.sample.clear();
  sheet.sample.shrink_to_fit();
  Row row;
  while (reader.Next(row)) handle(row);
  if (reader.error()) return ListFailure{reader.error()->message};
  summary.notes = walker.TakeNotes();
  for (const std::string& note : summary.notes) writer.AddNote(note);
  if (auto failure = writer.Finish(summary.counts)) return ListFailure{failure->message};
  return summary;
}

std::vector<std::string> RangeColumns() {
  return {"Durum", "En az ay", "En çok ay", "İlk doğum tarihi", "Son doğum tarihi", "Açıklama"};
}

std::vector<Row> RangeRows(const enrolment::RuleSet& rules, int schoolYear) {
  std::vector<Row> rows;
  const std::vector<enrolment::BirthRange> ranges = enrolment::BirthRanges(rules, schoolYear);
  for (auto range = ranges.rbegin(); range != ranges.rend(); ++range) {
    const enrolment::Band& band = rules.bands[range->band];
    const auto day = [](const std::optional<sys_days>& d) {
      return d ? formats::DateCell(*d) : Cell{};
    };
    const auto text = [](std::string t) { return Cell{std::move(t), std::nullopt, std::nullopt}; };
    const auto months = [](int m) { return Cell{std::to_string(m), std::nullopt, m}; };
    rows.push_back({text(band.code), months(band.from), band.to ? months(*band.to) : Cell{},
                    day(range->first), day(range->last), text(band.text)});
  }
  return rows;
}

}  // namespace yas::classlist
