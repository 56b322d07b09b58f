// Spans between two dates and calendar month arithmetic. Each span takes its two
// dates in either order: only the distance counts.
#pragma once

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

// Steps n calendar months, clamping the day to the end of a shorter month; the
// time of day is kept.
DateValue AddMonths(DateValue date, std::int32_t n);
DateValue AddYears(DateValue date, std::int32_t n);

}  // namespace yas
