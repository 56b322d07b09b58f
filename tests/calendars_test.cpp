// SPDX-License-Identifier: GPL-3.0-or-later
// The Hijri, Julian and Rumi conversions and the displays that announce them.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "calendars/hijri.h"
#include "calendars/julian.h"
#include "calendars/rumi.h"
#include "tests/hijri_rule.h"
#include "tests/iso_date.h"

namespace yas {

void PrintTo(const HijriDate& h, std::ostream* os) {
  *os << h.day << '/' << h.month << '/' << h.year;
}
void PrintTo(const RumiDate& r, std::ostream* os) {
  *os << r.day << '/' << r.month << '/' << r.year;
}
void PrintTo(const JulianDate& j, std::ostream* os) {
  *os << "Julian " << j.year << '-' << j.month << '-' << j.day;
}

namespace {

using namespace std::chrono;

constexpr sys_days kFirst{kFirstDate};
constexpr sys_days kLast{kLastDate};

// Records what a display does, in order: message boxes and the caption.
class Display final : public CaptionLabel, public MessageSink {
 public:
  std::vector<std::string> events;
  void SetCaption(const std::string& text) override { events.push_back("caption: " + text); }
  void ShowMessage(const std::string& text) override { events.push_back("box: " + text); }
};

// A whole day with a time of day: before day 0 the time counts back from the day.
DateValue AtTimeOfDay(year_month_day date, double timeOfDay) {
  const DateValue whole = FromYmd(date);
  return whole >= 0 ? whole + timeOfDay : whole - timeOfDay;
}

std::string Box(const std::string& text) { return "box: " + text; }
std::string HicriCaption(const std::string& date) {
  return "caption: Hicri Doğum Tarihiniz  : " + date;
}
std::string RumiCaption(const std::string& date) {
  return "caption: Rumi Doğum Tarihiniz  : " + date;
}

const std::string kRamazan = "Ramazan Bayramı Tatili !!!";
const std::string kKurban = "Kurban Bayramı Tatili !!!";

// IntPart ---------------------------------------------------------------------

// Rows: the definition's two sides, and the 1e-7 tolerance on each side of a whole
// number, above and below zero.
TEST(IntPart, TruncatesWithTolerance) {
  using hijri_rule::IntPart;
  const struct {
    double x;
    std::int32_t expected;
  } cases[] = {
      {2.5, 2},          {-2.5, -2},          {3.0, 3},         {-3.0, -3},
      {0.0, 0},          {0.99999995, 1},     {0.9999998, 0},   {-0.99999995, -1},
      {-0.9999998, 0},   {-0.00000005, 0},    {-0.0000001, 0},  {-0.00000015, 0},
      {5373484.99999995, 5373485}, {-1.0833333333333333, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(IntPart(c.x), c.expected) << "x = " << c.x;
}

// Hijri -----------------------------------------------------------------------

struct HijriRow {
  const char* name;
  year_month_day gregorian;
  HijriDate hijri;
  std::vector<std::string> events;
  friend void PrintTo(const HijriRow& row, std::ostream* os) { *os << row.name; }
};

// Rows: the program's worked examples (holiday edges included), then the first day of
// each month of 1445, whose Gregorian dates come from ICU's islamic-civil calendar.
const HijriRow kHijriRows[] = {
    {"Y2K", 2000y / January / 1, {24, 9, 1420},
     {Box("24 Ramazan 1420"), HicriCaption("24 Ramazan 1420")}},
    {"LastOfRamazan", 2024y / April / 9, {30, 9, 1445},
     {Box("30 Ramazan 1445"), HicriCaption("30 Ramazan 1445")}},
    {"RamazanBayramiFirstDay", 2024y / April / 10, {1, 10, 1445},
     {Box(kRamazan), Box("1 Sevval 1445"), HicriCaption("1 Sevval 1445")}},
    {"RamazanBayramiLastDay", 2024y / April / 12, {3, 10, 1445},
     {Box(kRamazan), Box("3 Sevval 1445"), HicriCaption("3 Sevval 1445")}},
    {"AfterRamazanBayrami", 2024y / April / 13, {4, 10, 1445},
     {Box("4 Sevval 1445"), HicriCaption("4 Sevval 1445")}},
    {"BeforeKurbanBayrami", 2023y / June / 28, {9, 12, 1444},
     {Box("9 Zi\"l-Hicce 1444"), HicriCaption("9 Zi\"l-Hicce 1444")}},
    {"KurbanBayramiFirstDay", 2023y / June / 29, {10, 12, 1444},
     {Box(kKurban), Box("10 Zi\"l-Hicce 1444"), HicriCaption("10 Zi\"l-Hicce 1444")}},
    {"KurbanBayramiLastDay", 2023y / July / 3, {14, 12, 1444},
     {Box(kKurban), Box("14 Zi\"l-Hicce 1444"), HicriCaption("14 Zi\"l-Hicce 1444")}},
    {"AfterKurbanBayrami", 2023y / July / 4, {15, 12, 1444},
     {Box("15 Zi\"l-Hicce 1444"), HicriCaption("15 Zi\"l-Hicce 1444")}},
    {"Republic", 1923y / October / 29, {18, 3, 1342},
     {Box("18 Rebiü\"l- Evvel 1342"), HicriCaption("18 Rebiü\"l- Evvel 1342")}},

    {"Muharrem", 2023y / July / 19, {1, 1, 1445},
     {Box("1 Muharrem 1445"), HicriCaption("1 Muharrem 1445")}},
    {"Safer", 2023y / August / 18, {1, 2, 1445},
     {Box("1 Safer 1445"), HicriCaption("1 Safer 1445")}},
    {"RebiulEvvel", 2023y / September / 16, {1, 3, 1445},
     {Box("1 Rebiü\"l- Evvel 1445"), HicriCaption("1 Rebiü\"l- Evvel 1445")}},
    {"RebiulAhir", 2023y / October / 16, {1, 4, 1445},
     {Box("1 Rebiü\"l- Ahir 1445"), HicriCaption("1 Rebiü\"l- Ahir 1445")}},
    {"CemaziyelEvvel", 2023y / November / 14, {1, 5, 1445},
     {Box("1 Cemaziye\"l- Evvel 1445"), HicriCaption("1 Cemaziye\"l- Evvel 1445")}},
    {"CemaziyelAhir", 2023y / December / 14, {1, 6, 1445},
     {Box("1 Cemaziye\"l- Ahir 1445"), HicriCaption("1 Cemaziye\"l- Ahir 1445")}},
    {"Recep", 2024y / January / 12, {1, 7, 1445},
     {Box("1 Recep 1445"), HicriCaption("1 Recep 1445")}},
    {"Saban", 2024y / February / 11, {1, 8, 1445},
     {Box("1 Saban 1445"), HicriCaption("1 Saban 1445")}},
    {"Ramazan", 2024y / March / 11, {1, 9, 1445},
     {Box("1 Ramazan 1445"), HicriCaption("1 Ramazan 1445")}},
    {"Sevval", 2024y / April / 10, {1, 10, 1445},
     {Box(kRamazan), Box("1 Sevval 1445"), HicriCaption("1 Sevval 1445")}},
    {"Zilkade", 2024y / May / 9, {1, 11, 1445},
     {Box("1 Zi\"l-ka\"de 1445"), HicriCaption("1 Zi\"l-ka\"de 1445")}},
    {"ZilHicce", 2024y / June / 8, {1, 12, 1445},
     {Box("1 Zi\"l-Hicce 1445"), HicriCaption("1 Zi\"l-Hicce 1445")}},
};

class Hicri : public testing::TestWithParam<HijriRow> {};

// The date, then the boxes in order (the notice before the date) and the caption last;
// a time of day changes nothing.
TEST_P(Hicri, ConvertsAndAnnounces) {
  const HijriRow& row = GetParam();
  EXPECT_EQ(ToHijri(sys_days{row.gregorian}), row.hijri);

  for (const double timeOfDay : {0.0, 0.75}) {
    Display display;
    ShowHicriDate(display, display, AtTimeOfDay(row.gregorian, timeOfDay));
    EXPECT_EQ(display.events, row.events) << "time of day " << timeOfDay;
  }
}

INSTANTIATE_TEST_SUITE_P(ShowHicriDate, Hicri, testing::ValuesIn(kHijriRows),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(HijriMonthName, EmptyOutsideTheYear) {
  EXPECT_EQ(HijriMonthName(0), "");
  EXPECT_EQ(HijriMonthName(13), "");
  EXPECT_EQ(HijriMonthName(65535), "");
}

// Fixed points from the calendar's definition: its first day, 1 Muharrem 1, is
// 16 July 622 Julian, and the day before ends year 0 (a common year: 29 Zi"l-Hicce).
TEST(ToHijri, Epoch) {
  const sys_days epoch = FromJulian({622, 7, 16});
  EXPECT_EQ(year_month_day{epoch}, 622y / July / 19);
  EXPECT_EQ(weekday{epoch}, Friday);
  EXPECT_EQ(ToHijri(epoch), (HijriDate{1, 1, 1}));
  EXPECT_EQ(ToHijri(epoch - days{1}), (HijriDate{29, 12, 0}));
}

bool IsHijriLeapYear(unsigned year) {
  switch (year % 30) {
    case 2: case 5: case 7: case 10: case 13: case 16: case 18: case 21: case 24: case 26:
    case 29:
      return true;
    default:
      return false;
  }
}

unsigned HijriMonthLength(unsigned year, unsigned month) {
  if (month == 12) return IsHijriLeapYear(year) ? 30 : 29;
  return month % 2 == 1 ? 30 : 29;
}

// Every day of the range, the Hijri date moves on by exactly one day, by the month
// lengths and the leap years that the header states. With the first day pinned (from
// ICU's islamic-civil), this fixes every date of the range.
TEST(ToHijri, EveryDayFollowsTheLastByTheCalendarsRules) {
  HijriDate previous = ToHijri(kFirst);
  ASSERT_EQ(previous, (HijriDate{25, 6, 1009}));
  int failures = 0;
  for (sys_days day = kFirst + days{1}; day <= kLast && failures < 5; day += days{1}) {
    HijriDate next = previous;
    if (previous.day < HijriMonthLength(previous.year, previous.month)) {
      ++next.day;
    } else if (previous.month < 12) {
      next = {1, static_cast<std::uint16_t>(previous.month + 1), previous.year};
    } else {
      next = {1, 1, static_cast<std::uint16_t>(previous.year + 1)};
    }
    const HijriDate actual = ToHijri(day);
    if (actual != next) {
      ++failures;
      ADD_FAILURE() << Iso(day) << ": " << testing::PrintToString(actual) << ", expected "
                    << testing::PrintToString(next);
    }
    previous = actual;
  }
  EXPECT_EQ(previous, (HijriDate{2, 4, 9666}));  // 31 December 9999, by ICU
}

// Every IntPart the rule takes, over every day of the range, equals the exact
// quotient of its whole numerator and denominator truncated toward zero; the checked
// run gives the same dates as the plain one.
TEST(ToHijri, EveryIntPartIsTheExactTruncatedQuotient) {
  long calls = 0;
  int failures = 0;
  for (sys_days day = kFirst; day <= kLast; day += days{1}) {
    const year_month_day ymd{day};
    const auto check = [&](double n, double q) {
      ++calls;
      const double viaIntPart = hijri_rule::IntPart(n / q);
      // Both are whole numbers well within 2^53, so the conversions are exact.
      const auto num = static_cast<long long>(n);
      const auto den = static_cast<long long>(q);
      const bool whole = static_cast<double>(num) == n && static_cast<double>(den) == q &&
                         std::fabs(n) < 0x1p53;
      const long long exact = num / den;  // truncates toward zero
      if ((!whole || viaIntPart != static_cast<double>(exact)) && failures++ < 5) {
        ADD_FAILURE() << Iso(day) << ": IntPart(" << n << " / " << q << ") = " << viaIntPart
                      << ", exact " << exact;
      }
      return viaIntPart;
    };
    const HijriDate checked =
        hijri_rule::FromGregorian(static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                                    static_cast<unsigned>(ymd.day()), check);
    if (checked != hijri_rule::ToHijriByRule(day) && failures++ < 5) ADD_FAILURE() << Iso(day);
  }
  EXPECT_EQ(failures, 0);
  // The steps take 16 integer parts: each of them went through the check.
  EXPECT_EQ(calls, 16 * (kLast - kFirst + days{1}).count());
}

// The conversion in integers from the day count gives, on every day of the range, the
// date that the rule gives in double arithmetic from the Gregorian year, month and day.
TEST(ToHijri, IntegerStepsGiveTheRulesDateOnEveryDay) {
  int failures = 0;
  for (sys_days day = kFirst; day <= kLast; day += days{1}) {
    const HijriDate fast = ToHijri(day);
    const HijriDate rule = hijri_rule::ToHijriByRule(day);
    if (fast != rule && failures++ < 5) {
      ADD_FAILURE() << Iso(day) << ": " << testing::PrintToString(fast) << ", by the rule "
                    << testing::PrintToString(rule);
    }
  }
  EXPECT_EQ(failures, 0);
}

// Julian ----------------------------------------------------------------------

int JulianMonthLength(std::int64_t year, unsigned month) {
  constexpr int kLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && year % 4 == 0 ? 29 : kLengths[month - 1];
}

// Every day of the range, and far either side of it (across year 0, where the count of
// 4-year cycles turns negative), goes to a Julian date and back to itself, and each
// date follows the last by the Julian month lengths.
TEST(ToJulian, RoundTripsAndRisesByOneDay) {
  const sys_days from = sys_days{-1000y / January / 1}, to = sys_days{10400y / January / 1};
  JulianDate previous = ToJulian(from - days{1});
  int failures = 0;
  for (sys_days day = from; day <= to && failures < 5; day += days{1}) {
    const JulianDate j = ToJulian(day);
    JulianDate next = previous;
    if (static_cast<int>(previous.day) < JulianMonthLength(previous.year, previous.month)) {
      ++next.day;
    } else if (previous.month < 12) {
      next = {previous.year, previous.month + 1, 1};
    } else {
      next = {previous.year + 1, 1, 1};
    }
    if (j != next || FromJulian(j) != day) {
      ++failures;
      ADD_FAILURE() << Iso(day) << ": " << testing::PrintToString(j);
    }
    previous = j;
  }
}

// Rumi ------------------------------------------------------------------------

struct RumiRow {
  const char* name;
  year_month_day gregorian;
  JulianDate julian;
  std::string date;  // as the display writes it
  friend void PrintTo(const RumiRow& row, std::ostream* os) { *os << row.name; }
};

// Rows: the program's worked examples, then the first day of each Julian month of
// 1990 (Gregorian dates from ICU's Julian calendar), then the range's ends.
const RumiRow kRumiRows[] = {
    {"MidJanuary", 1990y / January / 15, {1990, 1, 2}, "2 KanunuSani 1405"},
    {"LastOfTheYear", 1990y / March / 13, {1990, 2, 28}, "28 Şubat 1405"},
    {"FirstOfTheYear", 1990y / March / 14, {1990, 3, 1}, "1 Mart 1406"},
    {"NewYearsEve", 1985y / December / 31, {1985, 12, 18}, "18 KanunuEvvel 1401"},
    {"LeapDay", 2000y / February / 29, {2000, 2, 16}, "16 Şubat 1415"},

    {"KanunuSani", 1990y / January / 14, {1990, 1, 1}, "1 KanunuSani 1405"},
    {"Subat", 1990y / February / 14, {1990, 2, 1}, "1 Şubat 1405"},
    {"Mart", 1990y / March / 14, {1990, 3, 1}, "1 Mart 1406"},
    {"Nisan", 1990y / April / 14, {1990, 4, 1}, "1 Nisan 1406"},
    {"Mayis", 1990y / May / 14, {1990, 5, 1}, "1 Mayıs 1406"},
    {"Haziran", 1990y / June / 14, {1990, 6, 1}, "1 Haziran 1406"},
    {"Temmuz", 1990y / July / 14, {1990, 7, 1}, "1 Temmuz 1406"},
    {"Agustos", 1990y / August / 14, {1990, 8, 1}, "1 Ağustos 1406"},
    {"Eylul", 1990y / September / 14, {1990, 9, 1}, "1 Eylül 1406"},
    {"TesriniEvvel", 1990y / October / 14, {1990, 10, 1}, "1 TeşriniEvvel 1406"},
    {"TesriniSani", 1990y / November / 14, {1990, 11, 1}, "1 TeşriniSani 1406"},
    {"KanunuEvvel", 1990y / December / 14, {1990, 12, 1}, "1 KanunuEvvel 1406"},

    {"FirstDayOfTheRange", 1601y / January / 1, {1600, 12, 22}, "22 KanunuEvvel 1016"},
    {"LastDayOfTheRange", 9999y / December / 31, {9999, 10, 19}, "19 TeşriniEvvel 9415"},
};

class Rumi : public testing::TestWithParam<RumiRow> {};

TEST_P(Rumi, ConvertsAndAnnounces) {
  const RumiRow& row = GetParam();
  EXPECT_EQ(ToJulian(sys_days{row.gregorian}), row.julian);

  for (const double timeOfDay : {0.0, 0.75}) {
    Display display;
    ShowRumiDate(display, display, AtTimeOfDay(row.gregorian, timeOfDay));
    EXPECT_EQ(display.events, (std::vector<std::string>{Box(row.date), RumiCaption(row.date)}))
        << "time of day " << timeOfDay;
  }
}

INSTANTIATE_TEST_SUITE_P(ShowRumiDate, Rumi, testing::ValuesIn(kRumiRows),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(RumiMonthName, EmptyOutsideTheYear) {
  EXPECT_EQ(RumiMonthName(0), "");
  EXPECT_EQ(RumiMonthName(13), "");
}

// The Rumi date taken as the Gregorian date 13 days earlier: the shortcut that the
// conversion replaces.
RumiDate ThirteenDaysShortcut(sys_days day) {
  const year_month_day earlier{day - days{13}};
  const int y = static_cast<int>(earlier.year());
  const auto m = static_cast<unsigned>(earlier.month());
  return {static_cast<std::uint16_t>(static_cast<unsigned>(earlier.day())),
          static_cast<std::uint16_t>(m), static_cast<std::uint16_t>(y - (m <= 2 ? 585 : 584))};
}

struct EdgeRow {
  const char* name;
  year_month_day gregorian;
  JulianDate julian;       // from ICU's Julian calendar
  std::string date;        // the true Rumi date
  std::string shortcut;    // what the 13-day shortcut gives
};

// Around the ends of the stretch where the Julian calendar is 13 days behind. It begins
// with Julian 1 March 1900 (Gregorian 14 March), not Gregorian 1 March: Julian 1900 has
// a 29 February that the shortcut cannot give. It ends after Julian 28 February 2100
// (Gregorian 13 March); Gregorian 28 February and 1 March 2100 still lie inside it.
// 1 March 1840 Julian is the first day of the Rumi calendar's first year, 1256.
const EdgeRow kJulianEdges[] = {
    {"Greg1900Feb28", 1900y / February / 28, {1900, 2, 16}, "16 Şubat 1315", "15 Şubat 1315"},
    {"Greg1900Mar01", 1900y / March / 1, {1900, 2, 17}, "17 Şubat 1315", "16 Şubat 1315"},
    {"Greg1900Mar13", 1900y / March / 13, {1900, 2, 29}, "29 Şubat 1315", "28 Şubat 1315"},
    {"Greg1900Mar14", 1900y / March / 14, {1900, 3, 1}, "1 Mart 1316", "1 Mart 1316"},
    {"Greg2100Feb28", 2100y / February / 28, {2100, 2, 15}, "15 Şubat 1515", "15 Şubat 1515"},
    {"Greg2100Mar01", 2100y / March / 1, {2100, 2, 16}, "16 Şubat 1515", "16 Şubat 1515"},
    {"Greg2100Mar13", 2100y / March / 13, {2100, 2, 28}, "28 Şubat 1515", "28 Şubat 1515"},
    {"Greg2100Mar14", 2100y / March / 14, {2100, 2, 29}, "29 Şubat 1515", "1 Mart 1516"},
    {"Greg2100Mar15", 2100y / March / 15, {2100, 3, 1}, "1 Mart 1516", "2 Mart 1516"},
    {"Rumi1256", 1840y / March / 13, {1840, 3, 1}, "1 Mart 1256", "29 Şubat 1255"},
};

std::string Text(RumiDate r) {
  return std::to_string(r.day) + " " + std::string(RumiMonthName(r.month)) + " " +
         std::to_string(r.year);
}

TEST(ShowRumiDate, TrueJulianDateAtTheEdgesOfThe13DayStretch) {
  for (const EdgeRow& row : kJulianEdges) {
    SCOPED_TRACE(row.name);
    const sys_days day{row.gregorian};
    EXPECT_EQ(ToJulian(day), row.julian);
    Display display;
    ShowRumiDate(display, display, FromSysDays(day));
    EXPECT_EQ(display.events, (std::vector<std::string>{Box(row.date), RumiCaption(row.date)}));
    EXPECT_EQ(Text(ThirteenDaysShortcut(day)), row.shortcut);
  }
}

// Over the whole range the conversion gives the shortcut's date on exactly the days
// from Gregorian 14 March 1900 to 13 March 2100, and a different date on every other.
TEST(ToRumi, MatchesThe13DayShortcutExactlyWhereItHolds) {
  const sys_days begin = sys_days{1900y / March / 14}, end = sys_days{2100y / March / 13};
  int failures = 0;
  for (sys_days day = kFirst; day <= kLast && failures < 5; day += days{1}) {
    const bool inside = begin <= day && day <= end;
    if ((ToRumi(day) == ThirteenDaysShortcut(day)) != inside) {
      ++failures;
      ADD_FAILURE() << Iso(day) << ": " << testing::PrintToString(ToRumi(day)) << ", shortcut "
                    << testing::PrintToString(ThirteenDaysShortcut(day));
    }
  }
}

}  // namespace
}  // namespace yas
