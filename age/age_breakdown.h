// The time lived between a birth date and a reference date, as whole years,
// months and days.
#pragma once

#include <cstdint>

#include "dates/date_value.h"

namespace yas {

// Each field keeps the low 16 bits of the whole number the spans give.
struct AgeBreakdown {
  std::uint16_t totalMonths;  // in 30.4375-day units
  std::uint16_t years;        // in 365.25-day units
  std::uint16_t months;
  std::uint16_t days;
  friend bool operator==(const AgeBreakdown&, const AgeBreakdown&) = default;
};

// Counts whole years back from the reference date, then months (as 30.4375-day
// units, stepped back as calendar months), then the days left. Because the two kinds
// of month differ, the last step may land either side of the birth date; the day
// count is the distance either way.
AgeBreakdown ComputeAgeBreakdown(DateValue birth, DateValue reference);

namespace age_detail {

// The two ways ComputeAgeBreakdown takes. By real spans between DateValues, for any
// values, times of day included; and in integers for whole days of the program's
// range (DateValue day numbers), which is how every date of the program arrives. The
// two agree wherever both apply (tested).
AgeBreakdown BreakdownByRealSpans(DateValue birth, DateValue reference);
AgeBreakdown BreakdownByWholeDays(std::int32_t birth, std::int32_t reference);

}  // namespace age_detail

}  // namespace yas
