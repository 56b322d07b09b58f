// SPDX-License-Identifier: GPL-3.0-or-later
// The applicants read, the draw held, its result kept and checked.
#include "kura/draw.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <tuple>

#include "classlist/birth_date.h"
#include "kura/draw_key.h"

namespace yas::kura {

using nlohmann::json;

namespace {

constexpr std::size_t kMaxSeedBytes = 1000;
// The differences a check lists one by one; past them it counts.
constexpr std::size_t kListedDifferences = 50;

// These codes are written to the kept result and compared as text by CheckDraw, so changing one
// makes results kept earlier differ.
const char* OutcomeCode(Outcome o) {
  switch (o) {
    case Outcome::Placed: return "asil";
    case Outcome::NoDraw: return "kurasiz";
    case Outcome::Reserve: return "yedek";
  }
  return "";
}

// Takes the code as text, not an Outcome, because a kept file may hold any string; an unknown one
// is shown as it stands.
std::string OutcomeWords(const std::string& code) {
  if (code == "asil") return "asıl";
  if (code == "kurasiz") return "kurasız yerleşti";
  if (code == "yedek") return "yedek";
  return code;
}

// What a kept or a recomputed result says of one applicant.
struct Verdict {
  std::string group;
  std::string outcome;
  std::string section;
  unsigned order = 0;
  friend bool operator==(const Verdict&, const Verdict&) = default;
};

// A section is named only where there is one: group "A", code "asil", order 3 and section "B" give
// "A asıl, 3. sıra, B şubesi".
std::string Describe(const Verdict& v) {
  std::string text = v.group + " " + OutcomeWords(v.outcome) + ", " + std::to_string(v.order) + ". sıra";
  if (!v.section.empty()) text += ", " + v.section + " şubesi";
  return text;
}

}  // namespace

std::variant<ApplicantList, classlist::ListFailure> ReadApplicants(formats::RowReader& reader,
                                                                   const enrolment::RuleSet& rules,
                                                                   const classlist::ListOptions& options) {
  // Choosing the sheet already takes rows from the reader and leaves them in sheet.sample, so
  // those have to be replayed before reading on.
  auto chosen = classlist::ChooseSheet(reader, options);
  if (auto* failure = std::get_if<classlist::ListFailure>(&chosen)) return std::move(*failure);
  classlist::SheetLayout& sheet = std::get<classlist::SheetLayout>(chosen);
  const classlist::Layout& layout = sheet.layout;

  ApplicantList list;
  list.source = options.fileName;
  list.header.assign(layout.header.begin(), layout.header.begin() + static_cast<std::ptrdiff_t>(layout.width));
  classlist::ListWalker walker(layout);
  std::size_t record = 0;
  const auto take = [&](const formats::Row& row) {
    // Counted before the row's role is known, so titles and blank rows count too and the record
    // stays the row's place in the sheet.
    ++record;
    if (walker.Next(row) != classlist::RowRole::Child) return;
    const std::size_t column = walker.dateColumn();
    // A row may end before the birth-date column; its birth text is then empty.
    list.children.push_back({record, row, classlist::EvaluateChild(row, layout, column, rules, options.schoolYear),
                             column < row.size() ? std::string(classlist::TrimSpaces(row[column].text)) : ""});
  };
  // The sample goes first: both the walker and the record count depend on seeing the rows in sheet
  // order.
  for (const formats::Row& row : sheet.sample) take(row);
  sheet.sample.clear();
  formats::Row row;
  while (reader.Next(row)) take(row);
  // Next returns false at the end and on an error alike. Without this test a list cut short by a
  // read error would be drawn as if it were whole.
  if (reader.error()) return classlist::ListFailure{reader.error()->message};
  return list;
}

std::variant<DrawResult, std::string> Draw(const ResolvedPlan& plan, const DrawList& list, std::string_view seed) {
  DrawResult result;
  // The trimmed seed goes into every key and into the result, so white space typed around it
  // changes nothing.
  result.seed = std::string(classlist::TrimSpaces(seed));
  if (result.seed.empty()) return std::string("Kura tohumu boş: salonda üretilen sayıları ya da harfleri yazın.");
  if (result.seed.size() > kMaxSeedBytes) return std::string("Kura tohumu çok uzun (en çok 1000 karakter).");
  // DrawKey separates its fields by line feeds, so the seed has to stay on one line for the key's
  // text to have exactly three.
  if (result.seed.find_first_of("\r\n\t") != std::string::npos) {
    return std::string("Kura tohumu tek satır olmalı; satır sonu ya da sekme içeremez.");
  }
  result.fingerprint = list.fingerprint;
  result.planDigest = plan.digest;
  const std::vector<Group>& groups = plan.plan.groups;
  // Applicants carry group indexes into this plan, so the list must have been made with the same
  // plan.
  result.groups.resize(groups.size());

  // Each group's applicants: those placed without a draw in number order, the others by
  // tier, then key.
  std::vector<std::vector<std::tuple<int, std::string, std::size_t>>> drawn(groups.size());
  for (std::size_t i = 0; i < list.applicants.size(); ++i) {
    const Applicant& a = list.applicants[i];
    if (a.noDraw) {
      // Section -1 and order 0 only hold the place; both are settled in the numbering loop below.
      // The key stays empty because nothing is drawn.
      result.groups[a.group].placed.push_back({i, Outcome::NoDraw, a.group, -1, 0, {}});
    } else {
      // Tuples compare field by field: the lower tier first, then the key, then the list index,
      // which decides only between equal keys. All keys are 64 lower-case hex digits, so text
      // order is also numeric order.
      drawn[a.group].emplace_back(a.tier, DrawKey(result.seed, list.fingerprint, a.number), i);
    }
  }
  for (std::size_t g = 0; g < groups.size(); ++g) {
    GroupResult& group = result.groups[g];
    const auto places = static_cast<std::size_t>(groups[g].places);
    // A group exactly filled by children placed without a draw is accepted; everyone drawn then
    // goes to the reserve.
    if (group.placed.size() > places) {
      return groups[g].name + " grubunda kurasız yerleşecek çocuk sayısı (" + std::to_string(group.placed.size()) +
             ") yer sayısını (" + std::to_string(places) + ") aşıyor; kura çekilemez.";
    }
    std::sort(drawn[g].begin(), drawn[g].end());
    // With 3 places, one child placed without a draw and four drawn, the first two by tier and key
    // are placed and the other two become reserves 1 and 2.
    for (auto& [tier, key, index] : drawn[g]) {
      const bool placed = group.placed.size() < places;
      auto& into = placed ? group.placed : group.reserve;
      into.push_back({index, placed ? Outcome::Placed : Outcome::Reserve, static_cast<int>(g), -1,
                      static_cast<unsigned>(into.size() + 1), std::move(key)});
    }
    // Places are numbered in order, those without a draw first; the sections are dealt
    // round in the same order, a full one passed over.
    std::vector<int> left;
    // The places still free in each section, counted down as children are dealt out.
    for (const Section& s : groups[g].sections) left.push_back(s.places);
    std::size_t next = 0;
    // Sections of 2 and 1 places with three children placed give first, second, first: the counts
    // go from 2, 1 to 1, 1, then 1, 0, then 0, 0. The search for a free section ends only if one
    // exists, so the sections' places must add up to at least the number placed.
    for (std::size_t p = 0; p < group.placed.size(); ++p) {
      group.placed[p].order = static_cast<unsigned>(p + 1);
      // A group without sections keeps section -1 and only numbers its places.
      if (left.empty()) continue;
      while (left[next % left.size()] == 0) ++next;
      group.placed[p].section = static_cast<int>(next % left.size());
      --left[next % left.size()];
      // Moves on even when the section still has places, so children are spread round and do not
      // fill one section first.
      ++next;
    }
  }
  return result;
}

std::string ResultJson(const DrawResult& result, const DrawList& list, const ResolvedPlan& plan) {
  json root = {{"kind", "yasliste kura sonucu"}, {"version", 1},
               {"school", plan.plan.school}, {"school_year", plan.plan.schoolYear},
               {"fingerprint", result.fingerprint}, {"plan_digest", result.planDigest}, {"seed", result.seed}};
  json rows = json::array();
  for (const GroupResult& group : result.groups) {
    for (const auto* part : {&group.placed, &group.reserve}) {
      for (const Placement& p : *part) {
        // Groups and sections are written by name, looked up by index, so the plan has to be the
        // one the draw was held with.
        const Group& g = plan.plan.groups[p.group];
        json row = {{"number", list.applicants[p.applicant].number}, {"group", g.name},
                    {"outcome", OutcomeCode(p.outcome)}, {"order", p.order}, {"key", p.key}};
        // Left out where there is no section; CheckDraw reads a missing section as empty text,
        // which matches its own side.
        if (p.section >= 0) row["section"] = g.sections[p.section].name;
        rows.push_back(std::move(row));
      }
    }
  }
  root["results"] = std::move(rows);
  return root.dump(1) + "\n";
}

std::variant<CheckReport, std::string> CheckDraw(std::string_view keptJson, const DrawResult& recomputed,
                                                 const DrawList& list, const ResolvedPlan& plan) {
  // Text that is not JSON gives a discarded value instead of an exception. That is not an object,
  // so it is refused below together with files of another kind.
  const json kept = json::parse(keptJson, nullptr, /*allow_exceptions=*/false);
  const auto kind = kept.is_object() ? kept.find("kind") : kept.end();
  if (kind == kept.end() || *kind != "yasliste kura sonucu") {
    return std::string("Kayıtlı kura sonucu okunamadı: yasliste'nin yazdığı bir sonuç dosyası değil.");
  }
  CheckReport report;
  // A missing field or one of the wrong type throws from at, get or value; the catch turns it into
  // one refusal and drops the report begun so far.
  try {
    const std::string fingerprint = kept.at("fingerprint").get<std::string>();
    const std::string digest = kept.at("plan_digest").get<std::string>();
    const std::string seed = kept.at("seed").get<std::string>();
    // A changed list, plan or seed does not end the check; the applicants are still compared, so
    // the report shows the cause and then its effects.
    if (fingerprint != recomputed.fingerprint) {
      report.listChanged = true;
      report.differences.push_back("Liste değişmiş: kayıttaki parmak izi " + fingerprint + ", bu listeninki " +
                                   recomputed.fingerprint + ".");
    }
    if (digest != recomputed.planDigest) {
      report.planChanged = true;
      report.differences.push_back("Plan farklı: kayıttaki plan parmak izi " + digest + ", bu planınki " +
                                   recomputed.planDigest + ".");
    }
    if (seed != recomputed.seed) {
      report.seedChanged = true;
      report.differences.push_back("Tohum farklı: kayıtta “" + seed + "”, verilen “" + recomputed.seed + "”.");
    }
    // Both maps are keyed by draw number, so differences come out in number order, not in the
    // order of groups.
    std::map<unsigned, Verdict> was;
    for (const json& row : kept.at("results")) {
      was[row.at("number").get<unsigned>()] = {row.at("group").get<std::string>(), row.at("outcome").get<std::string>(),
                                               row.value("section", std::string()), row.at("order").get<unsigned>()};
    }
    std::map<unsigned, Verdict> now;
    for (const GroupResult& group : recomputed.groups) {
      for (const auto* part : {&group.placed, &group.reserve}) {
        for (const Placement& p : *part) {
          const Group& g = plan.plan.groups[p.group];
          now[list.applicants[p.applicant].number] = {g.name, OutcomeCode(p.outcome),
                                                      p.section >= 0 ? g.sections[p.section].name : "", p.order};
        }
      }
    }
    // Counts every difference, also those past the limit: 53 changes give 50 sentences and a last
    // one saying 3 more.
    std::size_t changed = 0;
    const auto note = [&](std::string line) {
      if (++changed <= kListedDifferences) report.differences.push_back(std::move(line));
    };
    for (const auto& [number, verdict] : was) {
      const auto it = now.find(number);
      if (it == now.end()) {
        note(std::to_string(number) + " numaralı başvuru: kayıtta " + Describe(verdict) + "; şimdi kurada yok.");
      } else if (!(it->second == verdict)) {
        note(std::to_string(number) + " numaralı başvuru: kayıtta " + Describe(verdict) + "; şimdi " +
             Describe(it->second) + ".");
      }
    }
    // Numbers present on both sides were compared above; this pass only finds those the kept
    // result lacks.
    for (const auto& [number, verdict] : now) {
      if (!was.contains(number)) {
        note(std::to_string(number) + " numaralı başvuru: kayıtta yok; şimdi " + Describe(verdict) + ".");
      }
    }
    if (changed > kListedDifferences) {
      report.differences.push_back("… ve " + std::to_string(changed - kListedDifferences) + " başvuruda daha fark var.");
    }
  } catch (const json::exception&) {
    return std::string("Kayıtlı kura sonucu okunamadı: dosyanın bir alanı eksik ya da bozuk.");
  }
  // Any sentence counts, so a differing fingerprint, plan or seed makes this false even where
  // every placement agrees.
  report.same = report.differences.empty();
  return report;
}

}  // namespace yas::kura
