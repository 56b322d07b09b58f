// SPDX-License-Identifier: GPL-3.0-or-later
#include "enrolment/status.h"

#include <algorithm>

#include "age/spans.h"
#include "dates/date_value.h"

namespace yas::enrolment {

using namespace std::chrono;

year_month_day ReferenceDay(const RuleSet& rules, int schoolYear) {
  return year{schoolYear} / rules.referenceDay;
}

int CompletedCalendarMonths(year_month_day birth, year_month_day reference) noexcept {
  const int months = (static_cast<int>(reference.year()) - static_cast<int>(birth.year())) * 12 +
                     (static_cast<int>(unsigned{reference.month()}) -
                      static_cast<int>(unsigned{birth.month()}));
  // The month in progress is completed on the birth day, or on the month's last day
  // when the birth day is past it.
  const unsigned monthEnd = unsigned{year_month_day_last{reference.year() / reference.month() / last}.day()};
  const unsigned due = std::min(unsigned{birth.day()}, monthEnd);
  return unsigned{reference.day()} >= due ? months : months - 1;
}

int MonthsOfAge(const RuleSet& rules, sys_days birth, sys_days reference) noexcept {
  if (rules.monthCount == MonthCount::Mean) {
    // The main window's count: whole 30.4375-day units of the days lived.
    return WholeMonthsIn(static_cast<std::int32_t>((reference - birth).count()));
  }
  return CompletedCalendarMonths(year_month_day{birth}, year_month_day{reference});
}

std::size_t BandOf(const RuleSet& rules, int months) noexcept {
  // Bands are sorted and cover every count from 0: the last one starting at or below.
  std::size_t band = 0;
  for (std::size_t i = 1; i < rules.bands.size() && rules.bands[i].from <= months; ++i) band = i;
  return band;
}

std::optional<Evaluation> Evaluate(const RuleSet& rules, int schoolYear, sys_days birth) noexcept {
  const sys_days reference{ReferenceDay(rules, schoolYear)};
  if (birth > reference) return std::nullopt;
  const int months = MonthsOfAge(rules, birth, reference);
  return Evaluation{months, BandOf(rules, months)};
}

int CurrentSchoolYear(const RuleSet& rules, year_month_day today) {
  const int y = static_cast<int>(today.year());
  return today <= ReferenceDay(rules, y) ? y : y + 1;
}

const RuleSet* InForce(const std::vector<RuleSet>& sets, year_month_day today) {
  const RuleSet* best = nullptr;
  for (const RuleSet& rules : sets) {
    if (rules.inForceFrom <= today && (best == nullptr || rules.inForceFrom > best->inForceFrom)) {
      best = &rules;
    }
  }
  return best;
}

std::vector<BirthRange> BirthRanges(const RuleSet& rules, int schoolYear) {
  const sys_days reference{ReferenceDay(rules, schoolYear)};
  const sys_days earliest{kFirstDate};
  const auto months = [&](sys_days birth) { return MonthsOfAge(rules, birth, reference); };

  // The months fall as the birth date rises; find the first birth day in
  // [earliest, reference] for which `pred` holds, given that it holds from there on.
  const auto firstWhere = [&](auto pred) -> std::optional<sys_days> {
    if (!pred(reference)) return std::nullopt;
    sys_days lo = earliest, hi = reference;
    while (lo < hi) {
      const sys_days mid = lo + (hi - lo) / 2;
      if (pred(mid)) hi = mid; else lo = mid + days{1};
    }
    return lo;
  };

  std::vector<BirthRange> ranges;
  for (std::size_t i = 0; i < rules.bands.size(); ++i) {
    const Band& band = rules.bands[i];
    BirthRange range;
    range.band = i;
    // Last birth day old enough for the band: the day before the first one too young.
    const std::optional<sys_days> tooYoung =
        firstWhere([&](sys_days b) { return months(b) < band.from; });
    const sys_days last = tooYoung ? *tooYoung - days{1} : reference;
    if (band.to) {
      const std::optional<sys_days> first =
          firstWhere([&](sys_days b) { return months(b) <= *band.to; });
      range.empty = !first || last < earliest || *first > last;
      range.first = first;
    } else {
      range.empty = last < earliest;
    }
    range.last = last;
    if (range.empty) range.first = range.last = std::nullopt;
    ranges.push_back(range);
  }
  return ranges;
}

}  // namespace yas::enrolment
