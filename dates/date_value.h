// SPDX-License-Identifier: GPL-3.0-or-later
// DateValue: the program's date currency, and its one bridge to std::chrono.
#pragma once

#include <chrono>
#include <cstdint>

namespace yas {

// Days since 30 December 1899 (day 0); the fraction is the time of day.
// Negative values count back from that day, with the fraction still meaning
// the time of day: -1.25 is 29 December 1899, 06:00.
using DateValue = double;

inline constexpr std::chrono::sys_days kDateValueEpoch =
    std::chrono::sys_days{std::chrono::year{1899} / std::chrono::December / 30};

// The range of dates the program handles anywhere (the picker's range).
inline constexpr std::chrono::year_month_day kFirstDate{
    std::chrono::year{1601}, std::chrono::January, std::chrono::day{1}};
inline constexpr std::chrono::year_month_day kLastDate{
    std::chrono::year{9999}, std::chrono::December, std::chrono::day{31}};

struct GregorianDate {
  std::uint16_t year;
  std::uint16_t month;  // 1-12
  std::uint16_t day;    // 1-31
  friend bool operator==(const GregorianDate&, const GregorianDate&) = default;
};

// The whole-day part of a value (truncation toward zero); the time of day is dropped.
// The value must lie within the 64-bit range.
constexpr std::chrono::sys_days ToSysDays(DateValue value) {
  // The conversion to an integer truncates toward zero.
  return kDateValueEpoch + std::chrono::days{static_cast<std::int64_t>(value)};
}

// A whole day as a DateValue.
constexpr DateValue FromSysDays(std::chrono::sys_days day) {
  return static_cast<DateValue>((day - kDateValueEpoch).count());
}

constexpr DateValue FromYmd(std::chrono::year_month_day ymd) {
  return FromSysDays(std::chrono::sys_days{ymd});
}

// Year, month and day of the proleptic Gregorian calendar; the time of day is ignored.
GregorianDate DecodeGregorian(DateValue value);

}  // namespace yas
