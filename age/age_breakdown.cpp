#include "age/age_breakdown.h"

#include <chrono>
#include <optional>

#include "age/spans.h"

namespace yas {

using namespace std::chrono;

namespace {

constexpr DateValue kFirstValue = FromYmd(kFirstDate);  // -109205
constexpr DateValue kLastValue = FromYmd(kLastDate);    // 2958465

// The day number of a whole day of the range; none for a time of day, a value outside
// the range, or NaN.
std::optional<std::int32_t> WholeDayOfRange(DateValue value) {
  if (!(value >= kFirstValue && value <= kLastValue)) return std::nullopt;
  const auto whole = static_cast<std::int32_t>(value);
  if (static_cast<DateValue>(whole) != value) return std::nullopt;
  return whole;
}

}  // namespace

namespace age_detail {

AgeBreakdown BreakdownByRealSpans(DateValue birth, DateValue reference) {
  const std::int32_t totalMonths = WholeMonthsBetween(reference, birth);
  const std::int32_t years = WholeYearsBetween(reference, birth);
  DateValue r = AddYears(reference, -years);
  const std::int32_t months = WholeMonthsBetween(r, birth);
  r = AddMonths(r, -months);
  const std::int32_t days = WholeDaysBetween(r, birth);
  return {static_cast<std::uint16_t>(totalMonths), static_cast<std::uint16_t>(years),
          static_cast<std::uint16_t>(months), static_cast<std::uint16_t>(days)};
}

// The same steps on day numbers: the reference is split into year, month and day
// once, and each step back works on the calendar date the last one gave.
AgeBreakdown BreakdownByWholeDays(std::int32_t birth, std::int32_t reference) {
  const auto span = [](std::int32_t a, std::int32_t b) { return a < b ? b - a : a - b; };
  const std::int32_t totalSpan = span(reference, birth);  // [0, 3068670]
  const std::int32_t totalMonths = WholeMonthsIn(totalSpan);  // [0, 100785]
  const std::int32_t years = WholeYearsIn(totalSpan);         // [0, 8398]

  const year_month_day r1 = StepMonths(year_month_day{kDateValueEpoch + days{reference}},
                                       -12 * years);
  const auto dayNumber = [](year_month_day ymd) {
    return static_cast<std::int32_t>((sys_days{ymd} - kDateValueEpoch).count());
  };
  // [0, 14]: 8398 calendar years are 63 days shorter than as many mean years of 365.25,
  // so the span left after stepping back can exceed a year.
  const std::int32_t months = WholeMonthsIn(span(dayNumber(r1), birth));
  const year_month_day r2 = StepMonths(r1, -months);
  const std::int32_t daysLeft = span(dayNumber(r2), birth);
  return {static_cast<std::uint16_t>(totalMonths), static_cast<std::uint16_t>(years),
          static_cast<std::uint16_t>(months), static_cast<std::uint16_t>(daysLeft)};
}

}  // namespace age_detail

AgeBreakdown ComputeAgeBreakdown(DateValue birth, DateValue reference) {
  const std::optional<std::int32_t> b = WholeDayOfRange(birth);
  const std::optional<std::int32_t> r = WholeDayOfRange(reference);
  if (b && r) return age_detail::BreakdownByWholeDays(*b, *r);
  return age_detail::BreakdownByRealSpans(birth, reference);
}

}  // namespace yas
