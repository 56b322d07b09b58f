// SPDX-License-Identifier: GPL-3.0-or-later
#include "classlist/birth_date.h"

#include <array>

#include "dates/date_value.h"

namespace yas::classlist {

using namespace std::chrono;

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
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

BirthDate ReadBirthDate(const formats::Cell& cell) {
  if (cell.date) {
    const year_month_day date{*cell.date};
    if (date < kFirstDate || date > kLastDate) return DateFault::OutOfRange;
    return *cell.date;
  }
  // A plain number is not taken for a day count: a list that shows 43174 does not say
  // which day it means to the person reading it.
  if (cell.number) return DateFault::Unreadable;
  return ParseBirthDate(cell.text);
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
  }
  return {};
}

}  // namespace yas::classlist
