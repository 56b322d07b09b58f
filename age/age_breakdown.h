// SPDX-License-Identifier: GPL-3.0-or-later
// The time lived between a birth date and a reference date, as whole years,
// months and days.
#pragma once

#include <chrono>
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
// count is the distance either way. Both days lie in 1601-9999.
AgeBreakdown ComputeAgeBreakdown(std::chrono::sys_days birth,
                                 std::chrono::sys_days reference) noexcept;

// The same for two dates as the window holds them; only their whole days count, as
// every date the program handles is a whole day.
inline AgeBreakdown ComputeAgeBreakdown(DateValue birth, DateValue reference) noexcept {
  return ComputeAgeBreakdown(ToSysDays(birth), ToSysDays(reference));
}

}  // namespace yas
