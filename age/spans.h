// Spans between two dates and calendar month arithmetic. Each span takes its two
// dates in either order: only the distance counts.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "dates/date_value.h"

namespace yas {

// The mean Julian year, and a twelfth of it. Both are exact in binary floating point,
// so a whole number of them divides without rounding.
inline constexpr double kDaysPerYear = 365.25;
inline constexpr double kDaysPerMonth = kDaysPerYear / 12;  // 30.4375
static_assert(kDaysPerMonth == 30.4375);

double DaySpan(DateValue a, DateValue b);
std::int32_t WholeDaysBetween(DateValue a, DateValue b);
std::int32_t WholeMonthsBetween(DateValue a, DateValue b);  // in 30.4375-day units
std::int32_t WholeYearsBetween(DateValue a, DateValue b);   // in 365.25-day units

// The same quotients of a span of whole days (not negative), in integers: 365.25 is
// 1461 / 4 and 30.4375 is 487 / 16. For every whole span of the program's range they
// equal the real quotients truncated (tested).
inline constexpr std::int32_t kLongestSpan =
    (std::chrono::sys_days{kLastDate} - std::chrono::sys_days{kFirstDate}).count();  // 3068670
static_assert(kLongestSpan <= INT32_MAX / 16, "16 x a span of the range fits in 32 bits");

constexpr std::int32_t WholeMonthsIn(std::int32_t span) noexcept { return 16 * span / 487; }
constexpr std::int32_t WholeYearsIn(std::int32_t span) noexcept { return 4 * span / 1461; }

// The calendar date n months from year y, month m (1-12), day d, by the program's
// month step: the year moves by n / 12 and the month by n % 12 (both truncating, so
// the remainder takes the sign of n), wrapping once into the next or last year; a day
// past the end of a shorter month becomes its last day.
constexpr std::chrono::year_month_day StepMonths(int y, int m, unsigned d,
                                                 std::int32_t n) noexcept {
  y += n / 12;
  m += n % 12;
  if (m < 1 || m > 12) {
    y += n >= 0 ? 1 : -1;
    m += n >= 0 ? -12 : 12;
  }
  using namespace std::chrono;
  const year_month ym{year{y}, month{static_cast<unsigned>(m)}};
  const auto monthEnd = static_cast<unsigned>(year_month_day_last{ym / last}.day());
  return ym / day{std::min(d, monthEnd)};
}

constexpr std::chrono::year_month_day StepMonths(std::chrono::year_month_day date,
                                                 std::int32_t n) noexcept {
  return StepMonths(static_cast<int>(date.year()), static_cast<int>(unsigned{date.month()}),
                    unsigned{date.day()}, n);
}

// Steps n calendar months (StepMonths), keeping the time of day.
DateValue AddMonths(DateValue date, std::int32_t n);
DateValue AddYears(DateValue date, std::int32_t n);

}  // namespace yas
