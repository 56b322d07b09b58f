#include "dates/date_value.h"

#include <cmath>

namespace yas {

std::chrono::sys_days ToSysDays(DateValue value) {
  const auto whole = static_cast<std::int64_t>(std::trunc(value));
  return kDateValueEpoch + std::chrono::days{whole};
}

GregorianDate DecodeGregorian(DateValue value) {
  const std::chrono::year_month_day ymd{ToSysDays(value)};
  return {static_cast<std::uint16_t>(static_cast<int>(ymd.year())),
          static_cast<std::uint16_t>(static_cast<unsigned>(ymd.month())),
          static_cast<std::uint16_t>(static_cast<unsigned>(ymd.day()))};
}

}  // namespace yas
