// SPDX-License-Identifier: GPL-3.0-or-later
// Date values, the Gregorian split, the short date format's order and the short-date parse.
#include <gtest/gtest.h>

#include "dates/date_services.h"
#include "dates/date_settings.h"
#include "dates/date_value.h"
#include "tests/iso_date.h"

namespace yas {
namespace {

using namespace std::chrono;

// Fixed points of the day count: its epoch, the days either side, and serial numbers
// that spreadsheets using the same count agree on (from March 1900 on).
TEST(DateValue, FixedPoints) {
  struct Row { year_month_day ymd; DateValue value; };
  // Both ends of January and February 1900 are pinned: 1 January is 2, and 31 + 28 days later 1
  // March is 61, so 1900 must count as a common year. Negative values are ordinary dates before
  // the epoch.
  const Row rows[] = {
      {1899y / December / 30, 0},     {1899y / December / 29, -1},
      {1900y / January / 1, 2},       {1900y / March / 1, 61},
      {2024y / March / 5, 45356},     {2000y / January / 1, 36526},
      {1601y / January / 1, -109205}, {9999y / December / 31, 2958465},
  };
  for (const Row& row : rows) {
    // Both directions are compared with the table instead of with each other; a shift made by one
    // and undone by the other would pass a mere round trip.
    EXPECT_EQ(FromYmd(row.ymd), row.value) << Iso(row.ymd);
    EXPECT_EQ(year_month_day{ToSysDays(row.value)}, row.ymd) << row.value;
  }
}

// The time of day never moves a date to another day, on either side of day 0.
TEST(DateValue, DecodeIgnoresTimeOfDay) {
  // Rounding to the nearest day would give 6 March here.
  EXPECT_EQ(DecodeGregorian(45356.99), (GregorianDate{2024, 3, 5}));
  EXPECT_EQ(DecodeGregorian(0.5), (GregorianDate{1899, 12, 30}));
  // Before the epoch the fraction still counts as time within day -1, so the value is cut toward
  // zero: -1.25 gives -1, 29 December. Rounding down would give -2, 28 December.
  EXPECT_EQ(DecodeGregorian(-1.25), (GregorianDate{1899, 12, 29}));
  EXPECT_EQ(DecodeGregorian(-109205), (GregorianDate{1601, 1, 1}));
}

// Where the fields come in a format, and what stands between the first two.
TEST(ShortDateOrder, ReadsFieldsAndSeparator) {
  using F = DateOrder::Field;
  struct Row { const char* format; std::array<F, 3> fields; const char* separator; };
  // Letter counts don't matter to the order, and a month name counts as the month field. In "dddd,
  // d. MMMM yyyy" the weekday is no day field, so the ", " after it is passed over and the
  // separator is ". ", between d and MMMM. Quotes around a literal are dropped from the separator.
  const Row rows[] = {
      {"d.MM.yyyy", {F::Day, F::Month, F::Year}, "."},
      {"M/d/yy", {F::Month, F::Day, F::Year}, "/"},
      {"yyyy-MM-dd", {F::Year, F::Month, F::Day}, "-"},
      {"d MMM yyyy", {F::Day, F::Month, F::Year}, " "},
      {"dddd, d. MMMM yyyy", {F::Day, F::Month, F::Year}, ". "},
      {"d'/'MM'/'yyyy", {F::Day, F::Month, F::Year}, "/"},
  };
  for (const Row& row : rows) {
    const auto order = ShortDateOrder(row.format);
    // Must be fatal, since the next lines dereference the order.
    ASSERT_TRUE(order) << row.format;
    EXPECT_EQ(order->fields, row.fields) << row.format;
    EXPECT_EQ(order->separator, row.separator) << row.format;
  }
  // Refused for a missing field, for fields with nothing between them (ddMMyyyy), for a weekday
  // standing in for the day (dddd MMMM), or for a digit within the separator (" 1 ").
  for (const char* unusable : {"", "dd.MM", "ddMMyyyy", "yyyy", "dddd MMMM", "d 1 M 1 yyyy"}) {
    EXPECT_FALSE(ShortDateOrder(unusable)) << unusable;
  }
}

// The parse follows the format's order and separator and nothing else.
TEST(ShortDateParse, FollowsOrderAndSeparator) {
  struct Row {
    const char* text;
    const char* format;
    std::optional<year_month_day> date;
    DateParseError error;
  };
  const auto none = std::nullopt;
  // TextMismatch means the text doesn't split into three numbers of acceptable length at the
  // separator; InvalidDate means it does, but names no accepted day. So 30.09.2024 under
  // MM.dd.yyyy is invalid (month 30), while under M/d/yy it is a mismatch. Dates before 1601 count
  // as invalid too. Outer spaces are allowed, and yy accepts a four-digit year.
  const Row rows[] = {
      {"30.09.2024", "dd.MM.yyyy", 2024y / September / 30, DateParseError::None},
      {"30.09.2024", "d.MM.yyyy", 2024y / September / 30, DateParseError::None},
      {"30.09.2024", "dd.MM.yy", 2024y / September / 30, DateParseError::None},
      {"30.09.2024", "M/d/yy", none, DateParseError::TextMismatch},
      {"30.09.2024", "dd/MM/yyyy", none, DateParseError::TextMismatch},
      {"30.09.2024", "MM.dd.yyyy", none, DateParseError::InvalidDate},
      {"30.09.2024", "yyyy-MM-dd", none, DateParseError::TextMismatch},
      {"30.09.2024", "d MMM yyyy", none, DateParseError::TextMismatch},
      {"30.09.2024", "yyyy", none, DateParseError::UnusableFormat},
      {"9/30/2024", "M/d/yy", 2024y / September / 30, DateParseError::None},
      {"2024-9-30", "yyyy-MM-dd", 2024y / September / 30, DateParseError::None},
      {" 5.3.2024 ", "d.MM.yyyy", 2024y / March / 5, DateParseError::None},
      {"29.02.2023", "d.MM.yyyy", none, DateParseError::InvalidDate},
      {"31.12.1600", "d.MM.yyyy", none, DateParseError::InvalidDate},
      {"1.1.1601", "d.MM.yyyy", 1601y / January / 1, DateParseError::None},
      {"0.1.2024", "d.MM.yyyy", none, DateParseError::InvalidDate},
      {"30.09.2024.", "d.MM.yyyy", none, DateParseError::TextMismatch},
      {"30.09.20245", "d.MM.yyyy", none, DateParseError::TextMismatch},
      {"300.09.2024", "d.MM.yyyy", none, DateParseError::TextMismatch},
      {"30..09.2024", "d.MM.yyyy", none, DateParseError::TextMismatch},
      {"-1.09.2024", "d.MM.yyyy", none, DateParseError::TextMismatch},
      {"", "d.MM.yyyy", none, DateParseError::TextMismatch},
      {"30.09", "d.MM.yyyy", none, DateParseError::TextMismatch},
      {"٣٠.٠٩.٢٠٢٤", "d.MM.yyyy", none, DateParseError::TextMismatch},  // ASCII digits only
  };
  for (const Row& row : rows) {
    // An unusable format's empty order goes straight into the parse, which has to report it as
    // UnusableFormat. The current year, 2024, has no bearing on these rows: none has a two-digit
    // year.
    const DateParseResult result = ShortDateParse(row.text, ShortDateOrder(row.format), 2024);
    EXPECT_EQ(result.error, row.error) << row.text << " under " << row.format;
    if (row.date) {
      ASSERT_TRUE(result) << row.text << " under " << row.format;
      EXPECT_EQ(*result.date, FromYmd(*row.date)) << row.text << " under " << row.format;
    } else {
      // An error must come without a date, so callers can test either one.
      EXPECT_FALSE(result.date) << row.text << " under " << row.format;
    }
  }
}

// Two-digit years fall in the hundred years from the current year - 50 on.
TEST(ShortDateParse, TwoDigitYearsSlideWithTheCurrentYear) {
  const auto order = ShortDateOrder("dd.MM.yy");
  // With 2026 the window runs from 1976 to 2075, so 76 and 75 land on its two ends, 99 years
  // apart.
  EXPECT_EQ(ShortDateParse("1.1.76", order, 2026).date, FromYmd(1976y / January / 1));
  EXPECT_EQ(ShortDateParse("1.1.75", order, 2026).date, FromYmd(2075y / January / 1));
  EXPECT_EQ(ShortDateParse("1.1.00", order, 2026).date, FromYmd(2000y / January / 1));
  // With 2060 the window is 2010 to 2109, which moves 99 to 2099; under 2026 it would be 1999.
  EXPECT_EQ(ShortDateParse("1.1.99", order, 2060).date, FromYmd(2099y / January / 1));
}

TEST(DateServices, TodayAndCurrentYearFollowTheClock) {
  FixedClock clock{2024y / March / 5};
  DateServices dates{clock, ShortDateOrder("dd.MM.yyyy")};
  EXPECT_EQ(dates.Today(), 45356);
  EXPECT_EQ(dates.CurrentYear(), 2024);
  // Set after the services were built: a year stored at construction would still read 2024 below.
  clock.Set(2025y / January / 1);
  EXPECT_EQ(dates.CurrentYear(), 2025);
  EXPECT_EQ(dates.ShortDateParse("30.09.2025").date, FromYmd(2025y / September / 30));
}

}  // namespace
}  // namespace yas
