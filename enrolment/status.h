// SPDX-License-Identifier: GPL-3.0-or-later
// A child's months of age and status under a rule set, and the birth dates each status
// spans in a school year.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <vector>

#include "enrolment/rule_set.h"

namespace yas::enrolment {

// The day the months are counted to for the school year that starts in `schoolYear`
// (for "2025–2026", 2025): the rule set's reference day of that year.
std::chrono::year_month_day ReferenceDay(const RuleSet& rules, int schoolYear);

// Whole calendar months from `birth` to `reference` (birth <= reference). Month k is
// completed on the birth day of the k-th later month, or on that month's last day when
// it is shorter: born 31 January, one month is completed on 28 (29) February.
int CompletedCalendarMonths(std::chrono::year_month_day birth,
                            std::chrono::year_month_day reference) noexcept;

// The months the rule set counts from `birth` to `reference` (birth <= reference).
int MonthsOfAge(const RuleSet& rules, std::chrono::sys_days birth,
                std::chrono::sys_days reference) noexcept;

// The band that holds `months` (every count from 0 up has one).
std::size_t BandOf(const RuleSet& rules, int months) noexcept;

struct Evaluation {
  int months;
  std::size_t band;  // index into rules.bands
};

// Months and band at the school year's reference day; none for a birth after that day.
std::optional<Evaluation> Evaluate(const RuleSet& rules, int schoolYear,
                                   std::chrono::sys_days birth) noexcept;

// The school year whose enrolment is current on `today`: this year's until its
// reference day, the next from the day after.
int CurrentSchoolYear(const RuleSet& rules, std::chrono::year_month_day today);

// The rule set in force on `today`: the one that came into force last, not after today.
// None when none has come into force yet.
const RuleSet* InForce(const std::vector<RuleSet>& sets, std::chrono::year_month_day today);

// The birth dates that give one band's status in a school year; an open end has none.
// `empty` when no birth date from 1 January 1601 to the reference day gives the band.
struct BirthRange {
  std::size_t band;
  bool empty = false;
  std::optional<std::chrono::sys_days> first;  // none: open towards the past
  std::optional<std::chrono::sys_days> last;
};

// One range per band, in the rule set's band order.
std::vector<BirthRange> BirthRanges(const RuleSet& rules, int schoolYear);

}  // namespace yas::enrolment
