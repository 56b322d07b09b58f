// SPDX-License-Identifier: GPL-3.0-or-later
// The age breakdown worked out another way, for tests only. Its calendar is built by
// walking every day from 1 January 1500 to 31 December 9999 with the Gregorian month
// lengths, so a calendar month is stepped by looking the month up, never by year and
// month arithmetic; its spans are real numbers divided by 365.25 and 30.4375 and
// truncated, as the breakdown is defined. It shares nothing with the program's code
// but the DateValue day count, whose first day it takes from a fixed point.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "age/age_breakdown.h"
#include "dates/date_value.h"

namespace yas {

class AgeOracle {
 public:
  // 1 January 1500 is 101 years of 365 days and 25 leap days (1504 to 1600, but not
  // 1500) before 1 January 1601, day -109205. A birth after the reference steps back
  // from the reference, so the calendar starts well before the range.
  static constexpr std::int32_t kFirstDay = -109205 - (101 * 365 + 25);
  static constexpr int kFirstYear = 1500;
  static constexpr int kLastYear = 9999;

  AgeOracle() {
    int y = kFirstYear, m = 1, d = 1;
    for (std::int32_t day = kFirstDay;; ++day) {
      if (d == 1) {
        monthFirstDay_.push_back(day);
        monthLength_.push_back(static_cast<std::uint8_t>(DaysInMonth(y, m)));
      }
      monthOfDay_.push_back(static_cast<std::int32_t>(monthFirstDay_.size() - 1));
      dayOfMonth_.push_back(static_cast<std::uint8_t>(d));
      if (y == kLastYear && m == 12 && d == 31) break;
      if (++d > DaysInMonth(y, m)) {
        d = 1;
        if (++m > 12) {
          m = 1;
          ++y;
        }
      }
    }
  }

  // The day count of a date of 1500-9999.
  std::int32_t Day(int y, int m, int d) const {
    return monthFirstDay_[static_cast<std::size_t>((y - kFirstYear) * 12 + m - 1)] + d - 1;
  }
  std::int32_t LastDay() const { return kFirstDay + static_cast<std::int32_t>(monthOfDay_.size()) - 1; }

  // The same day of the month n months on, or that month's last day.
  std::int32_t StepMonths(std::int32_t day, int n) const {
    const auto i = static_cast<std::size_t>(day - kFirstDay);
    const auto target = static_cast<std::size_t>(monthOfDay_.at(i) + n);
    return monthFirstDay_.at(target) + std::min<int>(dayOfMonth_[i], monthLength_[target]) - 1;
  }

  AgeBreakdown Breakdown(std::int32_t birth, std::int32_t reference) const {
    const auto whole = [](double days, double unit) {
      return static_cast<std::int32_t>(std::trunc(days / unit));
    };
    const auto span = [birth](std::int32_t day) { return std::fabs(static_cast<double>(day) - birth); };
    const std::int32_t totalMonths = whole(span(reference), 30.4375);
    const std::int32_t years = whole(span(reference), 365.25);
    std::int32_t r = StepMonths(reference, -12 * years);
    const std::int32_t months = whole(span(r), 30.4375);
    r = StepMonths(r, -months);
    const std::int32_t days = whole(span(r), 1);
    return {static_cast<std::uint16_t>(totalMonths), static_cast<std::uint16_t>(years),
            static_cast<std::uint16_t>(months), static_cast<std::uint16_t>(days)};
  }

 private:
  static int DaysInMonth(int y, int m) {
    if (m == 2) return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0 ? 29 : 28;
    return m == 4 || m == 6 || m == 9 || m == 11 ? 30 : 31;
  }

  std::vector<std::int32_t> monthFirstDay_;  // by month from January 1600
  std::vector<std::uint8_t> monthLength_;
  std::vector<std::int32_t> monthOfDay_;  // by day from kFirstDay
  std::vector<std::uint8_t> dayOfMonth_;
};

}  // namespace yas
