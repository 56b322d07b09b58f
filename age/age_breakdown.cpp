// SPDX-License-Identifier: GPL-3.0-or-later
#include "age/age_breakdown.h"

#include "age/spans.h"

namespace yas {

using namespace std::chrono;

AgeBreakdown ComputeAgeBreakdown(sys_days birth, sys_days reference) noexcept {
  // Days between `day` and the birth date, in either order.
  const auto spanTo = [birth](sys_days day) {
    return static_cast<std::int32_t>((day < birth ? birth - day : day - birth).count());
  };
  const std::int32_t totalSpan = spanTo(reference);           // [0, 3067670]
  const std::int32_t totalMonths = WholeMonthsIn(totalSpan);  // [0, 100785]
  const std::int32_t years = WholeYearsIn(totalSpan);         // [0, 8398]

  const year_month_day r1 = StepMonths(year_month_day{reference}, -12 * years);
  // [0, 14]: 8398 calendar years are 63 days shorter than as many mean years of 365.25,
  // so the span left after stepping back can exceed a year.
  const std::int32_t months = WholeMonthsIn(spanTo(sys_days{r1}));
  const year_month_day r2 = StepMonths(r1, -months);
  const std::int32_t daysLeft = spanTo(sys_days{r2});
  return {static_cast<std::uint16_t>(totalMonths), static_cast<std::uint16_t>(years),
          static_cast<std::uint16_t>(months), static_cast<std::uint16_t>(daysLeft)};
}

}  // namespace yas
