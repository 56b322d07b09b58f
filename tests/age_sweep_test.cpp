// The age breakdown over the whole date range, against an oracle written with exact
// integer arithmetic and its own civil-calendar conversion (no floating point, no
// std::chrono), so that neither rounding nor the chrono bridge can hide a fault.
#include <gtest/gtest.h>

#include <cstdint>

#include "age/age_breakdown.h"
#include "age/spans.h"
#include "tests/iso_date.h"

namespace yas {
namespace {

using namespace std::chrono;

struct Civil {
  std::int64_t y;
  int m, d;
};

// Days since 1970-01-01 of a proleptic Gregorian date (the era method: 400-year
// cycles of 146097 days).
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;                                      // [0, 399]
  const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;    // [0, 365]
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;              // [0, 146096]
  return era * 146097 + doe - 719468;
}

Civil CivilFromDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;                                   // [0, 146096]
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;  // [0, 399]
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);            // [0, 365]
  const std::int64_t mp = (5 * doy + 2) / 153;                                 // [0, 11]
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);                // [1, 31]
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);                   // [1, 12]
  return {yoe + era * 400 + (m <= 2), m, d};
}

int MonthLength(std::int64_t y, int m) {
  static constexpr int kLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : kLengths[m - 1];
}

std::int64_t OracleAddMonths(std::int64_t day, std::int64_t n) {
  Civil c = CivilFromDays(day);
  c.y += n / 12;
  int m = c.m + static_cast<int>(n % 12);
  if (m < 1 || m > 12) {
    c.y += n >= 0 ? 1 : -1;
    m += n >= 0 ? -12 : 12;
  }
  return DaysFromCivil(c.y, m, std::min(c.d, MonthLength(c.y, m)));
}

// 365.25 = 1461/4 and 30.4375 = 487/16, so the truncated quotients are exact integer
// divisions.
AgeBreakdown OracleBreakdown(std::int64_t birth, std::int64_t reference) {
  const auto span = [](std::int64_t a, std::int64_t b) { return a < b ? b - a : a - b; };
  const std::int64_t totalMonths = span(reference, birth) * 16 / 487;
  const std::int64_t years = span(reference, birth) * 4 / 1461;
  std::int64_t r = OracleAddMonths(reference, -12 * years);
  const std::int64_t months = span(r, birth) * 16 / 487;
  r = OracleAddMonths(r, -months);
  const std::int64_t days = span(r, birth);
  return {static_cast<std::uint16_t>(totalMonths), static_cast<std::uint16_t>(years),
          static_cast<std::uint16_t>(months), static_cast<std::uint16_t>(days)};
}

// Births every 7 days from 1601 to 9999, each with references at month and year
// edges after it and at long distances, up to 31 December 9999.
TEST(AgeBreakdownSweep, MatchesExactOracleOverTheWholeRange) {
  const sys_days first{kFirstDate};
  const sys_days last{kLastDate};
  static constexpr int kOffsets[] = {0,   1,    27,   28,   29,   30,    31,    58,    59,
                                     60,  61,   62,   364,  365,  366,   1460,  1461,  1826,
                                     2191, 2192, 3652, 10000, 36524, 146097, 1000000, 3000000};

  long compared = 0;  // guards against a loop that silently ran no case
  int failures = 0;
  for (sys_days birth = first; birth <= last; birth += days{7}) {
    for (const int offset : kOffsets) {
      const sys_days reference = birth + days{offset};
      if (reference > last) break;
      const AgeBreakdown got = ComputeAgeBreakdown(FromSysDays(birth), FromSysDays(reference));
      const AgeBreakdown want = OracleBreakdown(birth.time_since_epoch().count(),
                                                reference.time_since_epoch().count());
      ++compared;
      if (got != want && ++failures <= 5) {
        ADD_FAILURE() << Iso(birth) << " to " << Iso(reference) << ": got " << got.totalMonths
                      << "; " << got.years << ", " << got.months << ", " << got.days << " want "
                      << want.totalMonths << "; " << want.years << ", " << want.months << ", "
                      << want.days;
      }
    }
  }
  EXPECT_EQ(failures, 0);
  EXPECT_GT(compared, 0);
}

