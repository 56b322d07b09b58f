// SPDX-License-Identifier: GPL-3.0-or-later
// The enrolment rules engine: the installed rule sets, month counts, statuses, birth-date
// ranges and the refusal of broken rule files.
#include <gtest/gtest.h>

#include <sstream>

#include "age/age_breakdown.h"
#include "age/enrolment_advice.h"
#include "dates/date_value.h"
#include "enrolment/rule_set.h"
#include "enrolment/status.h"
#include "tests/iso_date.h"

namespace yas::enrolment {
namespace {

using namespace std::chrono;

RuleSet Installed(const std::string& id) {
  const RuleSetResult result = LoadRuleSet(std::string(YAS_RULES_DIR) + "/" + id + ".json");
  if (const auto* error = std::get_if<RuleSetError>(&result)) {
    ADD_FAILURE() << error->message;
    return {};
  }
  return std::get<RuleSet>(result);
}

std::string CodeAt(const RuleSet& rules, int schoolYear, year_month_day birth) {
  const auto evaluation = Evaluate(rules, schoolYear, sys_days{birth});
  return evaluation ? rules.bands[evaluation->band].code : "after reference";
}

// Every band edge of both installed sets, by the months counted (rows from the two
// regulations' tables).
TEST(RuleSets, BandEdges) {
  struct Row { const char* set; int months; const char* code; };
  const Row rows[] = {
      {"2019", 0, "YAS_DISI"}, {"2019", 35, "YAS_DISI"},
      {"2019", 36, "ANAOKULU_YER_VARSA"}, {"2019", 44, "ANAOKULU_YER_VARSA"},
      {"2019", 45, "OKUL_ONCESI_YER_VARSA"}, {"2019", 56, "OKUL_ONCESI_YER_VARSA"},
      {"2019", 57, "OKUL_ONCESI"}, {"2019", 65, "OKUL_ONCESI"},
      {"2019", 66, "ILKOKUL_ISTEGE_BAGLI"}, {"2019", 68, "ILKOKUL_ISTEGE_BAGLI"},
      {"2019", 69, "ILKOKUL"}, {"2019", 71, "ILKOKUL"},
      {"2019", 72, "ILKOKUL_ZORUNLU"}, {"2019", 1200, "ILKOKUL_ZORUNLU"},
      {"2013", 0, "YAS_DISI"}, {"2013", 35, "YAS_DISI"},
      {"2013", 36, "ANAOKULU"}, {"2013", 47, "ANAOKULU"},
      {"2013", 48, "ANA_SINIFI"}, {"2013", 59, "ANA_SINIFI"},
      {"2013", 60, "ILKOKUL_VELI_ISTEGI"}, {"2013", 65, "ILKOKUL_VELI_ISTEGI"},
      {"2013", 66, "ILKOKUL_ERTELENEBILIR"}, {"2013", 68, "ILKOKUL_ERTELENEBILIR"},
      {"2013", 69, "ILKOKUL_KESIN"}, {"2013", 71, "ILKOKUL_KESIN"},
      {"2013", 72, "OKUL_CAGI"},
  };
  const RuleSet sets[] = {Installed("2019"), Installed("2013")};
  for (const Row& row : rows) {
    const RuleSet& rules = std::string(row.set) == "2019" ? sets[0] : sets[1];
    EXPECT_EQ(rules.bands[BandOf(rules, row.months)].code, row.code) << row.set << " " << row.months;
  }
}

// Worked dates under the 2019 rules: a month of birth decides, whatever the day.
TEST(RuleSets, CalendarMonthsAtTheEndOfSeptember) {
  const RuleSet rules = Installed("2019");
  struct Row { year_month_day birth; int year; int months; const char* code; };
  const Row rows[] = {
      {2018y / January / 1, 2024, 80, "ILKOKUL_ZORUNLU"},
      {2018y / January / 31, 2024, 80, "ILKOKUL_ZORUNLU"},
      {2019y / December / 31, 2025, 69, "ILKOKUL"},
      {2019y / September / 30, 2025, 72, "ILKOKUL_ZORUNLU"},
      {2019y / October / 1, 2025, 71, "ILKOKUL"},
      {2020y / March / 31, 2025, 66, "ILKOKUL_ISTEGE_BAGLI"},
      {2020y / April / 1, 2025, 65, "OKUL_ONCESI"},
      {2022y / September / 30, 2025, 36, "ANAOKULU_YER_VARSA"},
      {2022y / October / 1, 2025, 35, "YAS_DISI"},
      {2025y / September / 30, 2025, 0, "YAS_DISI"},
  };
  for (const Row& row : rows) {
    const auto evaluation = Evaluate(rules, row.year, sys_days{row.birth});
    ASSERT_TRUE(evaluation.has_value()) << Iso(row.birth);
    EXPECT_EQ(evaluation->months, row.months) << Iso(row.birth);
    EXPECT_EQ(rules.bands[evaluation->band].code, row.code) << Iso(row.birth);
  }
  EXPECT_FALSE(Evaluate(rules, 2025, sys_days{2025y / October / 1}).has_value());
}

// Calendar months against a count made by walking forward one day at a time from every
// birth day of 2015-2020 for eight years: a month is completed on each day that has the
// birth day's number, or on a month's last day when the birth day is past it.
TEST(RuleSets, CalendarMonthsAgainstDayByDayCount) {
  std::int64_t compared = 0;
  for (sys_days birth{2015y / January / 1}; birth <= sys_days{2020y / December / 31};
       birth += days{1}) {
    const unsigned birthDay = unsigned{year_month_day{birth}.day()};
    int completed = 0;
    for (sys_days d = birth; d <= birth + days{8 * 366}; d += days{1}) {
      const year_month_day ymd{d};
      if (d != birth) {
        const bool monthEnd = year_month_day{d + days{1}}.day() == day{1};
        if (unsigned{ymd.day()} == birthDay || (monthEnd && birthDay > unsigned{ymd.day()})) {
          ++completed;
        }
      }
      const int counted = CompletedCalendarMonths(year_month_day{birth}, ymd);
      if (counted != completed) {
        FAIL() << Iso(birth) << " to " << Iso(d) << ": " << counted << " != " << completed;
      }
      ++compared;
    }
  }
  EXPECT_GT(compared, 6'000'000);
}

// The "2013" set gives the main window's months and advice lines on 30 September of
// every year from 2013 to 2030, for every birth day of the ten years before.
TEST(RuleSets, MeanMonthsMatchTheMainWindow) {
  const RuleSet rules = Installed("2013");
  for (int y = 2013; y <= 2030; ++y) {
    const sys_days reference{year{y} / September / 30};
    for (sys_days birth = reference - days{3653}; birth <= reference; birth += days{1}) {
      const auto evaluation = Evaluate(rules, y, birth);
      ASSERT_TRUE(evaluation.has_value());
      const AgeBreakdown window = ComputeAgeBreakdown(FromSysDays(birth), FromSysDays(reference));
      ASSERT_EQ(evaluation->months, window.totalMonths) << Iso(birth) << " in " << y;

      // The window's advice: the months, a head, then lines each after a carriage return.
      const std::optional<std::string> advice = EnrolmentAdvice(window.totalMonths);
      std::string lines;
      if (advice) lines = advice->substr(advice->find('\r') + 1);
      std::replace(lines.begin(), lines.end(), '\r', '\n');
      ASSERT_EQ(rules.bands[evaluation->band].text, lines) << Iso(birth) << " in " << y;
    }
  }
}

// The first and last birth day of each status in a school year (the 2025 rows are the
// worked ranges of the 2019 regulation), and at every edge the day outside belongs to
// the neighbouring status.
TEST(RuleSets, BirthRanges) {
  const RuleSet rules = Installed("2019");
  const std::vector<BirthRange> ranges = BirthRanges(rules, 2025);
  const auto find = [&](std::string_view code) {
    for (const BirthRange& r : ranges) {
      if (rules.bands[r.band].code == code) return r;
    }
    ADD_FAILURE() << code;
    return BirthRange{};
  };
  const BirthRange compulsory = find("ILKOKUL_ZORUNLU");
  EXPECT_FALSE(compulsory.first.has_value());
  EXPECT_EQ(compulsory.last, sys_days{2019y / September / 30});
  EXPECT_EQ(find("ILKOKUL").first, sys_days{2019y / October / 1});
  EXPECT_EQ(find("ILKOKUL").last, sys_days{2019y / December / 31});
  EXPECT_EQ(find("ILKOKUL_ISTEGE_BAGLI").first, sys_days{2020y / January / 1});
  EXPECT_EQ(find("ILKOKUL_ISTEGE_BAGLI").last, sys_days{2020y / March / 31});
  EXPECT_EQ(find("YAS_DISI").last, sys_days{2025y / September / 30});

  for (const char* id : {"2019", "2013"}) {
    const RuleSet set = Installed(id);
    for (int y : {2013, 2024, 2025, 2028}) {
      for (const BirthRange& r : BirthRanges(set, y)) {
        const std::string code = set.bands[r.band].code;
        ASSERT_FALSE(r.empty) << id << " " << y << " " << code;
        ASSERT_TRUE(r.last.has_value());
        EXPECT_EQ(CodeAt(set, y, year_month_day{*r.last}), code) << id << " " << y;
        EXPECT_NE(CodeAt(set, y, year_month_day{*r.last + days{1}}), code) << id << " " << y;
        if (r.first) {
          EXPECT_EQ(CodeAt(set, y, year_month_day{*r.first}), code) << id << " " << y;
          EXPECT_NE(CodeAt(set, y, year_month_day{*r.first - days{1}}), code) << id << " " << y;
        }
      }
    }
  }
}

TEST(RuleSets, SchoolYearAndRulesInForce) {
  std::vector<RuleSet> sets{Installed("2013"), Installed("2019")};
  // The school year turns the day after the reference day.
  EXPECT_EQ(CurrentSchoolYear(sets[1], 2025y / January / 1), 2025);
  EXPECT_EQ(CurrentSchoolYear(sets[1], 2025y / September / 30), 2025);
  EXPECT_EQ(CurrentSchoolYear(sets[1], 2025y / October / 1), 2026);
  EXPECT_EQ(CurrentSchoolYear(sets[1], 2025y / December / 31), 2026);
  // The newest set that has come into force, whatever the order of the list.
  EXPECT_EQ(InForce(sets, 2019y / July / 9)->id, "2013");
  EXPECT_EQ(InForce(sets, 2019y / July / 10)->id, "2019");
  std::swap(sets[0], sets[1]);
  EXPECT_EQ(InForce(sets, 2026y / December / 14)->id, "2019");
  EXPECT_EQ(InForce(sets, 2013y / August / 13), nullptr);
}

// A rule file that cannot be trusted is refused, naming the file and the fault.
TEST(RuleSets, BrokenFilesAreRefused) {
  const std::string head =
      R"({"id": "2027", "name": "72 ay", "regulation": "Taslak", "in_force_from": "2027-07-01",
          "reference_day": "09-30", "month_count": "calendar", )";
  const std::string good = R"("bands": [{"from": 0, "to": 71, "code": "OKUL_ONCESI", "text": "a"},
                                       {"from": 72, "code": "ILKOKUL", "text": "b"}]})";
  ASSERT_TRUE(std::holds_alternative<RuleSet>(ParseRuleSet(head + good, "taslak.json")));

  struct Row { const char* name; std::string json; const char* fault; };
  const Row rows[] = {
      {"not JSON", "{\"id\": ", "JSON olarak okunamıyor"},
      {"array", "[]", "JSON nesnesi"},
      {"gap",
       head + R"("bands": [{"from": 0, "to": 65, "code": "A", "text": ""},
                          {"from": 72, "code": "B", "text": ""}]})",
       "boşluk var: 66–71 ay"},
      // One month missing would otherwise fall silently to the band below it.
      {"one-month gap",
       head + R"("bands": [{"from": 0, "to": 70, "code": "A", "text": ""},
                          {"from": 72, "code": "B", "text": ""}]})",
       "boşluk var: 71–71 ay"},
      {"one-month gap between later bands, listed out of order",
       head + R"("bands": [{"from": 72, "code": "C", "text": ""},
                          {"from": 0, "to": 59, "code": "A", "text": ""},
                          {"from": 60, "to": 70, "code": "B", "text": ""}]})",
       "boşluk var: 71–71 ay"},
      {"overlap",
       head + R"("bands": [{"from": 0, "to": 72, "code": "A", "text": ""},
                          {"from": 72, "code": "B", "text": ""}]})",
       "çakışıyor"},
      {"no zero", head + R"("bands": [{"from": 1, "code": "A", "text": ""}]})", "0 aydan başlamalı"},
      {"closed end", head + R"("bands": [{"from": 0, "to": 80, "code": "A", "text": ""}]})",
       "açık uçlu olmalı"},
      {"unknown key", head + R"("extra": 1, )" + good, "bilinmeyen anahtar “extra”"},
      {"unknown band key",
       head + R"("bands": [{"from": 0, "code": "A", "text": "", "max": 3}]})",
       "1. bantta bilinmeyen anahtar “max”"},
      {"missing key", R"({"id": "x"})", "“name” anahtarı eksik"},
      {"bad count", std::string(head).replace(head.find("calendar"), 8, "lunar") + good,
       "“month_count”"},
      {"no such day", std::string(head).replace(head.find("2027-07-01"), 10, "2027-02-30") + good,
       "“in_force_from”"},
      {"29 February", std::string(head).replace(head.find("09-30"), 5, "02-29") + good,
       "“reference_day”"},
      {"lower-case code", head + R"("bands": [{"from": 0, "code": "ilkokul", "text": ""}]})",
       "kod “ilkokul”"},
      {"HATA as a code", head + R"("bands": [{"from": 0, "code": "HATA", "text": ""}]})",
       "kod “HATA”"},
      {"negative months", head + R"("bands": [{"from": -1, "code": "A", "text": ""}]})",
       "“from” 0 ile 1200"},
      {"to below from",
       head + R"("bands": [{"from": 0, "to": 5, "code": "A", "text": ""},
                          {"from": 6, "to": 3, "code": "B", "text": ""}]})",
       "küçük"},
      {"same code twice",
       head + R"("bands": [{"from": 0, "to": 5, "code": "A", "text": ""},
                          {"from": 6, "code": "A", "text": ""}]})",
       "iki bantta"},
  };
  for (const Row& row : rows) {
    const RuleSetResult result = ParseRuleSet(row.json, "taslak.json");
    const auto* error = std::get_if<RuleSetError>(&result);
    ASSERT_NE(error, nullptr) << row.name;
    EXPECT_NE(error->message.find("taslak.json"), std::string::npos) << row.name;
    EXPECT_NE(error->message.find(row.fault), std::string::npos) << row.name << ": " << error->message;
  }
  const RuleSetResult missing = LoadRuleSet("/nonexistent/kurallar.json");
  ASSERT_TRUE(std::holds_alternative<RuleSetError>(missing));
  EXPECT_NE(std::get<RuleSetError>(missing).message.find("açılamıyor"), std::string::npos);
}

}  // namespace
}  // namespace yas::enrolment
