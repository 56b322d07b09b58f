// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of one date through the program's arithmetic, against the floor of one
// std::chrono conversion from a day count to a calendar date.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "age/age_breakdown.h"
#include "age/calculate.h"
#include "age/enrolment_advice.h"
#include "calendars/hijri.h"
#include "calendars/rumi.h"

namespace {

using namespace std::chrono;

void Require(bool ok, const char* what) {
  if (!ok) {
    std::cerr << "benchmark result check failed: " << what << '\n';
    std::abort();
  }
}

// The benchmarks of one date walk the same days as the floor: 1950 to 2025 in steps of
// 37 days, so that branch prediction sees real variety and the walk costs the same.
constexpr sys_days kWalkFirst{1950y / January / 1};
constexpr sys_days kWalkLast{2025y / January / 1};

void Step(sys_days& day) {
  day += days{37};
  if (day > kWalkLast) day = kWalkFirst;
}

// Dates spread over the range, so branch prediction sees real variety.
std::vector<yas::DateValue> SampleDates() {
  std::vector<yas::DateValue> dates;
  for (sys_days d = kWalkFirst; d < kWalkLast; d += days{37}) dates.push_back(yas::FromSysDays(d));
  return dates;
}

void ChronoFloor(benchmark::State& state) {
  Require(year_month_day{sys_days{2024y / March / 5}} == 2024y / March / 5, "chrono round trip");
  sys_days day = kWalkFirst;
  for (auto _ : state) {
    benchmark::DoNotOptimize(day);
    const year_month_day ymd{day};
    benchmark::DoNotOptimize(ymd);
    Step(day);
  }
}
BENCHMARK(ChronoFloor);

// Worked examples the results are checked against before timing.
const yas::HijriDate kY2kHijri{24, 9, 1420};          // 1 January 2000
const yas::RumiDate kMidJanuary1990Rumi{2, 1, 1405};  // 15 January 1990
const yas::AgeBreakdown kSixYearsTwoMonths{74, 6, 2, 26};  // 15 March 2018 to 10 June 2024

void ToHijri(benchmark::State& state) {
  Require(yas::ToHijri(yas::FromYmd(2000y / January / 1)) == kY2kHijri, "Hijri of 1 January 2000");
  sys_days day = kWalkFirst;
  for (auto _ : state) {
    benchmark::DoNotOptimize(day);
    benchmark::DoNotOptimize(yas::ToHijri(yas::FromSysDays(day)));
    Step(day);
  }
}
BENCHMARK(ToHijri);

void ToRumi(benchmark::State& state) {
  Require(yas::ToRumi(yas::FromYmd(1990y / January / 15)) == kMidJanuary1990Rumi,
          "Rumi of 15 January 1990");
  sys_days day = kWalkFirst;
  for (auto _ : state) {
    benchmark::DoNotOptimize(day);
    benchmark::DoNotOptimize(yas::ToRumi(yas::FromSysDays(day)));
    Step(day);
  }
}
BENCHMARK(ToRumi);

void Breakdown(benchmark::State& state) {
  Require(yas::ComputeAgeBreakdown(yas::FromYmd(2018y / March / 15),
                                   yas::FromYmd(2024y / June / 10)) == kSixYearsTwoMonths,
          "breakdown of a worked example");
  const yas::DateValue reference = yas::FromSysDays(kWalkLast);
  sys_days day = kWalkFirst;
  for (auto _ : state) {
    benchmark::DoNotOptimize(day);
    benchmark::DoNotOptimize(yas::ComputeAgeBreakdown(yas::FromSysDays(day), reference));
    Step(day);
  }
}
BENCHMARK(Breakdown);

// One birth date through everything the calculation computes: Hijri, Rumi, breakdown.
void ThreeConversions(benchmark::State& state) {
  Require(yas::ToHijri(yas::FromYmd(2000y / January / 1)) == kY2kHijri &&
              yas::ToRumi(yas::FromYmd(1990y / January / 15)) == kMidJanuary1990Rumi &&
              yas::ComputeAgeBreakdown(yas::FromYmd(2018y / March / 15),
                                       yas::FromYmd(2024y / June / 10)) == kSixYearsTwoMonths,
          "worked examples");
  const yas::DateValue reference = yas::FromSysDays(kWalkLast);
  sys_days day = kWalkFirst;
  for (auto _ : state) {
    benchmark::DoNotOptimize(day);
    const yas::DateValue birth = yas::FromSysDays(day);
    benchmark::DoNotOptimize(yas::ToHijri(birth));
    benchmark::DoNotOptimize(yas::ToRumi(birth));
    benchmark::DoNotOptimize(yas::ComputeAgeBreakdown(birth, reference));
    Step(day);
  }
}
BENCHMARK(ThreeConversions);

void EnrolmentAdvice(benchmark::State& state) {
  Require(yas::EnrolmentAdvice(600) == "600  Aylıksınız..\rOkul veya öğrenme çağındasınız!",
          "advice text");
  std::uint16_t months = 30;
  for (auto _ : state) {
    benchmark::DoNotOptimize(yas::EnrolmentAdvice(months));
    months = static_cast<std::uint16_t>(months == 80 ? 30 : months + 1);
  }
}
BENCHMARK(EnrolmentAdvice);

// The whole command on a window substitute that shows no message box.
class QuietWindow final : public yas::CalculateControls, public yas::CaptionLabel {
 public:
  yas::DateValue picker = 0;
  bool hicri = false, rumi = false;
  std::string label1, label2, label4, label5;
  yas::DateValue DateTimePicker1Date() const override { return picker; }
  void FocusDateTimePicker1() override {}
  bool CheckBox1Checked() const override { return false; }
  void SetCheckBox1Checked(bool) override {}
  bool HicriBtnChecked() const override { return hicri; }
  bool RumiBtnChecked() const override { return rumi; }
  void SetLabel1Caption(const std::string& text) override { label1 = text; }
  void SetLabel2Caption(const std::string& text) override { label2 = text; }
  void SetLabel4Caption(const std::string& text) override { label4 = text; }
  CaptionLabel& Label5() override { return *this; }
  void SetCaption(const std::string& text) override { label5 = text; }
  void ShowMessage(const std::string&) override {}
};

// The argument says which calendar buttons are ticked: 0 none, 1 Hijri, 2 Rumi, 3 both.
void Command(benchmark::State& state) {
  yas::FixedClock clock{2024y / June / 10};
  const yas::DateServices dates{clock, yas::ShortDateOrder("d.MM.yyyy")};
  QuietWindow window;
  window.hicri = (state.range(0) & 1) != 0;
  window.rumi = (state.range(0) & 2) != 0;

  // Worked examples: the age, and the calendar captions (Rumi's written last).
  window.picker = yas::FromYmd(2018y / March / 15);
  yas::Button1Click(window, dates);
  Require(window.label1 == "6 Yıl 2 Ay 26  Gün Yaşadınız", "command labels");
  window.picker = yas::FromYmd(2024y / April / 10);
  yas::Button1Click(window, dates);
  Require(!window.hicri || window.rumi ||
              window.label5 == "Hicri Doğum Tarihiniz  : 1 Sevval 1445",
          "Hijri caption");
  window.picker = yas::FromYmd(1990y / January / 15);
  yas::Button1Click(window, dates);
  Require(!window.rumi || window.label5 == "Rumi Doğum Tarihiniz  : 2 KanunuSani 1405",
          "Rumi caption");

  const auto samples = SampleDates();
  std::size_t i = 0;
  for (auto _ : state) {
    window.picker = samples[i];
    yas::Button1Click(window, dates);
    benchmark::DoNotOptimize(window.label1.data());
    if (++i == samples.size()) i = 0;
  }
}
BENCHMARK(Command)->ArgName("calendars")->Arg(0)->Arg(1)->Arg(2)->Arg(3);

}  // namespace
