// SPDX-License-Identifier: GPL-3.0-or-later
// The age breakdown and the month step over the whole date range, against an oracle that
// builds its calendar by walking the days and divides its spans as real numbers
// (tests/age_oracle.h), so that neither the chrono arithmetic nor the integer quotients
// can hide a fault.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "age/age_breakdown.h"
#include "age/spans.h"
#include "tests/age_oracle.h"
#include "tests/iso_date.h"

namespace yas {
namespace {

using namespace std::chrono;

const AgeOracle& Oracle() {
  static const AgeOracle oracle;
  return oracle;
}

std::int32_t DayNumber(sys_days day) { return static_cast<std::int32_t>(FromSysDays(day)); }

std::string Text(const AgeBreakdown& age) {
  return std::to_string(age.totalMonths) + "; " + std::to_string(age.years) + ", " +
         std::to_string(age.months) + ", " + std::to_string(age.days);
}

// The oracle's walked calendar lands on the day count's fixed points (the same serial
// numbers as spreadsheets from March 1900 on), and agrees with std::chrono on every day.
TEST(AgeOracle, CalendarAgreesWithTheDayCount) {
  const AgeOracle& oracle = Oracle();
  EXPECT_EQ(oracle.Day(1899, 12, 30), 0);
  EXPECT_EQ(oracle.Day(1900, 3, 1), 61);
  EXPECT_EQ(oracle.Day(2000, 1, 1), 36526);
  EXPECT_EQ(oracle.Day(1601, 1, 1), -109205);
  EXPECT_EQ(oracle.LastDay(), 2958465);  // 31 December 9999

  int failures = 0;
  for (sys_days day = sys_days{1500y / January / 1}; day <= sys_days{kLastDate}; day += days{1}) {
    const year_month_day ymd{day};
    const std::int32_t walked = oracle.Day(static_cast<int>(ymd.year()),
                                           static_cast<int>(unsigned{ymd.month()}),
                                           static_cast<int>(unsigned{ymd.day()}));
    if (walked != DayNumber(day) && failures++ < 5) ADD_FAILURE() << Iso(day) << ": " << walked;
  }
  EXPECT_EQ(failures, 0);
}

// Every day of the range stepped by calendar months, forward and back, short steps and
// long ones: the clamp to a shorter month's end, leap years and century years included.
TEST(StepMonths, MatchesTheWalkedCalendarOnEveryDay) {
  const AgeOracle& oracle = Oracle();
  static constexpr int kSteps[] = {1, -1, 2, -6, 11, -12, 12, -13, 25, -48, 1200, -1200};
  const sys_days first{kFirstDate}, last{kLastDate};
  int failures = 0;
  for (sys_days day = first; day <= last; day += days{1}) {
    const year_month_day ymd{day};
    for (const int n : kSteps) {
      const year_month target = ymd.year() / ymd.month() + months{n};
      if (target < year{1500} / January || target > year{9999} / December) continue;
      const std::int32_t got = DayNumber(sys_days{StepMonths(ymd, n)});
      const std::int32_t want = oracle.StepMonths(DayNumber(day), n);
      if (got != want && failures++ < 5) {
        ADD_FAILURE() << Iso(day) << " + " << n << " months: day " << got << ", want " << want;
      }
    }
  }
  EXPECT_EQ(failures, 0);
}

// Births every 7 days from 1601 to 9999, each with references at month and year
// edges after it and at long distances, up to 31 December 9999.
TEST(AgeBreakdownSweep, MatchesTheOracleOverTheWholeRange) {
  const AgeOracle& oracle = Oracle();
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
      const AgeBreakdown got = ComputeAgeBreakdown(birth, reference);
      const AgeBreakdown want = oracle.Breakdown(DayNumber(birth), DayNumber(reference));
      ++compared;
      if (got != want && ++failures <= 5) {
        ADD_FAILURE() << Iso(birth) << " to " << Iso(reference) << ": got " << Text(got)
                      << " want " << Text(want);
      }
    }
  }
  EXPECT_EQ(failures, 0);
  EXPECT_GT(compared, 0);
}

// The integer quotients equal the real ones truncated for every whole span the range
// allows.
TEST(WholeDaySpans, IntegerQuotientsEqualTheRealOnesForEverySpan) {
  int failures = 0;
  for (std::int32_t span = 0; span <= kLongestSpan; ++span) {
    const auto months = static_cast<std::int32_t>(std::trunc(span / 30.4375));
    const auto years = static_cast<std::int32_t>(std::trunc(span / 365.25));
    if ((WholeMonthsIn(span) != months || WholeYearsIn(span) != years) && failures++ < 5) {
      ADD_FAILURE() << span << " days: " << WholeMonthsIn(span) << " months, "
                    << WholeYearsIn(span) << " years; real " << months << ", " << years;
    }
  }
  EXPECT_EQ(failures, 0);
}

// Every day of the range as the reference, with births at month and year edges before
// it, at a scattered distance, and on the range's first day; and some of them the other
// way round, the birth after the reference.
TEST(AgeBreakdownSweep, MatchesTheOracleOnEveryReferenceDay) {
  const AgeOracle& oracle = Oracle();
  const sys_days first{kFirstDate};
  const sys_days last{kLastDate};
  static constexpr int kDistances[] = {0, 1, 30, 31, 59, 61, 365, 366, 1461, 10000};
  static constexpr int kBackDistances[] = {1, 31, 366, 10000};
  int failures = 0;
  const auto compare = [&](sys_days birth, sys_days reference) {
    const AgeBreakdown got = ComputeAgeBreakdown(birth, reference);
    const AgeBreakdown want = oracle.Breakdown(DayNumber(birth), DayNumber(reference));
    if (got != want && failures++ < 5) {
      ADD_FAILURE() << Iso(birth) << " to " << Iso(reference) << ": " << Text(got)
                    << ", the oracle " << Text(want);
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

// The oracle itself gives the worked examples, so that it and the program cannot agree
// on a wrong rule unseen.
TEST(AgeOracle, GivesTheWorkedExamples) {
  const AgeOracle& oracle = Oracle();
  struct Row { int by, bm, bd, ry, rm, rd; AgeBreakdown age; };
  const Row rows[] = {
      {2018, 3, 15, 2024, 6, 10, {74, 6, 2, 26}},   {2000, 1, 31, 2024, 3, 1, {288, 24, 0, 30}},
      {2020, 2, 29, 2024, 2, 28, {47, 3, 11, 28}},  {2019, 2, 28, 2024, 9, 30, {67, 5, 7, 0}},
      {2015, 3, 31, 2024, 9, 30, {114, 9, 6, 1}},   {2024, 6, 10, 2024, 6, 10, {0, 0, 0, 0}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(oracle.Breakdown(oracle.Day(row.by, row.bm, row.bd), oracle.Day(row.ry, row.rm, row.rd)),
              row.age)
        << row.by << "-" << row.bm << "-" << row.bd;
  }
}

}  // namespace
}  // namespace yas
