// SPDX-License-Identifier: GPL-3.0-or-later
// The walk through a sheet's records: children under a header until a footer, a section
// title or the next header.
#include <algorithm>
#include <utility>

#include "classlist/cell_words.h"
#include "classlist/class_list.h"

namespace yas::classlist {

using formats::Cell;
using formats::Row;

namespace {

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
    StartBlock(row, record != layout_.headerRecord);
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

void ListWalker::StartBlock(const Row& header, bool stacked) {
  named_.assign(header.size(), false);
  namedCount_ = 0;
  for (std::size_t c = 0; c < header.size(); ++c) {
    named_[c] = Filled(header[c]);
    namedCount_ += named_[c];
    // A stacked section's header may put the birth dates elsewhere.
    if (stacked) {
      const DateHeader kind = ClassifyDateHeader(header[c].text);
      if (kind == DateHeader::Birth || kind == DateHeader::PlaceAndDate) dateColumn_ = c;
    }
  }
  inBlock_ = true;
  blockChildren_ = 0;
}

std::vector<std::string> ListWalker::TakeNotes() { return std::exchange(notes_, {}); }

}  // namespace yas::classlist
