// SPDX-License-Identifier: GPL-3.0-or-later
#include "dates/date_value.h"

namespace yas {

// Splits a day count into calendar fields by way of ToSysDays, so -1.25 gives 29 December 1899,
// not the 28th.
GregorianDate DecodeGregorian(DateValue value) {
  const std::chrono::year_month_day ymd{ToSysDays(value)};
  return {static_cast<std::uint16_t>(static_cast<int>(ymd.year())),
          static_cast<std::uint16_t>(static_cast<unsigned>(ymd.month())),
          static_cast<std::uint16_t>(static_cast<unsigned>(ymd.day()))};
}

}  // namespace yas
