// SPDX-License-Identifier: GPL-3.0-or-later
#include "classlist/birth_date.h"

#include <algorithm>
#include <array>
#include <optional>

#include "dates/date_value.h"

namespace yas::classlist {

using namespace std::chrono;

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The length of the space that `s` starts (or, backwards, ends) with: ASCII white
// space, or one of the Unicode spaces a web page or a word processor leaves.
std::size_t SpaceAt(std::string_view s, bool back) {
  if (s.empty()) return 0;
  const char edge = back ? s.back() : s.front();
  if (IsSpace(edge)) return 1;
  // Every other space is two or three bytes, led by C2, E2, E3 or EF: anything else at
  // the edge ends the look.
  if (static_cast<unsigned char>(edge) < 0x80) return 0;
  const auto lead = [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b == 0xC2 || b == 0xE2 || b == 0xE3 || b == 0xEF;
  };
  const std::size_t n = s.size();
  if (back ? !((n >= 2 && lead(s[n - 2])) || (n >= 3 && lead(s[n - 3]))) : !lead(edge)) return 0;
  static constexpr std::string_view kSpaces[] = {
      "\xC2\xA0",                                                  // U+00A0 no-break space
      "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83",  // U+2000-U+200B
      "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87",
      "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\x8B",
      "\xE2\x80\xAF",                                             // U+202F narrow no-break
      "\xE2\x81\x9F",                                             // U+205F
      "\xE3\x80\x80",                                             // U+3000 ideographic
      "\xEF\xBB\xBF",                                             // U+FEFF
  };
  for (std::string_view space : kSpaces) {
    if (back ? s.ends_with(space) : s.starts_with(space)) return space.size();
  }
  return 0;
}

std::string_view Trim(std::string_view s) {
  while (const std::size_t n = SpaceAt(s, false)) s.remove_prefix(n);
  while (const std::size_t n = SpaceAt(s, true)) s.remove_suffix(n);
  return s;
}

// Up to `most` digits from s[pos]; the count taken goes to `width`.
int Number(std::string_view s, std::size_t& pos, int most, int& width) {
  int value = 0;
  width = 0;
  while (pos < s.size() && IsDigit(s[pos]) && width < most) {
    value = value * 10 + (s[pos] - '0');
    ++pos;
    ++width;
  }
  return value;
}

// " hh:mm" or " hh:mm:ss" (hours 0-23), or nothing.
bool TimeOfDayOrEnd(std::string_view rest) {
  if (rest.empty()) return true;
  if (!IsSpace(rest.front())) return false;
  rest = Trim(rest);
  std::size_t pos = 0;
  int width = 0;
  const int h = Number(rest, pos, 2, width);
  if (width == 0 || h > 23 || pos >= rest.size() || rest[pos] != ':') return false;
  for (int part = 0; part < 2; ++part) {
    ++pos;
    const int v = Number(rest, pos, 2, width);
    if (width != 2 || v > 59) return false;
    if (pos == rest.size()) return true;
    if (rest[pos] != ':') return false;
  }
  return false;
}

BirthDate Checked(int y, int m, int d, int yearWidth) {
  if (yearWidth <= 2) return DateFault::TwoDigitYear;
  const year_month_day date{year{y}, month{static_cast<unsigned>(m)},
                            day{static_cast<unsigned>(d)}};
  if (m < 1 || m > 12 || d < 1 || !date.ok()) return DateFault::Impossible;
  if (date < kFirstDate || date > kLastDate) return DateFault::OutOfRange;
  return sys_days{date};
}

}  // namespace

BirthDate ParseBirthDate(std::string_view text) {
  const std::string_view s = Trim(text);
  if (s.empty()) return DateFault::Missing;
  std::size_t pos = 0;
  int w1 = 0, w2 = 0, w3 = 0;
  const int a = Number(s, pos, 4, w1);
  if (w1 == 0 || pos >= s.size()) return DateFault::Unreadable;
  const char sep = s[pos];
  if (w1 == 4 && sep == '-') {  // yyyy-MM-dd
    ++pos;
    const int m = Number(s, pos, 2, w2);
    if (w2 == 0 || pos >= s.size() || s[pos] != '-') return DateFault::Unreadable;
    ++pos;
    const int d = Number(s, pos, 2, w3);
    if (w3 == 0 || !TimeOfDayOrEnd(s.substr(pos))) return DateFault::Unreadable;
    return Checked(a, m, d, 4);
  }
  if (w1 > 2 || (sep != '.' && sep != '/')) return DateFault::Unreadable;
  ++pos;  // d.M.yyyy or d/M/yyyy, one separator throughout
  const int m = Number(s, pos, 2, w2);
  if (w2 == 0 || pos >= s.size() || s[pos] != sep) return DateFault::Unreadable;
  ++pos;
  const int y = Number(s, pos, 4, w3);
  if (w3 == 0 || w3 == 3 || !TimeOfDayOrEnd(s.substr(pos))) return DateFault::Unreadable;
  return Checked(y, m, a, w3);
}

