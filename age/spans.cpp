#include "age/spans.h"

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
  const DateValue whole = FromYmd(StepMonths(year_month_day{ToSysDays(date)}, n));

  // The time of day is the distance from the whole day, on whichever side of
  // day 0 the date lies.
  const double timeOfDay = std::abs(date - std::trunc(date));
  return whole >= 0 ? whole + timeOfDay : whole - timeOfDay;
}

DateValue AddYears(DateValue date, std::int32_t n) { return AddMonths(date, 12 * n); }

}  // namespace yas
