// SPDX-License-Identifier: GPL-3.0-or-later
// Enrolment rule sets: which status a child has at each age in completed months, as
// decreed by a regulation. Each set is a JSON file; the code below only computes.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace yas::enrolment {

// How the months of age are counted at the reference day.
enum class MonthCount {
  Calendar,  // whole calendar months completed (a month is completed on the same day of a
             // later month, or on that month's last day when it is shorter)
  Mean,      // whole 30.4375-day units of the days lived, as the main window counts them
};

// Ages from `from` to `to` months, both inclusive; no `to` for the last, open band.
struct Band {
  int from = 0;
  std::optional<int> to;
  std::string code;   // [A-Z0-9_]+, written into the list's Durum column
  std::string label;  // a short Turkish meaning (the code when the file gives none)
  std::string text;   // the Turkish explanation written into Açıklama
};

struct RuleSet {
  std::string id;          // "2019"
  std::string name;        // Turkish, for people
  std::string regulation;  // the regulation it comes from, cited
  std::chrono::year_month_day inForceFrom;
  std::chrono::month_day referenceDay;  // the day of the school year's first year counted to
  MonthCount monthCount = MonthCount::Calendar;
  std::vector<Band> bands;  // rising, from 0 months, without gaps or overlaps, the last open
};

// Why a rule file was refused: a Turkish sentence naming the file and the fault.
struct RuleSetError {
  std::string message;
};

using RuleSetResult = std::variant<RuleSet, RuleSetError>;

// Reads and checks a rule set. `fileName` only names the file in messages. Refused: a
// file that is not JSON, an unknown or missing key, a value of the wrong kind or out of
// range (a date that does not exist, a code with other characters, HATA as a code), and
// bands that do not cover every age from 0 months exactly once.
RuleSetResult ParseRuleSet(std::string_view json, std::string_view fileName);
RuleSetResult LoadRuleSet(const std::string& path);

// The status code that marks a row whose birth date cannot be used.
inline constexpr std::string_view kErrorCode = "HATA";

// The most bands a rule file may have: one a month from 0 to 1199 and an open one from
// 1200. A window or a counter holding a status index in 16 bits holds any rule set.
inline constexpr std::size_t kMaxBands = 1201;

}  // namespace yas::enrolment
