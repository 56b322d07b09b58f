// SPDX-License-Identifier: GPL-3.0-or-later
// Spans of whole days in the age breakdown's units, and calendar month steps.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "dates/date_value.h"

namespace yas {

// The breakdown's units are the mean Julian year of 365.25 days and a twelfth of it,
// 30.4375 days: 1461 / 4 and 487 / 16. The whole units in a span of whole days (not
// negative) are therefore truncating integer quotients, with no rounding to go wrong.
inline constexpr std::int32_t kLongestSpan =
    (std::chrono::sys_days{kLastDate} - std::chrono::sys_days{kFirstDate}).count();  // 3067670
static_assert(kLongestSpan <= INT32_MAX / 16, "16 x a span of the range fits in 32 bits");

constexpr std::int32_t WholeMonthsIn(std::int32_t span) noexcept { return 16 * span / 487; }
constexpr std::int32_t WholeYearsIn(std::int32_t span) noexcept { return 4 * span / 1461; }

static_assert(WholeYearsIn(1461) == 4 && WholeYearsIn(1460) == 3 && WholeMonthsIn(487) == 16 &&
                  WholeMonthsIn(486) == 15,
              "a whole number of units needs the whole span");

// The day n calendar months on from `date` (back for a negative n): the same day of the
// month, or the month's last day where the month is shorter (31 March - 1 month is
// 29 February in a leap year).
constexpr std::chrono::year_month_day StepMonths(std::chrono::year_month_day date,
                                                 std::int32_t n) noexcept {
  using namespace std::chrono;
  const year_month target = date.year() / date.month() + months{n};
  return target / std::min(date.day(), (target / last).day());
}

static_assert(StepMonths(std::chrono::year{2024} / 3 / 31, -1) ==
                  std::chrono::year{2024} / 2 / 29,
              "a step to a shorter month ends on its last day");
static_assert(StepMonths(std::chrono::year{2024} / 5 / 10, -17) ==
                  std::chrono::year{2022} / 12 / 10,
              "a step crosses years in whole months");

}  // namespace yas
