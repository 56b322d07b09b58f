// SPDX-License-Identifier: GPL-3.0-or-later
#include "dates/date_settings.h"

#include <algorithm>
#include <vector>

namespace yas {
namespace {

using namespace std::chrono;

// Works out in which order a regional date pattern puts day, month and year, then reads typed
// dates by that order. Tokenize cuts the pattern into runs, and ShortDateOrder keeps the first
// field of each kind along with the text that follows the first of them. ShortDateParse takes that
// result, which is empty for a pattern it cannot use, and goes from text to three numbers to a
// checked calendar date. Nothing is kept between calls; the caller passes in the current year for
// short years.
struct Token {
  enum Kind : std::uint8_t { Literal, Day, Month, Year } kind;
  int width = 0;        // letters in the run: 1-4 (Year: 2 or 4)
  std::string literal;  // for Literal
};

// Splits a Qt date pattern into fields and literal text, as QDate::toString reads it.
std::vector<Token> Tokenize(std::string_view pattern) {
  std::vector<Token> tokens;
  auto addLiteral = [&tokens](std::string_view text) {
    // Literal text mostly arrives one character at a time, so it joins a literal token already at
    // the end of the list.
    if (tokens.empty() || tokens.back().kind != Token::Literal) {
      tokens.push_back({Token::Literal, 0, {}});
    }
    tokens.back().literal += text;
  };

  std::size_t i = 0;
  while (i < pattern.size()) {
    const char c = pattern[i];
    if (c == '\'') {
      if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {  // '' is a quote
        addLiteral("'");
        i += 2;
        continue;
      }
      ++i;
      // An unclosed quote makes the rest of the pattern literal, since the loop also stops at the
      // end of the text.
      while (i < pattern.size()) {
        if (pattern[i] == '\'') {
          if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
            addLiteral("'");
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        addLiteral(pattern.substr(i, 1));
        ++i;
      }
      continue;
    }
    if (c != 'd' && c != 'M' && c != 'y') {
      addLiteral(pattern.substr(i, 1));
      ++i;
      continue;
    }
    std::size_t run = 1;
    while (i + run < pattern.size() && pattern[i + run] == c) ++run;
    // A longer run is cut at four letters and the rest is read as a new field: ddddd gives dddd,
    // then d.
    int width = static_cast<int>(std::min<std::size_t>(run, 4));
    if (c == 'y') {
      // yyy gives yy, and the y left over then counts as a lone letter.
      width = run >= 4 ? 4 : (run >= 2 ? 2 : 0);
      if (width == 0) {  // a lone y is text
        addLiteral("y");
        ++i;
        continue;
      }
    }
    tokens.push_back({c == 'd' ? Token::Day : (c == 'M' ? Token::Month : Token::Year), width, {}});
    i += static_cast<std::size_t>(width);
  }
  return tokens;
}

// Day and month fields give the order; ddd and dddd are weekday names and do not.
bool IsOrderField(const Token& t) {
  return t.kind == Token::Month || t.kind == Token::Year || (t.kind == Token::Day && t.width <= 2);
}

}  // namespace

std::optional<DateOrder> ShortDateOrder(std::string_view shortFormat) {
  const std::vector<Token> tokens = Tokenize(shortFormat);
  DateOrder order{};
  int found = 0;
  bool seen[3] = {false, false, false};
  std::string separator;
  for (const Token& t : tokens) {
    // Text before the first field or after the second is dropped: dd.MM.yyyy gives a single dot,
    // which ShortDateParse expects in both gaps.
    if (found == 1 && t.kind == Token::Literal) separator += t.literal;
    if (!IsOrderField(t)) continue;
    // Token::Kind has Literal ahead of the same three names, so subtracting Day gives the matching
    // field. IsOrderField has already ruled out Literal, which would give -1.
    const auto field = static_cast<DateOrder::Field>(t.kind - Token::Day);
    if (seen[field]) continue;
    seen[field] = true;
    if (found < 3) order.fields[static_cast<std::size_t>(found)] = field;
    ++found;
  }
  // A digit in the separator would be swallowed by the number before it, as the parse takes digits
  // greedily.
  const bool hasDigit = std::any_of(separator.begin(), separator.end(),
                                    [](char c) { return c >= '0' && c <= '9'; });
  if (found != 3 || separator.empty() || hasDigit) return std::nullopt;
  order.separator = std::move(separator);
  return order;
}

DateParseResult ShortDateParse(std::string_view text, const std::optional<DateOrder>& order,
                               std::uint16_t currentYear) {
  if (!order) return {std::nullopt, DateParseError::UnusableFormat};

  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);

  // One ASCII digit at the front of the text; -1 when there is none.
  auto takeDigit = [](std::string_view& rest) -> int {
    if (rest.empty() || rest.front() < '0' || rest.front() > '9') return -1;
    const int digit = rest.front() - '0';
    rest.remove_prefix(1);
    return digit;
  };

  const DateParseResult mismatch{std::nullopt, DateParseError::TextMismatch};
  int values[3] = {0, 0, 0};
  int widths[3] = {0, 0, 0};
  for (std::size_t f = 0; f < 3; ++f) {
    if (f > 0) {
      // substr stops at the end of a short text, so the comparison fails there and remove_prefix
      // is reached only with enough text left.
      if (text.substr(0, order->separator.size()) != order->separator) return mismatch;
      text.remove_prefix(order->separator.size());
    }
    const int maxWidth = order->fields[f] == DateOrder::Year ? 4 : 2;
    for (int digit = takeDigit(text); digit >= 0; digit = takeDigit(text)) {
      // Leading zeros count towards the width, so 005 is no day.
      if (++widths[f] > maxWidth) return mismatch;
      values[f] = values[f] * 10 + digit;
    }
    if (widths[f] == 0) return mismatch;
  }
  if (!text.empty()) return mismatch;

  int day = 0, month = 0, yearNumber = 0, yearWidth = 0;
  for (std::size_t f = 0; f < 3; ++f) {
    switch (order->fields[f]) {
      case DateOrder::Day: day = values[f]; break;
      case DateOrder::Month: month = values[f]; break;
      case DateOrder::Year: yearNumber = values[f]; yearWidth = widths[f]; break;
    }
  }
  if (yearWidth <= 2) {
    // The hundred years [currentYear - 50, currentYear + 49].
    const int pivot = currentYear - 50;
    // In 2024 the pivot is 1974: 24 first becomes 1924, falls below it and moves to 2024, while 74
    // stays at 1974. Three digits skip this step, so 024 stays the year 24 and is refused below.
    yearNumber += (pivot / 100) * 100;
    if (yearNumber < pivot) yearNumber += 100;
  }

  const year_month_day ymd{year{yearNumber}, std::chrono::month{static_cast<unsigned>(month)},
                           std::chrono::day{static_cast<unsigned>(day)}};
  // ok() must come first: converting 31 February to sys_days would quietly give a day in March.
  if (!ymd.ok() || sys_days{ymd} < sys_days{kFirstDate} || sys_days{ymd} > sys_days{kLastDate}) {
    return {std::nullopt, DateParseError::InvalidDate};
  }
  return {FromYmd(ymd), DateParseError::None};
}

}  // namespace yas
