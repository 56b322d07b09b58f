#include "age/spans.h"

#include <algorithm>
#include <cmath>

namespace yas {

using namespace std::chrono;

double DaySpan(DateValue a, DateValue b) { return a < b ? b - a : a - b; }

std::int32_t WholeDaysBetween(DateValue a, DateValue b) {
  return static_cast<std::int32_t>(std::trunc(DaySpan(a, b)));
}

std::int32_t WholeMonthsBetween(DateValue a, DateValue b) {
  return static_cast<std::int32_t>(std::trunc(DaySpan(a, b) / kDaysPerMonth));
}

std::int32_t WholeYearsBetween(DateValue a, DateValue b) {
  return static_cast<std::int32_t>(std::trunc(DaySpan(a, b) / kDaysPerYear));
}

DateValue AddMonths(DateValue date, std::int32_t n) {
  const GregorianDate g = DecodeGregorian(date);
  int y = g.year + n / 12;   // C++ division truncates toward zero,
  int m = g.month + n % 12;  // and the remainder takes the sign of n
  if (m < 1 || m > 12) {
    y += n >= 0 ? 1 : -1;
    m += n >= 0 ? -12 : 12;
  }
  const year_month_day_last monthEnd{year{y} / month{static_cast<unsigned>(m)} / last};
  const unsigned d = std::min<unsigned>(g.day, static_cast<unsigned>(monthEnd.day()));
  const DateValue whole = FromYmd(year{y} / month{static_cast<unsigned>(m)} / day{d});

  // The time of day is the distance from the whole day, on whichever side of
  // day 0 the date lies.
  const double timeOfDay = std::abs(date - std::trunc(date));
  return whole >= 0 ? whole + timeOfDay : whole - timeOfDay;
}

DateValue AddYears(DateValue date, std::int32_t n) { return AddMonths(date, 12 * n); }

}  // namespace yas