std::string_view TrimSpaces(std::string_view text) { return Trim(text); }

BirthDate ReadBirthDate(const formats::Cell& cell) {
  if (cell.uncachedFormula) return DateFault::Formula;
  if (cell.date) {
    const year_month_day date{*cell.date};
    if (date < kFirstDate || date > kLastDate) return DateFault::OutOfRange;
    return *cell.date;
  }
  // A plain number is not taken for a day count: a list that shows 43174 does not say
  // which day it means to the person reading it.
  if (cell.number) return DateFault::BareNumber;
  return ParseBirthDate(cell.text);
}

BirthDate ReadPlaceAndBirthDate(const formats::Cell& cell) {
  if (cell.date || cell.number || cell.uncachedFormula) return ReadBirthDate(cell);
  const std::string_view text = Trim(cell.text);
  if (text.empty()) return DateFault::Missing;
  // Words split at white space, commas and semicolons; a place glued to the date
  // ("Çorum/15.03.2019") loses what stands before the first digit.
  std::optional<BirthDate> found;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = at;
    while (end < text.size() && !SpaceAt(text.substr(end), false) && text[end] != ',' && text[end] != ';') {
      ++end;
    }
    std::string_view word = text.substr(at, end - at);
    const std::size_t digit = word.find_first_of("0123456789");
    if (digit != std::string_view::npos) {
      word.remove_prefix(digit);
      const BirthDate date = ParseBirthDate(word);
      if (LooksLikeDate(date)) {
        if (found) return DateFault::Unreadable;  // two dates: which one is the birth?
        found = date;
      }
    }
    at = end + std::max<std::size_t>(1, SpaceAt(text.substr(std::min(end, text.size())), false));
  }
  return found.value_or(DateFault::Unreadable);
}

bool LooksLikeDate(const BirthDate& date) {
  if (std::holds_alternative<sys_days>(date)) return true;
  const DateFault fault = std::get<DateFault>(date);
  return fault == DateFault::Impossible || fault == DateFault::TwoDigitYear ||
         fault == DateFault::OutOfRange;
}

std::string DescribeFault(DateFault fault, std::string_view text) {
  const std::string quoted = "“" + std::string(Trim(text)) + "”";
  switch (fault) {
    case DateFault::Missing:
      return "Doğum tarihi boş.";
    case DateFault::Unreadable:
      return "Doğum tarihi okunamadı: " + quoted +
             " (gün.ay.yıl, gün/ay/yıl ya da yıl-ay-gün olmalı).";
    case DateFault::Impossible:
      return "Takvimde böyle bir gün yok: " + quoted + ".";
    case DateFault::TwoDigitYear:
      return "Yıl iki haneli: " + quoted + "; yılı dört haneyle yazın.";
    case DateFault::OutOfRange:
      return "Doğum tarihi 1601–9999 yılları dışında: " + quoted + ".";
    case DateFault::BareNumber:
      return "Doğum tarihi tarih olarak değil, sayı olarak kaydedilmiş: " + quoted +
             "; hücreyi tarih biçiminde yazın.";
    case DateFault::Formula:
      return "Doğum tarihi hücresi, sonucu dosyaya kaydedilmemiş bir formül; dosyayı bir "
             "hesap tablosunda açıp yeniden kaydedin.";
  }
  return {};
}

std::string DescribeFault(DateFault fault, const formats::Cell& cell) {
  std::string text = DescribeFault(fault, cell.text);
  // A whole number in the range of day counts: say which day Excel's count would give,
  // for the person who has to fix the cell.
  if (fault == DateFault::BareNumber && cell.number && *cell.number >= 61 && *cell.number < 2958466 &&
      *cell.number == static_cast<double>(static_cast<long>(*cell.number))) {
    const sys_days day = sys_days{1899y / December / 30} + days{static_cast<long>(*cell.number)};
    text.pop_back();
    text += " (Excel'in gün sayısıyla " + formats::DayText(day) + " olur).";
  }
  return text;
}

}  // namespace yas::classlist
