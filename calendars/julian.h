// SPDX-License-Identifier: GPL-3.0-or-later
// The proleptic Julian calendar on the std::chrono day count.
//
// Rule: every year divisible by 4 is a leap year (29 February); there is no
// century exception, so the Julian calendar falls one day further behind the
// Gregorian on the leap day of each century year that is not divisible by 400.
// It is 10 days behind in 1601-1699, 11 in the 1700s, 12 in the 1800s, and 13 from
// Julian 1 March 1900 (Gregorian 14 March) to Julian 28 February 2100 (Gregorian
// 13 March).
//
// Epoch: the count is std::chrono::sys_days, day 0 being 1 January 1970 Gregorian
// = 19 December 1969 Julian. The Julian Day Number is that count + 2440588.
// Years are astronomical (year 0 is 1 BC). Valid for every day count whose
// arithmetic below fits in 64 bits, far beyond the program's 1601-9999.
#pragma once

#include <chrono>
#include <cstdint>

namespace yas {

struct JulianDate {
  std::int64_t year;
  unsigned month;  // 1-12
  unsigned day;    // 1-31
  friend bool operator==(const JulianDate&, const JulianDate&) = default;
};

namespace julian_detail {
// Days from Julian 1 March of year 0 to 1 January 1970 Gregorian. The count runs in
// years that begin on 1 March, so that the leap day ends the year, and in 4-year
// cycles of 1461 days.
inline constexpr std::int64_t kMarch1Year0 = 719470;
inline constexpr std::int64_t kDaysPer4Years = 4 * 365 + 1;
static_assert(kDaysPer4Years == 1461);
}  // namespace julian_detail

constexpr JulianDate ToJulian(std::chrono::sys_days day) noexcept {
  using namespace julian_detail;
  const std::int64_t z = day.time_since_epoch().count() + kMarch1Year0;
  const std::int64_t cycle = (z >= 0 ? z : z - (kDaysPer4Years - 1)) / kDaysPer4Years;
  const std::int64_t doc = z - cycle * kDaysPer4Years;           // [0, 1460]
  const std::int64_t yoc = (doc - doc / (kDaysPer4Years - 1)) / 365;  // [0, 3]
  const std::int64_t doy = doc - 365 * yoc;                      // [0, 365]
  const std::int64_t mp = (5 * doy + 2) / 153;                   // [0, 11], March = 0
  const auto d = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);  // [1, 31]
  const auto m = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);     // [1, 12]
  return {yoc + cycle * 4 + (m <= 2 ? 1 : 0), m, d};
}

constexpr std::chrono::sys_days FromJulian(JulianDate date) noexcept {
  using namespace julian_detail;
  const std::int64_t y = date.year - (date.month <= 2 ? 1 : 0);  // the year that began in March
  const std::int64_t cycle = (y >= 0 ? y : y - 3) / 4;
  const std::int64_t yoc = y - cycle * 4;  // [0, 3]
  const std::int64_t mp = date.month > 2 ? date.month - 3 : date.month + 9;  // [0, 11]
  const std::int64_t doy = (153 * mp + 2) / 5 + date.day - 1;              // [0, 365]
  const std::int64_t doc = yoc * 365 + doy;                                // [0, 1460]
  return std::chrono::sys_days{std::chrono::days{cycle * kDaysPer4Years + doc - kMarch1Year0}};
}

static_assert(ToJulian(std::chrono::sys_days{}) == JulianDate{1969, 12, 19},
              "1 January 1970 Gregorian is 19 December 1969 Julian");
static_assert(FromJulian({1582, 10, 5}) ==
                  std::chrono::sys_days{std::chrono::year{1582} / 10 / 15},
              "Julian 5 October 1582 is Gregorian 15 October 1582, 10 days apart");

}  // namespace yas
