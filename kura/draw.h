// SPDX-License-Identifier: GPL-3.0-or-later
// The draw list, the draw and its check. Every applicant who can take part gets a draw
// number in the list's order; the others are listed apart with the reason. The list's
// fingerprint is the SHA-256 of its normal form (FingerprintText); each applicant's key
// is DrawKey(seed, fingerprint, number); within a group, places go to the children placed
// without a draw first, then tier by tier in key order, and everyone else is on the
// reserve list in the same order. No Qt.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "classlist/class_list.h"
#include "enrolment/rule_set.h"
#include "formats/table.h"
#include "kura/plan.h"

namespace yas::kura {

// A child's row of the applicants' list as the class-list engine judged it.
struct ListChild {
  std::size_t record = 0;  // the row's number in the sheet, from 1
  formats::Row cells;
  classlist::RowResult result;
  std::string birthText;  // the birth-date cell as written, white space around it dropped
};

struct ApplicantList {
  std::string source;  // the file's name
  std::vector<std::string> header;
  std::vector<ListChild> children;
};

// Reads the applicants with the class-list engine: its sheet, header and birth-date
// column found as for a class list, every child's months at the plan's school year.
std::variant<ApplicantList, classlist::ListFailure> ReadApplicants(formats::RowReader& reader,
                                                                   const enrolment::RuleSet& rules,
                                                                   const classlist::ListOptions& options);

enum class Exclusion {
  None,
  DateError,        // HATA: the birth date cannot be used
  OutsideGroups,    // no group takes the months
  DeferredUnknown,  // of a group's deferred months, but the list does not say deferred
  UnclearCell,      // a tier's, the no-draw or the deferred column holds neither yes nor no
  DuplicateId,      // the same T.C. number as an earlier applicant
  DuplicateNameBirth,  // the same name and birth date as an earlier applicant
};

struct Applicant {
  std::size_t child = 0;    // index into ApplicantList::children
  std::size_t record = 0;   // the row's number in the sheet
  unsigned number = 0;      // the draw number, from 1; 0 for one who cannot take part
  std::string id;           // T.C. number, digits only
  std::string name;         // the name cells joined, spaces tidied
  std::optional<std::chrono::sys_days> birth;
  int months = 0;
  int group = -1;           // index into the plan's groups
  int tier = 0;             // index into ResolvedPlan::tiers
  bool noDraw = false;      // placed without a draw
  bool deferred = false;    // counted in by the group's deferred months
  Exclusion exclusion = Exclusion::None;
  std::string reason;       // Turkish, for one who cannot take part
};

struct DrawList {
  std::vector<Applicant> applicants;  // taking part, by draw number
  std::vector<Applicant> excluded;    // in the list's order
  std::string fingerprint;            // SHA-256 of FingerprintText, hex
};

DrawList MakeDrawList(const ApplicantList& list, const ResolvedPlan& plan);

// The normal form the fingerprint is taken of: the line "yasliste kura listesi 1", then
// one line per applicant taking part, by draw number, then one per applicant who cannot,
// in the list's order. Fields are separated by a tab, lines end with a line feed:
//   number  T.C.  name  birth (yyyy-mm-dd)  months  group  tier  K (without a draw) or -
//   -       T.C.  name  birth (yyyy-mm-dd), else the birth-date cell as written   reason code
// The name is the name cells' words joined by one space, as the file writes them.
std::string FingerprintText(const DrawList& list, const ResolvedPlan& plan, const ApplicantList& source);

// "Ayşe Yılmaz" → "Ay*** Yıl***": two letters of each given name, three of the surname.
std::string MaskName(std::string_view name);

enum class Outcome { Placed, NoDraw, Reserve };

struct Placement {
  std::size_t applicant = 0;  // index into DrawList::applicants
  Outcome outcome = Outcome::Placed;
  int group = 0;
  int section = -1;    // index into the group's sections; -1 where it has none, or in reserve
  unsigned order = 0;  // from 1: the place within the group, or the reserve rank
  std::string key;     // DrawKey; empty for a child placed without a draw
};

struct GroupResult {
  std::vector<Placement> placed;   // without a draw first, then by tier and key
  std::vector<Placement> reserve;  // by tier and key
};

struct DrawResult {
  std::string seed;  // as typed, white space around it dropped
  std::string fingerprint;
  std::string planDigest;
  std::vector<GroupResult> groups;
};

// The draw; a Turkish sentence where it cannot be held: an empty seed, more children
// placed without a draw than a group has places.
std::variant<DrawResult, std::string> Draw(const ResolvedPlan& plan, const DrawList& list,
                                           std::string_view seed);

// The result kept as a JSON file beside the record, for the check: fingerprint, plan
// digest, seed, and each applicant's draw number, outcome, group, section, order and key.
std::string ResultJson(const DrawResult& result, const DrawList& list, const ResolvedPlan& plan);

// A kept result compared with the one recomputed from the list, the plan and the seed.
struct CheckReport {
  bool same = false;
  bool listChanged = false;  // fingerprints differ
  bool planChanged = false;
  bool seedChanged = false;
  std::vector<std::string> differences;  // Turkish sentences, the causes first
};
std::variant<CheckReport, std::string> CheckDraw(std::string_view keptJson, const DrawResult& recomputed,
                                                 const DrawList& list, const ResolvedPlan& plan);

}  // namespace yas::kura
