// SPDX-License-Identifier: GPL-3.0-or-later
// The Hijri and Rumi conversions against ICU's calendars, every day of the program's range.
#include <gtest/gtest.h>

#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <chrono>
#include <memory>
#include <string>

#include "calendars/hijri.h"
#include "calendars/julian.h"
#include "calendars/rumi.h"
#include "tests/iso_date.h"

namespace yas {
namespace {

using namespace std::chrono;

constexpr sys_days kFirst{kFirstDate};
constexpr sys_days kLast{kLastDate};

// Noon UTC of a day, in ICU's milliseconds since 1970.
UDate Noon(sys_days day) {
  return static_cast<UDate>(day.time_since_epoch().count()) * U_MILLIS_PER_DAY +
         U_MILLIS_PER_DAY / 2;
}

// An ICU calendar of the given type (a locale keyword value) in UTC, set to noon of `day`.
std::unique_ptr<icu::Calendar> IcuCalendar(const char* type, sys_days day) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(
      icu::TimeZone::getGMT()->clone(), icu::Locale((std::string("@calendar=") + type).c_str()),
      status));
  if (U_FAILURE(status) || std::string(calendar->getType()) != type) return nullptr;
  calendar->setTime(Noon(day), status);
  if (U_FAILURE(status)) return nullptr;
  return calendar;
}

struct Fields {
  int year, month, day;  // month 1-12
  friend bool operator==(const Fields&, const Fields&) = default;
};

Fields Get(const icu::Calendar& calendar, UErrorCode& status) {
  // UCAL_EXTENDED_YEAR needs no era; UCAL_MONTH counts from 0.
  return {calendar.get(UCAL_EXTENDED_YEAR, status), calendar.get(UCAL_MONTH, status) + 1,
          calendar.get(UCAL_DATE, status)};
}

std::string Text(const Fields& f) {
  return std::to_string(f.day) + "/" + std::to_string(f.month) + "/" + std::to_string(f.year);
}

// ICU's islamic-civil is the same calendar: the tabular one whose epoch is Friday
// 16 July 622 Julian (Julian Day 1948440, the constant of the conversion's step 3),
// with the same 11 leap years in 30. islamic-tbla differs only in its epoch, a day
// earlier (Thursday 15 July 622), so it gives every day the date that ours gives the
// next day: it differs on every day (the next test shows it).
TEST(HijriAgainstIcu, EveryDayIsIslamicCivil) {
  const auto civil = IcuCalendar("islamic-civil", kFirst);
  ASSERT_TRUE(civil);
  UErrorCode status = U_ZERO_ERROR;
  int differences = 0;
  for (sys_days day = kFirst; day <= kLast; day += days{1}) {
    const HijriDate ours = ToHijri(day);
    const Fields icu = Get(*civil, status);
    if (icu != Fields{ours.year, ours.month, ours.day} && differences++ < 5) {
      ADD_FAILURE() << Iso(day) << ": " << ours.day << '/' << ours.month << '/' << ours.year
                    << ", ICU " << Text(icu);
    }
    civil->add(UCAL_DATE, 1, status);
  }
  EXPECT_EQ(differences, 0);
  EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
}

// Over one 30-year cycle, islamic-tbla's date of each day is ours of the day after.
TEST(HijriAgainstIcu, IslamicTblaIsOneDayAhead) {
  const sys_days from = sys_days{2000y / January / 1}, to = from + days{10631};
  const auto tbla = IcuCalendar("islamic-tbla", from);
  ASSERT_TRUE(tbla);
  UErrorCode status = U_ZERO_ERROR;
  int differences = 0, sameDay = 0;
  for (sys_days day = from; day < to; day += days{1}) {
    const Fields icu = Get(*tbla, status);
    const HijriDate after = ToHijri(day + days{1});
    const HijriDate same = ToHijri(day);
    if (icu != Fields{after.year, after.month, after.day} && differences++ < 5) {
      ADD_FAILURE() << Iso(day) << ": ICU islamic-tbla " << Text(icu);
    }
    if (icu == Fields{same.year, same.month, same.day}) ++sameDay;
    tbla->add(UCAL_DATE, 1, status);
  }
  EXPECT_EQ(differences, 0);
  EXPECT_EQ(sameDay, 0);
  EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
}

// ICU's Gregorian calendar with its change to the Gregorian rules moved past every date
// is the proleptic Julian calendar. The Rumi day and month are its day and month, and
// the Rumi year its year less 585 (January, February) or 584 (March to December).
TEST(RumiAgainstIcu, EveryDayIsTheJulianDate) {
  UErrorCode status = U_ZERO_ERROR;
  icu::GregorianCalendar julian(icu::TimeZone::getGMT()->clone(), status);
  julian.setGregorianChange(U_DATE_MAX, status);
  julian.setTime(Noon(kFirst), status);
  ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);

  int differences = 0;
  for (sys_days day = kFirst; day <= kLast; day += days{1}) {
    const Fields icu = Get(julian, status);
    const JulianDate j = ToJulian(day);
    const RumiDate rumi = ToRumi(day);
    const Fields expectedRumi{icu.year - (icu.month <= 2 ? 585 : 584), icu.month, icu.day};
    if ((icu != Fields{static_cast<int>(j.year), static_cast<int>(j.month),
                       static_cast<int>(j.day)} ||
         expectedRumi != Fields{rumi.year, rumi.month, rumi.day}) &&
        differences++ < 5) {
      ADD_FAILURE() << Iso(day) << ": Rumi " << rumi.day << '/' << rumi.month << '/' << rumi.year
                    << ", ICU Julian " << Text(icu);
    }
    julian.add(UCAL_DATE, 1, status);
  }
  EXPECT_EQ(differences, 0);
  EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
}

}  // namespace
}  // namespace yas
