// SPDX-License-Identifier: GPL-3.0-or-later
#include "age/calculate.h"

#include <optional>

#include "age/age_breakdown.h"
#include "age/enrolment_advice.h"
#include "calendars/hijri.h"
#include "calendars/rumi.h"

namespace yas {
namespace {

struct ReadDates {
  DateValue birth;
  DateValue today;
  DateValue reference;  // the date the age is counted to
};

// The read steps without their guard: none when the 30-September date does not form
// under the regional settings.
std::optional<ReadDates> ReadUnguarded(CalculateControls& window, const DateServices& dates) {
  const DateValue birth = window.DateTimePicker1Date();
  const DateValue today = dates.Today();
  if (!window.CheckBox1Checked()) return ReadDates{birth, today, today};

  if (DecodeGregorian(today).month >= 9) {  // the cut-off is this year's, or past
    window.ShowMessage(messages::kOptionRefused);
    window.SetCheckBox1Checked(false);
    return ReadDates{birth, today, today};
  }

  const auto cutOff = dates.ShortDateParse("30.09." + std::to_string(dates.CurrentYear()));
  if (!cutOff) return std::nullopt;
  return ReadDates{birth, today, *cutOff.date};
}

// The guarded read steps: the picker's date, today and the date the age is counted to.
// The clock and the picker belong to the window and report a failure by throwing. Any
// failure here, and a 30-September date that does not form, is told as a date to enter
// again; none is returned then, and the command ends.
std::optional<ReadDates> ReadGuarded(CalculateControls& window, const DateServices& dates) {
  std::optional<ReadDates> read;
  try {
    read = ReadUnguarded(window, dates);
  } catch (...) {
    read.reset();
  }
  if (!read) window.ShowMessage(messages::kBadDate);
  return read;
}

std::string YearsLivedText(const AgeBreakdown& age) {
  const unsigned shown = age.days != 0 ? age.years + 1u : age.years;
  return std::to_string(shown) + " YAŞINDASINIZ..";
}

}  // namespace

void Button1Click(CalculateControls& window, const DateServices& dates) {
  window.SetLabel2Caption("");

  const std::optional<ReadDates> read = ReadGuarded(window, dates);
  if (!read) return;

  const DateValue birth = read->birth;
  if (read->today < birth) {
    window.ShowMessage(messages::kFutureBirth);
    window.FocusDateTimePicker1();
    return;
  }

  if (window.HicriBtnChecked()) ShowHicriDate(window.Label5(), window, birth);
  if (window.RumiBtnChecked()) ShowRumiDate(window.Label5(), window, birth);

  const AgeBreakdown age = ComputeAgeBreakdown(birth, read->reference);
  window.SetLabel1Caption(std::to_string(age.years) + " Yıl " + std::to_string(age.months) +
                          " Ay " + std::to_string(age.days) + "  Gün Yaşadınız");
  window.SetLabel4Caption(YearsLivedText(age));
  if (const auto advice = EnrolmentAdvice(age.totalMonths)) window.SetLabel2Caption(*advice);
}

}  // namespace yas
