// The cost of one date through the program's arithmetic, against the floor of one
// std::chrono conversion from a day count to a calendar date.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>

#include "age/age_breakdown.h"
#include "age/calculate.h"
#include "age/enrolment_advice.h"

namespace {

using namespace std::chrono;

void Require(bool ok, const char* what) {
  if (!ok) {
    std::cerr << "benchmark result check failed: " << what << '\n';
    std::abort();
  }
}

// Dates spread over the range, so branch prediction sees real variety.
std::vector<yas::DateValue> SampleDates() {
  std::vector<yas::DateValue> dates;
  for (sys_days d = sys_days{1950y / January / 1}; d < sys_days{2025y / January / 1}; d += days{37}) {
    dates.push_back(yas::FromSysDays(d));
  }
  return dates;
}

void ChronoFloor(benchmark::State& state) {
  Require(year_month_day{sys_days{2024y / March / 5}} == 2024y / March / 5, "chrono round trip");
  sys_days day = sys_days{1950y / January / 1};
  for (auto _ : state) {
    benchmark::DoNotOptimize(day);
    const year_month_day ymd{day};
    benchmark::DoNotOptimize(ymd);
    day += days{37};
    if (day > sys_days{2025y / January / 1}) day = sys_days{1950y / January / 1};
  }
}
BENCHMARK(ChronoFloor);

void Breakdown(benchmark::State& state) {
  const yas::AgeBreakdown expected{74, 6, 2, 26};
  Require(yas::ComputeAgeBreakdown(yas::FromYmd(2018y / March / 15), yas::FromYmd(2024y / June / 10)) ==
              expected,
          "breakdown of a worked example");
  const auto dates = SampleDates();
  const yas::DateValue reference = yas::FromYmd(2025y / January / 1);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(yas::ComputeAgeBreakdown(dates[i], reference));
    if (++i == dates.size()) i = 0;
  }
}
BENCHMARK(Breakdown);

void Advice(benchmark::State& state) {
  Require(yas::EnrolmentAdvice(600) == "600  Aylıksınız..\rOkul veya öğrenme çağındasınız!",
          "advice text");
  std::uint16_t months = 30;
  for (auto _ : state) {
    benchmark::DoNotOptimize(yas::EnrolmentAdvice(months));
    months = static_cast<std::uint16_t>(months == 80 ? 30 : months + 1);
  }
}
BENCHMARK(Advice);

// The whole command on a window substitute that shows no message box.
class QuietWindow final : public yas::CalculateControls, public yas::CaptionLabel {
 public:
  yas::DateValue picker = 0;
  std::string label1, label2, label4, label5;
  yas::DateValue DateTimePicker1Date() const override { return picker; }
  void FocusDateTimePicker1() override {}
  bool CheckBox1Checked() const override { return false; }
  void SetCheckBox1Checked(bool) override {}
  bool HicriBtnChecked() const override { return false; }
  bool RumiBtnChecked() const override { return false; }
  void SetLabel1Caption(const std::string& text) override { label1 = text; }
  void SetLabel2Caption(const std::string& text) override { label2 = text; }
  void SetLabel4Caption(const std::string& text) override { label4 = text; }
  CaptionLabel& Label5() override { return *this; }
  void SetCaption(const std::string& text) override { label5 = text; }
  void ShowMessage(const std::string&) override {}
};

void Command(benchmark::State& state) {
  yas::FixedClock clock{2024y / June / 10};
  yas::DateSettings settings;
  settings.shortFormat = "d.MM.yyyy";
  const yas::DateServices dates{clock, settings};
  QuietWindow window;
  window.picker = yas::FromYmd(2018y / March / 15);
  yas::Button1Click(window, dates);
  Require(window.label1 == "6 Yıl 2 Ay 26  Gün Yaşadınız", "command labels");
  const auto samples = SampleDates();
  std::size_t i = 0;
  for (auto _ : state) {
    window.picker = samples[i];
    yas::Button1Click(window, dates);
    benchmark::DoNotOptimize(window.label1.data());
    if (++i == samples.size()) i = 0;
  }
}
BENCHMARK(Command);

}  // namespace
