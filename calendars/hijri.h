// SPDX-License-Identifier: GPL-3.0-or-later
// The Hijri (Islamic lunar) date of a day by a fixed arithmetic rule, the two
// religious holidays, and the display that announces a birth date in it.
//
// Variant: the tabular (arithmetic) Islamic calendar with the civil epoch, as ICU's
// "islamic-civil". It is a table, not the calendar in religious use: there a month
// begins with the sighting of the new crescent (or by an official computation such
// as Umm al-Qura), which may fall a day or two either side of this one; so may the
// holidays announced here.
//
// Epoch: 1 Muharrem 1 = Friday 16 July 622 Julian = 19 July 622 Gregorian, Julian Day
// Number 1948440. (The "astronomical" epoch of other tables is one day earlier,
// Thursday 15 July 622.)
//
// Months: the odd months have 30 days and the even months 29, except Zi"l-Hicce (12),
// which has 30 in leap years. A year has 354 days, or 355 in a leap year; a 30-year
// cycle has 10631 days and 11 leap years: years 2, 5, 7, 10, 13, 16, 18, 21, 24, 26
// and 29 of the cycle (the years y with y mod 30 among them).
//
// Range: every day from 1 January 1601 to 31 December 9999 Gregorian, the dates the
// program handles (Hijri 1009 to 9666). Over it the month is 1-12 and the day 1-30.
// Known limits: the rule was first written in real arithmetic from the Gregorian year,
// month and day, taking every integer part with a tolerance of 1e-7; ToHijri takes the
// same steps in exact integers from the day count, and the tests hold it to that
// literal form on every day of the range. Before the epoch the year is zero or negative
// and wraps in its 16 bits. There is no conversion back: the program never needs one.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "calendars/display.h"
#include "dates/date_value.h"

namespace yas {

struct HijriDate {
  std::uint16_t day;    // 1-30
  std::uint16_t month;  // 1-12
  std::uint16_t year;
  friend bool operator==(const HijriDate&, const HijriDate&) = default;
};

namespace hijri_detail {

// Julian Day Numbers of 1 January 1970 (day 0 of std::chrono::sys_days) and of the
// calendar's epoch.
inline constexpr std::int64_t kJdnOfSysDays0 = 2440588;
inline constexpr std::int64_t kJdnOfEpoch = 1948440;
inline constexpr std::uint32_t kDaysPer30Years = 10631;

}  // namespace hijri_detail

// The Hijri date of a day, by the rule's ten steps in exact integer arithmetic. Steps 1
// and 2 of the rule build the Julian Day Number from the Gregorian year, month and day;
// that number is the day count + 2440588, so the day need not be split at all. Every
// later integer part of the rule is the truncated quotient of two whole numbers, which
// truncating integer division gives exactly.
// The ranges below are those over 1601-9999; L stays positive, and the steps hold,
// from one 30-year cycle before the epoch (Julian Day 1937809, in 593) for as long as
// L fits 32 bits.
constexpr HijriDate ToHijri(std::chrono::sys_days day) noexcept {
  using namespace hijri_detail;
  constexpr std::chrono::sys_days kEpochDay{std::chrono::year{622} / 7 / 19};
  static_assert(kEpochDay.time_since_epoch().count() + kJdnOfSysDays0 == kJdnOfEpoch,
                "the epoch, Julian Day 1948440, is 19 July 622 Gregorian");
  // Step 3, L: the day of the epoch is 10632, so 1 is the first day of the cycle
  // before it. [368006, 3435676] over 1601-9999. Every value from here on is positive,
  // so unsigned division truncates as the rule's does.
  const auto l0 = static_cast<std::uint32_t>(
      day.time_since_epoch().count() + (kJdnOfSysDays0 - kJdnOfEpoch + kDaysPer30Years + 1));
  const std::uint32_t n = (l0 - 1) / kDaysPer30Years;  // step 4, whole cycles: [34, 323]
  const std::uint32_t l1 = l0 - kDaysPer30Years * n + 354;  // step 5: [355, 10985]
  // Step 6, the year of the cycle: [1, 30]. Over [355, 10985] (10985 - L) / 5316 is 1
  // up to 5669 and 0 from 5670, and L / 5670 the other way round, so exactly one of
  // the two products counts.
  static_assert((10985 - 355) / 5316 == 1 && (10985 - 5669) / 5316 == 1 &&
                    (10985 - 5670) / 5316 == 0 && 5669 / 5670 == 0 && 5670 / 5670 == 1 &&
                    10985 / 5670 == 1,
                "step 6 picks the first half of the cycle below L = 5670, the second from it");
  const std::uint32_t j = l1 < 5670 ? 50 * l1 / 17719 : 43 * l1 / 15238;
  // Step 7, 29 + the day of the year: [30, 384]. Over [1, 30] (30 - J) / 15 is 1 up to
  // 15 and 0 from 16, and J / 16 the other way round.
  static_assert((30 - 1) / 15 == 1 && (30 - 15) / 15 == 1 && (30 - 16) / 15 == 0 &&
                    (30 - 30) / 15 == 0 && 15 / 16 == 0 && 16 / 16 == 1 && 30 / 16 == 1,
                "step 7 takes the first half's mean year up to J = 15, the second's from 16");
  const std::uint32_t l2 = l1 - (j <= 15 ? 17719 * j / 50 : 15238 * j / 43) + 29;
  const std::uint32_t m = 24 * l2 / 709;      // step 8: [1, 12]
  const std::uint32_t d = l2 - 709 * m / 24;  // step 9: [1, 30]
  const std::uint32_t y = 30 * n + j - 30;    // step 10: [1009, 9666]
  return {static_cast<std::uint16_t>(d), static_cast<std::uint16_t>(m),
          static_cast<std::uint16_t>(y)};
}

static_assert(ToHijri(std::chrono::sys_days{kFirstDate}) == HijriDate{25, 6, 1009} &&
                  ToHijri(std::chrono::sys_days{kLastDate}) == HijriDate{2, 4, 9666},
              "the range runs from 25 Cemaziye'l-Ahir 1009 to 2 Rebiü'l-Ahir 9666");

// Only the whole-day part of the value counts.
inline HijriDate ToHijri(DateValue date) { return ToHijri(ToSysDays(date)); }

// The Turkish name of month 1-12 (UTF-8), or the empty text for any other number.
std::string_view HijriMonthName(unsigned month) noexcept;

namespace messages {
inline constexpr std::string_view kRamazanBayrami = "Ramazan Bayramı Tatili !!!";
inline constexpr std::string_view kKurbanBayrami = "Kurban Bayramı Tatili !!!";
inline constexpr std::string_view kHicriCaption = "Hicri Doğum Tarihiniz  : ";
}  // namespace messages

// The notice for a day of one of the holidays: Sevval 1-3 (Ramazan Bayramı) and
// Zi"l-Hicce 10-14 (Kurban Bayramı); none on any other day.
std::optional<std::string_view> HijriHolidayNotice(HijriDate date) noexcept;

// Announces the Hijri date of a (birth) date: the holiday notice when there is one,
// then "day name year" in a message, then the same after "Hicri Doğum Tarihiniz  : "
// as the label's caption.
void ShowHicriDate(CaptionLabel& label, MessageSink& messages, DateValue date);

}  // namespace yas
