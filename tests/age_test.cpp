// SPDX-License-Identifier: GPL-3.0-or-later
// Month arithmetic, the age breakdown and the enrolment advice.
#include <gtest/gtest.h>

#include "age/age_breakdown.h"
#include "age/enrolment_advice.h"
#include "age/spans.h"
#include "tests/iso_date.h"

namespace yas {
namespace {

using namespace std::chrono;

// Calendar month steps: month-end clamping, Gregorian leap years, and years crossed
// in both directions.
TEST(StepMonths, StepsCalendarMonths) {
  struct Row { year_month_day from; int n; year_month_day to; };
  const Row rows[] = {
      {2024y / January / 31, 1, 2024y / February / 29},    // leap year
      {2023y / January / 31, 1, 2023y / February / 28},
      {2100y / January / 31, 1, 2100y / February / 28},    // divisible by 100
      {2000y / January / 31, 1, 2000y / February / 29},    // divisible by 400
      {2024y / March / 31, -1, 2024y / February / 29},
      {2024y / March / 31, -6, 2023y / September / 30},
      {2024y / January / 15, -1, 2023y / December / 15},
      {2024y / December / 15, 1, 2025y / January / 15},
      {2024y / February / 29, -12, 2023y / February / 28},
      {2024y / May / 10, -13, 2023y / April / 10},
      {2024y / May / 10, -17, 2022y / December / 10},
      {2024y / May / 10, 20, 2026y / January / 10},
      {2024y / May / 10, 0, 2024y / May / 10},
      {1601y / March / 31, -1, 1601y / February / 28},
      {2020y / February / 29, -48, 2016y / February / 29},
      {2020y / February / 29, 12, 2021y / February / 28},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(StepMonths(row.from, row.n), row.to) << Iso(row.from) << " + " << row.n;
  }
}

// Whole units of a span: a unit counts only once the whole of it has passed. 365.25 and
// 30.4375 days are 1461 / 4 and 487 / 16, so 4 years and 16 months end on whole days.
TEST(Spans, WholeUnitsOfASpan) {
  struct Row { std::int32_t days, months, years; };
  const Row rows[] = {
      {0, 0, 0},        {30, 0, 0},       {31, 1, 0},    {365, 11, 0},   {366, 12, 1},
      {486, 15, 1},     {487, 16, 1},     {1460, 47, 3}, {1461, 48, 4},  {8830, 290, 24},
      {kLongestSpan, 100785, 8398},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(WholeMonthsIn(row.days), row.months) << row.days << " days";
    EXPECT_EQ(WholeYearsIn(row.days), row.years) << row.days << " days";
  }
}

// Worked examples: total months; years, months, days; and the age shown.
struct BreakdownRow {
  const char* name;
  year_month_day birth;
  year_month_day reference;
  AgeBreakdown age;
  friend void PrintTo(const BreakdownRow& row, std::ostream* os) { *os << row.name; }
};

const BreakdownRow kBreakdowns[] = {
    {"SameDay", 2024y / June / 10, 2024y / June / 10, {0, 0, 0, 0}},
    {"SixYearsTwoMonths", 2018y / March / 15, 2024y / June / 10, {74, 6, 2, 26}},
    {"RemainderShorterThanAMonth", 2000y / January / 31, 2024y / March / 1, {288, 24, 0, 30}},
    {"LeapDayBirth", 2020y / February / 29, 2024y / February / 28, {47, 3, 11, 28}},
    {"ClampedToFebruaryEnd", 2019y / February / 28, 2024y / September / 30, {67, 5, 7, 0}},
    {"WholeYears", 2020y / September / 30, 2024y / September / 30, {48, 4, 0, 0}},
    {"StepsBackPastTheBirthDate", 2015y / March / 31, 2024y / September / 30, {114, 9, 6, 1}},
    // 100785 months do not fit 16 bits: the field keeps the low bits, 100785 - 65536.
    // (Worked out independently with Python's datetime and the same rules.)
    {"WholeRangeWrapsTotalMonths", 1601y / January / 1, 9999y / December / 31, {35249, 8398, 11, 30}},
};

class Breakdown : public testing::TestWithParam<BreakdownRow> {};

TEST_P(Breakdown, MatchesWorkedExample) {
  const BreakdownRow& row = GetParam();
  EXPECT_EQ(ComputeAgeBreakdown(FromYmd(row.birth), FromYmd(row.reference)), row.age);
}

INSTANTIATE_TEST_SUITE_P(AgeBreakdown, Breakdown, testing::ValuesIn(kBreakdowns),
                         [](const auto& row) { return std::string(row.param.name); });

// Only whole days count: a time of day on either date, on either side of day 0 (where
// it counts away from zero: -59.25 is 1 November 1899, 06:00), gives the breakdown of
// the whole days.
TEST(AgeBreakdown, TimeOfDayIsDropped) {
  struct Row { year_month_day birth, reference; DateValue birthValue, referenceValue; };
  const Row rows[] = {
      {2001y / January / 1, 2002y / January / 1, 36892, 37257.3},
      {2000y / March / 1, 2000y / March / 31, 36586.75, 36616},
      {1899y / November / 1, 1899y / December / 1, -59.25, -29.5},
  };
  for (const Row& row : rows) {
    const AgeBreakdown whole = ComputeAgeBreakdown(sys_days{row.birth}, sys_days{row.reference});
    EXPECT_EQ(ComputeAgeBreakdown(row.birthValue, row.referenceValue), whole)
        << Iso(row.birth) << " to " << Iso(row.reference);
  }
  EXPECT_EQ(ComputeAgeBreakdown(FromYmd(2001y / January / 1), FromYmd(2002y / January / 1) + 0.3),
            (AgeBreakdown{11, 0, 11, 31}));
}

// The advice bands: each edge, and the exact bytes of the texts, carriage returns
// (without line feeds), doubled and trailing spaces included.
TEST(EnrolmentAdvice, BandEdges) {
  const std::string head = "  Aylıksınız..ve du duruma göre : \r";
  struct Row { int months; std::string firstLineStart; };
  const Row rows[] = {
      {36, head + "Anaokulu"}, {47, head + "Anaokulu"},
      {48, head + "Ana sınıflarına, \r"}, {59, head + "Ana sınıflarına, \r"},
      {60, head + "Velisinin"}, {65, head + "Velisinin"},
      {66, head + "İlkokulların birinci"}, {68, head + "İlkokulların birinci"},
      {69, head + "İlkokulların KESİN"}, {71, head + "İlkokulların KESİN"},
      {72, "  Aylıksınız..\rOkul"}, {65535, "  Aylıksınız..\rOkul"},
  };
  for (const Row& row : rows) {
    const auto text = EnrolmentAdvice(static_cast<std::uint16_t>(row.months));
    ASSERT_TRUE(text) << row.months;
    EXPECT_EQ(text->rfind(std::to_string(row.months) + row.firstLineStart, 0), 0u)
        << row.months << ": " << *text;
  }
  for (const int months : {0, 1, 12, 35}) {
    EXPECT_FALSE(EnrolmentAdvice(static_cast<std::uint16_t>(months))) << months;
  }
}

TEST(EnrolmentAdvice, ExactTexts) {
  EXPECT_EQ(EnrolmentAdvice(40),
            "40  Aylıksınız..ve du duruma göre : \r"
            "Anaokulu ve uygulama sınıflarına KAYIT yaptırabilirsiniz");
  EXPECT_EQ(EnrolmentAdvice(600), "600  Aylıksınız..\rOkul veya öğrenme çağındasınız!");
  EXPECT_EQ(EnrolmentAdvice(50),
            "50  Aylıksınız..ve du duruma göre : \rAna sınıflarına, \r"
            "Anaokulu ve uygulama sınıflarına KAYIT yaptırabilirsiniz");
  EXPECT_EQ(EnrolmentAdvice(62),
            "62  Aylıksınız..ve du duruma göre : \r"
            "Velisinin yazılı isteği bulunanlar da ilkokul BİRİNCİ SINIFA kaydedilir.\r"
            "Velisinin yazılı isteği YOKSA Anaokulu ve Ana sınıflarına\r"
            "KAYIT yaptırabilir");
  EXPECT_EQ(EnrolmentAdvice(67),
            "67  Aylıksınız..ve du duruma göre : \r"
            "İlkokulların birinci sınıfına kayıt edilebilir.Ayrıca,\r"
            "velinin vereceği dilekçe ile okul öncesi eğitime yönlendirebilir\r"
            "veya kayıtlarını bir yıl erteleyebilirler.");
  EXPECT_EQ(EnrolmentAdvice(70),
            "70  Aylıksınız..ve du duruma göre : \r"
            "İlkokulların KESİN kayıt yaşındasınız.Fakat, ilkokula başlamaya hazır olmadığını\r"
            "sağlık raporu ile belgeleyenler okul öncesi eğitime yönlendirebilir\r"
            "veya kayıtlarını bir yıl erteleyebilirler.");
}

}  // namespace
}  // namespace yas