// The integer quotients of the whole-day path equal the real ones of the spans for
// every whole span the range allows.
TEST(WholeDaySpans, IntegerQuotientsEqualTheRealOnesForEverySpan) {
  const DateValue first = FromYmd(kFirstDate);
  int failures = 0;
  for (std::int32_t span = 0; span <= kLongestSpan; ++span) {
    const DateValue later = first + span;
    const std::int32_t months = WholeMonthsBetween(first, later);
    const std::int32_t years = WholeYearsBetween(later, first);
    if ((WholeMonthsIn(span) != months || WholeYearsIn(span) != years ||
         WholeDaysBetween(first, later) != span) &&
        failures++ < 5) {
      ADD_FAILURE() << span << " days: " << WholeMonthsIn(span) << " months, "
                    << WholeYearsIn(span) << " years; real " << months << ", " << years;
    }
  }
  EXPECT_EQ(failures, 0);
}

// The whole-day path gives the real-span path's breakdown: every day of the range as
// the reference, with births at month and year edges before it, at a scattered
// distance, and on the range's first day; and some of them the other way round.
TEST(AgeBreakdownSweep, WholeDaysMatchRealSpansOnEveryReferenceDay) {
  const sys_days first{kFirstDate};
  const sys_days last{kLastDate};
  static constexpr int kDistances[] = {0, 1, 30, 31, 59, 61, 365, 366, 1461, 10000};
  static constexpr int kBackDistances[] = {1, 31, 366, 10000};
  int failures = 0;
  const auto compare = [&](sys_days birth, sys_days reference) {
    const DateValue b = FromSysDays(birth), r = FromSysDays(reference);
    const AgeBreakdown whole = age_detail::BreakdownByWholeDays(static_cast<std::int32_t>(b),
                                                                static_cast<std::int32_t>(r));
    const AgeBreakdown real = age_detail::BreakdownByRealSpans(b, r);
    if (whole != real && failures++ < 5) {
      ADD_FAILURE() << Iso(birth) << " to " << Iso(reference) << ": " << whole.totalMonths
                    << "; " << whole.years << ", " << whole.months << ", " << whole.days
                    << " by real spans " << real.totalMonths << "; " << real.years << ", "
                    << real.months << ", " << real.days;
    }
  };
  std::uint32_t scatter = 1;
  for (sys_days reference = first; reference <= last; reference += days{1}) {
    for (const int distance : kDistances) {
      const sys_days birth = reference - days{distance};
      if (birth < first) break;
      compare(birth, reference);
    }
    for (const int distance : kBackDistances) {
      if (reference - days{distance} >= first) compare(reference, reference - days{distance});
    }
    scatter = scatter * 1664525u + 1013904223u;  // a linear congruential walk
    compare(reference - days{scatter % ((reference - first).count() + 1)}, reference);
    compare(first, reference);
  }
  EXPECT_EQ(failures, 0);
}

// The oracle's own calendar agrees with std::chrono at the ends of the range and
// around the leap-year exceptions, so a fault cannot hide in both at once unseen.
TEST(AgeBreakdownSweep, OracleCalendarAgreesWithChrono) {
  for (const year_month_day ymd : {kFirstDate, kLastDate, 1700y / February / 28, 1700y / March / 1,
                                   2000y / February / 29, 2100y / March / 1, 1899y / December / 30}) {
    const std::int64_t z = sys_days{ymd}.time_since_epoch().count();
    EXPECT_EQ(DaysFromCivil(static_cast<int>(ymd.year()), static_cast<int>(unsigned(ymd.month())),
                            static_cast<int>(unsigned(ymd.day()))),
              z)
        << Iso(ymd);
    const Civil c = CivilFromDays(z);
    EXPECT_EQ(year_month_day(year(static_cast<int>(c.y)) / c.m / c.d), ymd) << Iso(ymd);
  }
}

}  // namespace
}  // namespace yas
