// SPDX-License-Identifier: GPL-3.0-or-later
// A pre-school draw's plan: the school and its school year, the age groups with their
// places (and sections), the priority tiers within a group, and the columns of the
// applicants' list that say who is placed without a draw and whose first grade was
// deferred. Kept as a small JSON file; no Qt.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "enrolment/rule_set.h"

namespace yas::kura {

struct Section {
  std::string name;  // "A"
  int places = 0;
};

// Children of `fromMonths` to `toMonths` months at the school year's reference day, and
// where `deferredToMonths` is set, those older up to it whose first grade was deferred.
struct Group {
  std::string name;  // "5 yaş"
  int fromMonths = 0;
  int toMonths = 0;
  std::optional<int> deferredToMonths;
  int places = 0;                  // the sum of the sections' places where there are sections
  std::vector<Section> sections;   // none: one class
};

// Applicants whose cell in `column` says yes (or, where `values` are given, holds one
// of them) come before the rest of their group; the first tier that takes a child is
// its tier, and children no tier takes are in the last one, "Diğer başvurular".
struct Tier {
  std::string name;    // "Kayıt alanında oturanlar"
  std::string column;  // the list's header, matched as the list reader matches headers
  std::vector<std::string> values;
};

struct Plan {
  std::string school;
  int schoolYear = 0;      // 2027 for 2027–2028
  std::string rules;       // the rule set's id, "2019"
  std::vector<Group> groups;
  // No `tiers` in the file: the list's registration-area column where it has one.
  std::optional<std::vector<Tier>> tiers;
  // Deferred children of 69–71 months come first in their group, as the regulation gives
  // them priority.
  bool deferredFirst = true;
  std::optional<std::string> noDrawColumn;    // "Kurasız"; the default looks for it
  std::optional<std::string> deferredColumn;  // "Ertelendi"; the default looks for it
};

// The groups of the rule set's regulation with no places yet: "5 yaş" 57–68 months and
// deferred 69–71, "4 yaş" 45–56, "3 yaş" 36–44.
std::vector<Group> DefaultGroups();
Plan DefaultPlan(std::string school, int schoolYear, std::string rules);

// Reads a plan file; a Turkish sentence naming the fault where it is refused (not JSON,
// an unknown key, no groups, a group with no places, overlapping age ranges, sections
// whose places do not add up).
std::variant<Plan, std::string> ParsePlan(std::string_view json);
std::variant<Plan, std::string> LoadPlan(const std::string& path);
// The plan as the file holds it, ParsePlan's inverse.
std::string PlanJson(const Plan& plan);

// The plan with the list's columns found: what the draw and the check work with.
struct ResolvedTier {
  std::string name;
  std::optional<std::size_t> column;  // none for the deferred children's tier and the last
  std::vector<std::string> values;    // folded
  bool deferred = false;              // the deferred children's tier, first where it is
};
struct ResolvedPlan {
  Plan plan;
  // The deferred children's (where deferredFirst and a group takes them), the plan's,
  // then "Diğer başvurular".
  std::vector<ResolvedTier> tiers;
  std::vector<std::string> header;  // the list's columns
  std::optional<std::size_t> noDrawColumn;
  std::optional<std::size_t> deferredColumn;
  std::optional<std::size_t> idColumn;               // "T.C. Kimlik No"
  std::vector<std::size_t> nameColumns;              // "Adı Soyadı", or "Adı" and "Soyadı"
  // SHA-256 of NormalForm(): printed on the record, compared by the check.
  std::string digest;
  // One line per setting that decides the result, in a fixed order.
  std::string NormalForm() const;
};

// Finds the plan's columns in the list's header. A Turkish sentence where a column the
// plan names is missing.
std::variant<ResolvedPlan, std::string> ResolvePlan(const Plan& plan,
                                                    const std::vector<std::string>& header);

}  // namespace yas::kura
