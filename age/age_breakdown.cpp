#include "age/age_breakdown.h"

#include "age/spans.h"

namespace yas {

AgeBreakdown ComputeAgeBreakdown(DateValue birth, DateValue reference) {
  const std::int32_t totalMonths = WholeMonthsBetween(reference, birth);
  const std::int32_t years = WholeYearsBetween(reference, birth);
  DateValue r = AddYears(reference, -years);
  const std::int32_t months = WholeMonthsBetween(r, birth);
  r = AddMonths(r, -months);
  const std::int32_t days = WholeDaysBetween(r, birth);
  return {static_cast<std::uint16_t>(totalMonths), static_cast<std::uint16_t>(years),
          static_cast<std::uint16_t>(months), static_cast<std::uint16_t>(days)};
}

}  // namespace yas
