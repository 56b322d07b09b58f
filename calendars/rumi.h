// SPDX-License-Identifier: GPL-3.0-or-later
// The Rumi date of a day, and the display that announces a birth date in it.
//
// The Rumi calendar is the Ottoman fiscal calendar: the months and days of the Julian
// calendar (calendars/julian.h), with years that begin on 1 March and are counted
// 584 behind the Julian year. 1 March 1256 Rumi was 1 March 1840 Julian.
//   Rumi year = Julian year - 584 from March to December, - 585 in January and February.
//
// The conversion goes through the true Julian calendar for every day. (Taking the
// Julian date as the Gregorian date 13 days earlier, as a shortcut, is right only from
// Julian 1 March 1900 to Julian 28 February 2100, Gregorian 14 March 1900 to
// 13 March 2100.)
//
// Range: every day from 1 January 1601 to 31 December 9999 Gregorian, the dates the
// program handles (Rumi 1016 to 9415). Known limits: the state's Rumi calendar kept
// Julian months and days only until 1917, when it took the Gregorian ones while
// keeping its year numbers; this conversion keeps the Julian ones for every date, and
// is proleptic before 1840. Years before 585 Julian would wrap in the 16-bit year.
#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>

#include "calendars/display.h"
#include "calendars/julian.h"
#include "dates/date_value.h"

namespace yas {

struct RumiDate {
  std::uint16_t day;    // 1-31, the Julian day
  std::uint16_t month;  // 1-12, the Julian month
  std::uint16_t year;
  friend bool operator==(const RumiDate&, const RumiDate&) = default;
};

constexpr RumiDate ToRumi(std::chrono::sys_days day) noexcept {
  const JulianDate julian = ToJulian(day);
  const std::int64_t year = julian.year - (julian.month <= 2 ? 585 : 584);
  return {static_cast<std::uint16_t>(julian.day), static_cast<std::uint16_t>(julian.month),
          static_cast<std::uint16_t>(year)};
}

// Only the whole-day part of the value counts.
inline RumiDate ToRumi(DateValue date) { return ToRumi(ToSysDays(date)); }

// The Turkish name of Julian month 1-12 (UTF-8), or the empty text for any other number.
std::string_view RumiMonthName(unsigned julianMonth) noexcept;

namespace messages {
inline constexpr std::string_view kRumiCaption = "Rumi Doğum Tarihiniz  : ";
}  // namespace messages

// Announces the Rumi date of a (birth) date: "day name year" in a message, then the
// same after "Rumi Doğum Tarihiniz  : " as the label's caption.
void ShowRumiDate(CaptionLabel& label, MessageSink& messages, DateValue date);

}  // namespace yas
