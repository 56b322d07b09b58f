// Date values, the Gregorian split, and the short-date text and parse.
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
  const Row rows[] = {
      {1899y / December / 30, 0},     {1899y / December / 29, -1},
      {1900y / January / 1, 2},       {1900y / March / 1, 61},
      {2024y / March / 5, 45356},     {2000y / January / 1, 36526},
      {1601y / January / 1, -109205}, {9999y / December / 31, 2958465},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(FromYmd(row.ymd), row.value) << Iso(row.ymd);
    EXPECT_EQ(year_month_day{ToSysDays(row.value)}, row.ymd) << row.value;
  }
}

// The time of day never moves a date to another day, on either side of day 0.
TEST(DateValue, DecodeIgnoresTimeOfDay) {
  EXPECT_EQ(DecodeGregorian(45356.99), (GregorianDate{2024, 3, 5}));
  EXPECT_EQ(DecodeGregorian(0.5), (GregorianDate{1899, 12, 30}));
  EXPECT_EQ(DecodeGregorian(-1.25), (GregorianDate{1899, 12, 29}));
  EXPECT_EQ(DecodeGregorian(-109205), (GregorianDate{1601, 1, 1}));
}

DateSettings WithShortFormat(std::string format) {
  DateSettings settings;
  settings.shortFormat = std::move(format);
  return settings;
}

// The short-date texts of 5 March 2024 that Qt 6.4's locale data gives for these
// formats (checked by printing QLocale(name).toString(date, QLocale::ShortFormat)).
TEST(FormatDate, QtLocaleShortFormats) {
  const DateValue date = FromYmd(2024y / March / 5);
  struct Row { const char* format; const char* text; };
  const Row rows[] = {
      {"d.MM.yyyy", "5.03.2024"},   // tr_TR
      {"dd.MM.yy", "05.03.24"},     // de_DE
      {"M/d/yy", "3/5/24"},         // en_US
      {"dd/MM/yyyy", "05/03/2024"}, // fr_FR
      {"yyyy/MM/dd", "2024/03/05"}, // ja_JP
      {"d MMM yyyy", "5 Mar 2024"}, // C
      {"dddd, d MMMM yyyy", "Tuesday, 5 March 2024"},
      {"yyyy-MM-dd 'yy''s' d", "2024-03-05 yy's 5"},
      {"''d''", "'5'"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(FormatDate(date, row.format, DateSettings{}), row.text) << row.format;
  }
}

TEST(FormatDate, UsesTheSettingsNamesAndDigits) {
  DateSettings turkish;
  turkish.longMonthNames[2] = "Mart";
  turkish.longDayNames[1] = "Salı";
  EXPECT_EQ(FormatDate(FromYmd(2024y / March / 5), "d MMMM yyyy dddd", turkish),
            "5 Mart 2024 Salı");

  DateSettings arabic = WithShortFormat("d\u200F/M\u200F/yyyy");
  arabic.digits = {"٠", "١", "٢", "٣", "٤", "٥", "٦", "٧", "٨", "٩"};
  EXPECT_EQ(FormatDate(FromYmd(2024y / March / 5), arabic.shortFormat, arabic),
            "٥\u200F/٣\u200F/٢٠٢٤");
}

// Where the fields come in a format, and what stands between the first two.
TEST(ShortDateOrder, ReadsFieldsAndSeparator) {
  using F = DateOrder::Field;
  struct Row { const char* format; std::array<F, 3> fields; const char* separator; };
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
    ASSERT_TRUE(order) << row.format;
    EXPECT_EQ(order->fields, row.fields) << row.format;
    EXPECT_EQ(order->separator, row.separator) << row.format;
  }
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
  };
  for (const Row& row : rows) {
    const DateParseResult result = ShortDateParse(row.text, WithShortFormat(row.format), 2024);
    EXPECT_EQ(result.error, row.error) << row.text << " under " << row.format;
    if (row.date) {
      ASSERT_TRUE(result) << row.text << " under " << row.format;
      EXPECT_EQ(*result.date, FromYmd(*row.date)) << row.text << " under " << row.format;
    } else {
      EXPECT_FALSE(result.date) << row.text << " under " << row.format;
    }
  }
}

// Two-digit years fall in the hundred years from the current year - 50 on.
TEST(ShortDateParse, TwoDigitYearsSlideWithTheCurrentYear) {
  const DateSettings settings = WithShortFormat("dd.MM.yy");
  EXPECT_EQ(ShortDateParse("1.1.76", settings, 2026).date, FromYmd(1976y / January / 1));
  EXPECT_EQ(ShortDateParse("1.1.75", settings, 2026).date, FromYmd(2075y / January / 1));
  EXPECT_EQ(ShortDateParse("1.1.00", settings, 2026).date, FromYmd(2000y / January / 1));
  EXPECT_EQ(ShortDateParse("1.1.99", settings, 2060).date, FromYmd(2099y / January / 1));
}

// What FormatDate writes, the parse reads back, in the settings' own digits too.
TEST(ShortDateParse, ReadsBackItsOwnText) {
  DateSettings arabic = WithShortFormat("d\u200F/M\u200F/yyyy");
  arabic.digits = {"٠", "١", "٢", "٣", "٤", "٥", "٦", "٧", "٨", "٩"};
  for (const char* format : {"d.MM.yyyy", "M/d/yyyy", "yyyy/MM/dd", "dd-MM-yyyy"}) {
    const DateSettings settings = WithShortFormat(format);
    for (const DateValue day : {FromYmd(1601y / January / 1), FromYmd(2024y / February / 29),
                                FromYmd(9999y / December / 31)}) {
      EXPECT_EQ(ShortDateParse(FormatDate(day, format, settings), settings, 2024).date, day);
      EXPECT_EQ(ShortDateParse(FormatDate(day, arabic.shortFormat, arabic), arabic, 2024).date,
                day);
    }
  }
}

TEST(DateServices, TodayAndCurrentYearFollowTheClock) {
  FixedClock clock{2024y / March / 5};
  DateServices dates{clock, WithShortFormat("dd.MM.yyyy")};
  EXPECT_EQ(dates.Today(), 45356);
  EXPECT_EQ(dates.CurrentYear(), 2024);
  EXPECT_EQ(dates.ShortDateText(dates.Today()), "05.03.2024");
  clock.Set(2025y / January / 1);
  EXPECT_EQ(dates.CurrentYear(), 2025);
  EXPECT_EQ(dates.ShortDateParse("30.09.2025").date, FromYmd(2025y / September / 30));
}

}  // namespace
}  // namespace yas
