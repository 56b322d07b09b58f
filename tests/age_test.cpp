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
// in both directions with truncating division and a remainder signed like n.
TEST(AddMonths, StepsCalendarMonths) {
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
  };
  for (const Row& row : rows) {
    EXPECT_EQ(AddMonths(FromYmd(row.from), row.n), FromYmd(row.to)) << Iso(row.from) << " + " << row.n;
  }
  EXPECT_EQ(AddYears(FromYmd(2020y / February / 29), -4), FromYmd(2016y / February / 29));
  EXPECT_EQ(AddYears(FromYmd(2020y / February / 29), 1), FromYmd(2021y / February / 28));
}

TEST(AddMonths, KeepsTheTimeOfDay) {
  EXPECT_EQ(AddMonths(FromYmd(2024y / January / 31) + 0.25, 1), FromYmd(2024y / February / 29) + 0.25);
  // Before day 0 the fraction counts away from zero: -59.25 is 1 November 1899, 06:00.
  EXPECT_EQ(AddMonths(FromYmd(1899y / November / 1) - 0.25, 1), FromYmd(1899y / December / 1) - 0.25);
  EXPECT_EQ(AddMonths(FromYmd(1899y / November / 30) - 0.25, 1), 0.25);  // day 0 itself
}

// Spans take their dates in either order and truncate toward zero.
TEST(Spans, DistanceInEitherOrder) {
  const DateValue a = FromYmd(2000y / January / 1);
  const DateValue b = FromYmd(2024y / March / 5);
  EXPECT_EQ(WholeDaysBetween(a, b), 8830);
  EXPECT_EQ(WholeDaysBetween(b, a), 8830);
  EXPECT_EQ(WholeMonthsBetween(a, b), 290);  // 8830 / 30.4375 = 290.1
  EXPECT_EQ(WholeMonthsBetween(b, a), 290);
  EXPECT_EQ(WholeYearsBetween(a, b), 24);
  EXPECT_EQ(WholeYearsBetween(a, a + 365.24), 0);
  EXPECT_EQ(WholeYearsBetween(a, a + 365.25), 1);
  EXPECT_EQ(WholeMonthsBetween(a, a + 30.4375), 1);
  EXPECT_EQ(WholeMonthsBetween(a, a + 30), 0);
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

// A time of day counts in every span: these rows differ from those of the same dates
// as whole days (in brackets), so the time may not be dropped. Worked by hand from the
// span rules.
TEST(AgeBreakdown, TimeOfDayCounts) {
  struct Row { DateValue birth, reference; AgeBreakdown age; };
  const Row rows[] = {
      // 365.3 days: 12.0016 mean months and 1.0002 mean years, nothing left over
      // (whole days: 365, {11, 0, 11, 31}).
      {FromYmd(2001y / January / 1), FromYmd(2002y / January / 1) + 0.3, {12, 1, 0, 0}},
      // 29.25 days (whole days: 30, {0, 0, 0, 30}).
      {FromYmd(2000y / March / 1) + 0.75, FromYmd(2000y / March / 31), {0, 0, 0, 29}},
  };
  for (const Row& row : rows) {
    const AgeBreakdown got = ComputeAgeBreakdown(row.birth, row.reference);
    EXPECT_EQ(got, row.age) << row.birth << " to " << row.reference << ": " << got.totalMonths
                            << "; " << got.years << ", " << got.months << ", " << got.days;
  }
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
  EXPECT_EQ(*EnrolmentAdvice(40),
            "40  Aylıksınız..ve du duruma göre : \r"
            "Anaokulu ve uygulama sınıflarına KAYIT yaptırabilirsiniz");
  EXPECT_EQ(*EnrolmentAdvice(600), "600  Aylıksınız..\rOkul veya öğrenme çağındasınız!");
  EXPECT_EQ(*EnrolmentAdvice(50),
            "50  Aylıksınız..ve du duruma göre : \rAna sınıflarına, \r"
            "Anaokulu ve uygulama sınıflarına KAYIT yaptırabilirsiniz");
  EXPECT_EQ(*EnrolmentAdvice(62),
            "62  Aylıksınız..ve du duruma göre : \r"
            "Velisinin yazılı isteği bulunanlar da ilkokul BİRİNCİ SINIFA kaydedilir.\r"
            "Velisinin yazılı isteği YOKSA Anaokulu ve Ana sınıflarına\r"
            "KAYIT yaptırabilir");
  EXPECT_EQ(*EnrolmentAdvice(67),
            "67  Aylıksınız..ve du duruma göre : \r"
            "İlkokulların birinci sınıfına kayıt edilebilir.Ayrıca,\r"
            "velinin vereceği dilekçe ile okul öncesi eğitime yönlendirebilir\r"
            "veya kayıtlarını bir yıl erteleyebilirler.");
  EXPECT_EQ(*EnrolmentAdvice(70),
            "70  Aylıksınız..ve du duruma göre : \r"
            "İlkokulların KESİN kayıt yaşındasınız.Fakat, ilkokula başlamaya hazır olmadığını\r"
            "sağlık raporu ile belgeleyenler okul öncesi eğitime yönlendirebilir\r"
            "veya kayıtlarını bir yıl erteleyebilirler.");
}

}  // namespace
}  // namespace yas
