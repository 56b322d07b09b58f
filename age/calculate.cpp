#include "age/calculate.h"

#include <optional>

#include "age/age_breakdown.h"
#include "age/enrolment_advice.h"
#include "calendars/hijri.h"
#include "calendars/rumi.h"

namespace yas {
namespace {

// The date the age is counted to; none when the 30-September date does not form
// under the regional settings (the user has then been told).
std::optional<DateValue> SettleReferenceDate(CalculateControls& window,
                                             const DateServices& dates) {
  const DateValue today = dates.Today();
  if (!window.CheckBox1Checked()) return today;

  if (DecodeGregorian(today).month >= 9) {  // the cut-off is this year's, or past
    window.ShowMessage(messages::kOptionRefused);
    window.SetCheckBox1Checked(false);
    return today;
  }

  const auto cutOff = dates.ShortDateParse("30.09." + std::to_string(dates.CurrentYear()));
  if (!cutOff) {
    window.ShowMessage(messages::kBadDate);
    return std::nullopt;
  }
  return *cutOff.date;
}

std::string YearsLivedText(const AgeBreakdown& age) {
  const unsigned shown = age.days != 0 ? age.years + 1u : age.years;
  return std::to_string(shown) + " YAŞINDASINIZ..";
}

}  // namespace

void Button1Click(CalculateControls& window, const DateServices& dates) {
  window.SetLabel2Caption("");

  const std::optional<DateValue> reference = SettleReferenceDate(window, dates);
  if (!reference) return;

  const DateValue birth = window.DateTimePicker1Date();
  if (dates.Today() < birth) {
    window.ShowMessage(messages::kFutureBirth);
    window.FocusDateTimePicker1();
    return;
  }

  if (window.HicriBtnChecked()) ShowHicriDate(window.Label5(), window, birth);
  if (window.RumiBtnChecked()) ShowRumiDate(window.Label5(), window, birth);

  const AgeBreakdown age = ComputeAgeBreakdown(birth, *reference);
  window.SetLabel1Caption(std::to_string(age.years) + " Yıl " + std::to_string(age.months) +
                          " Ay " + std::to_string(age.days) + "  Gün Yaşadınız");
  window.SetLabel4Caption(YearsLivedText(age));
  if (const auto advice = EnrolmentAdvice(age.totalMonths)) window.SetLabel2Caption(*advice);
}

}  // namespace yas
