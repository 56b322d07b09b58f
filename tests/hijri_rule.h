// SPDX-License-Identifier: GPL-3.0-or-later
// The Hijri rule in its literal form, for tests only: real arithmetic from the Gregorian
// year, month and day, every integer part taken by IntPart with its 1e-7 tolerance. The
// program's ToHijri takes the same steps in integers from the day count; the tests hold
// the two equal on every day of the range.
#pragma once

#include <chrono>
#include <cstdint>
#include <limits>

#include "calendars/hijri.h"
#include "dates/date_value.h"

namespace yas::hijri_rule {

// The integer part of x, taken with a tolerance of 1e-7 so that a quotient that
// comes out a hair below a whole number still counts as that number: the ceiling of
// x - 1e-7 for x below -1e-7, else the floor of x + 1e-7. x must lie well within
// the 32-bit range.
constexpr std::int32_t IntPart(double x) noexcept {
  constexpr double kTolerance = 0.0000001;
  // Conversion to an integer truncates toward zero: the ceiling of a negative
  // value and the floor of one that is not. x + 1e-7 is not negative for
  // x >= -1e-7, since the sum is rounded from an exact value that is not.
  return static_cast<std::int32_t>(x < -kTolerance ? x - kTolerance : x + kTolerance);
}

// The conversion of a Gregorian year, month and day, step by step as the rule states
// it: real arithmetic, products and sums from left to right as written, and every
// IntPart(n / q) given to quotient(n, q). The numerators and denominators are whole
// numbers held exactly as doubles, so a test can pass a quotient that also checks each
// one against exact integer division.
template <typename Quotient>
constexpr HijriDate FromGregorian(double Y, double M, double D, Quotient quotient) {
  // Y comes from 16 bits, so no argument of IntPart approaches the 32-bit limit.
  static_assert((0.0 + 65535 + 4800) * 1461 / 4 < std::numeric_limits<std::int32_t>::max());

  const double a = quotient(M - 14, 12);  // -1 in January and February, else 0
  // The Julian Day Number of the Gregorian date: [2305814, 5373484] over 1601-9999.
  const double JD = quotient((a + Y + 4800) * 1461, 4) + quotient((M - 2 - 12 * a) * 367, 12) -
                    quotient(quotient(a + Y + 4900, 100) * 3, 4) + D - 32075;
  // Days since the epoch, from 1, counted from one 30-year cycle (10631 days) before it.
  double L = JD - 1948440 + 10632;
  const double N = quotient(L - 1, 10631);  // whole cycles before the day: [34, 323]
  L = L - 10631 * N + 354;                  // 354 + the day of the cycle: [355, 10985]
  // The year of the cycle, [1, 30]: by a mean year of 17719 / 50 days in the first
  // half of the cycle and of 15238 / 43 days in the second; each factor on the left
  // of a product is 0 or 1 and picks the half.
  const double J = quotient(10985 - L, 5316) * quotient(50 * L, 17719) +
                   quotient(L, 5670) * quotient(43 * L, 15238);
  // 29 + the day of the year: [30, 384].
  L = L - quotient(30 - J, 15) * quotient(17719 * J, 50) -
      quotient(J, 16) * quotient(15238 * J, 43) + 29;
  // Months by a mean month of 709 / 24 days, which gives 30 and 29 in turn.
  const double m = quotient(24 * L, 709);      // [1, 12]
  const double d = L - quotient(709 * m, 24);  // [1, 30]
  const double y = 30 * N + J - 30;            // [1009, 9666]
  return {static_cast<std::uint16_t>(d), static_cast<std::uint16_t>(m),
          static_cast<std::uint16_t>(y)};
}

// The rule itself, from a day's Gregorian year, month and day as DecodeGregorian gives
// them (16 bits each).
inline HijriDate ToHijriByRule(std::chrono::sys_days day) {
  const GregorianDate g = DecodeGregorian(FromSysDays(day));
  return FromGregorian(g.year, g.month, g.day,
                       [](double n, double q) { return static_cast<double>(IntPart(n / q)); });
}

}  // namespace yas::hijri_rule
