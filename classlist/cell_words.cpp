// SPDX-License-Identifier: GPL-3.0-or-later
#include "classlist/cell_words.h"

#include <algorithm>

#include "classlist/birth_date.h"
#include "classlist/class_list.h"

namespace yas::classlist {

using formats::Cell;
using formats::Row;

std::optional<std::size_t> ColumnNumber(const std::string& text) {
  // The length is capped before the conversion, so std::stoul sees one to five digits and can
  // neither throw nor overflow. Leading zeros are accepted: "007" gives column 6, while "000" is
  // zero and gives none.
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
  // Tested before the text, because a formula without a stored result counts as filled even when
  // its text is empty.
  if (cell.uncachedFormula) return true;
  if (cell.text.empty()) return false;
  // Most cells start with what they hold; only the others need trimming.
  const auto first = static_cast<unsigned char>(cell.text.front());
  // A first byte from 0x21 to 0x7F settles it. Bytes from 0x80 up may begin a Unicode space such
  // as U+00A0, so they go on to the trimming.
  if (first > ' ' && first < 0x80) return true;
  return !TrimSpaces(cell.text).empty();
}

std::size_t FilledCount(const Row& row) {
  return static_cast<std::size_t>(std::count_if(row.begin(), row.end(), Filled));
}

std::string FoldWords(std::string_view text) {
  const std::string folded = FoldHeader(text);
  std::string words;
  // Counts open brackets of both kinds together, so "(" may be closed by "]". A bracket never
  // closed drops the rest of the text; a closing one without an opener is skipped.
  int depth = 0;
  for (std::size_t i = 0; i < folded.size(); ++i) {
    const char c = folded[i];
    if (c == '(' || c == '[') ++depth;
    else if ((c == ')' || c == ']') && depth > 0) --depth;
    else if (depth == 0 && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) words += c;
  }
  return words;
}

std::string HeaderName(const Row* header, std::size_t column) {
  if (header && column < header->size() && Filled((*header)[column])) {
    std::string name(TrimSpaces((*header)[column].text));
    std::replace(name.begin(), name.end(), '\n', ' ');
    return name;
  }
  return std::to_string(column + 1) + ". sütun";
}

std::string ColumnLabel(const Row* header, std::size_t column) {
  // The same test as in HeaderName, so that a column without a name does not get its number twice.
  const bool named = header && column < header->size() && Filled((*header)[column]);
  return named ? "“" + HeaderName(header, column) + "” (" + std::to_string(column + 1) + ". sütun)"
               : HeaderName(header, column);
}

// "1/A Şubesi" gives "1", "A" and "Şubesi", folded to "1", "a" and "subesi". A word of punctuation
// alone, such as "-", is kept with an empty folded form.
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

bool HasWord(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (std::size_t i = 0; i + word.size() <= text.size(); ++i) {
    // Setting bit 0x20 turns 'T' (0x54) into 't' (0x74) and leaves digits as they are. The match
    // may lie inside a longer word, and an empty `word` always matches.
    std::size_t k = 0;
    while (k < word.size() && (text[i + k] | 0x20) == word[k]) ++k;
    if (k == word.size()) return true;
  }
  return false;
}

}  // namespace yas::classlist
