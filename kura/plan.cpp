// SPDX-License-Identifier: GPL-3.0-or-later
#include "kura/plan.h"

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "classlist/cell_words.h"
#include "classlist/class_list.h"
#include "kura/draw_key.h"

namespace yas::kura {

using nlohmann::json;

namespace {

// A plan names a few groups and tiers; anything bigger is not one.
constexpr std::size_t kMaxPlanBytes = 1u << 20;
constexpr int kMaxPlaces = 100000;

// Thrown by the parsing and checking helpers to leave from any depth. The fault is a bare clause:
// ParsePlan and ResolvePlan put their own opening before it and a full stop after it.
struct Refusal {
  std::string fault;
};

std::string Quoted(std::string_view s) { return "“" + std::string(s) + "”"; }

// Refuses a key outside `known`, so a misspelt optional key such as “tier” is reported instead of
// being silently ignored. `where` leads the user to the place, “2. grup: ” for instance, and is
// empty at the root.
void RefuseUnknownKeys(const json& object, std::initializer_list<std::string_view> known,
                       const std::string& where) {
  if (!object.is_object()) throw Refusal{where + "bir JSON nesnesi olmalı"};
  for (const auto& [key, value] : object.items()) {
    if (std::find(known.begin(), known.end(), key) == known.end()) {
      throw Refusal{where + "bilinmeyen anahtar " + Quoted(key)};
    }
  }
}

// A key written as null counts as absent, so null tiers mean the same as no tiers. The pointer
// leads into `object` and holds only as long as that JSON value lives unchanged.
const json* Optional(const json& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() || it->is_null() ? nullptr : &*it;
}

std::string Text(const json& value, const std::string& what) {
  if (!value.is_string() || classlist::TrimSpaces(value.get_ref<const std::string&>()).empty()) {
    throw Refusal{what + " boş olmayan bir metin olmalı"};
  }
  return std::string(classlist::TrimSpaces(value.get_ref<const std::string&>()));
}

std::string RequiredText(const json& object, const char* key, const std::string& where) {
  const json* value = Optional(object, key);
  if (value == nullptr) throw Refusal{where + Quoted(key) + " anahtarı eksik"};
  return Text(*value, where + Quoted(key));
}

// Both bounds are allowed values. A number written 57.0 is floating point to the JSON library and
// is refused although it is whole.
int Whole(const json& value, int least, int most, const std::string& what) {
  // The range is compared in long long before the narrowing to int below, so 3000000000 is refused
  // rather than cut down to some number that fits.
  if (!value.is_number_integer() || value.get<long long>() < least || value.get<long long>() > most) {
    throw Refusal{what + " " + std::to_string(least) + " ile " + std::to_string(most) +
                  " arasında bir tam sayı olmalı"};
  }
  return value.get<int>();
}

std::optional<std::string> OptionalText(const json& object, const char* key) {
  const json* value = Optional(object, key);
  if (value == nullptr) return std::nullopt;
  return Text(*value, Quoted(key));
}

Group ParseGroup(const json& item, std::size_t index) {
  const std::string where = std::to_string(index + 1) + ". grup: ";
  RefuseUnknownKeys(item, {"name", "from_months", "to_months", "deferred_to_months", "places", "sections"},
                    where);
  Group group;
  group.name = RequiredText(item, "name", where);
  const json* from = Optional(item, "from_months");
  const json* to = Optional(item, "to_months");
  if (from == nullptr || to == nullptr) throw Refusal{where + "“from_months” ve “to_months” gerekli"};
  group.fromMonths = Whole(*from, 0, 1200, where + "“from_months”");
  // Each bound sets the least value of the next: with from_months 57, to_months may be 57 at the
  // lowest, and with to_months 68, deferred_to_months must be 69 or more. The order of the three
  // reads therefore matters.
  group.toMonths = Whole(*to, group.fromMonths, 1200, where + "“to_months”");
  if (const json* deferred = Optional(item, "deferred_to_months")) {
    group.deferredToMonths = Whole(*deferred, group.toMonths + 1, 1200, where + "“deferred_to_months”");
  }
  if (const json* sections = Optional(item, "sections")) {
    if (!sections->is_array()) throw Refusal{where + "“sections” bir dizi olmalı"};
    for (const json& s : *sections) {
      const std::string at = where + std::to_string(group.sections.size() + 1) + ". şube: ";
      RefuseUnknownKeys(s, {"name", "places"}, at);
      const json* places = Optional(s, "places");
      if (places == nullptr) throw Refusal{at + "“places” anahtarı eksik"};
      group.sections.push_back({RequiredText(s, "name", at), Whole(*places, 1, kMaxPlaces, at + "“places”")});
    }
  }
  // Places are optional only where sections give them. With sections of 10 and 12 and no places
  // the group gets 22; if places is written too it is kept here and CheckGroups compares it with
  // the sum. An empty sections array counts as having none.
  if (const json* places = Optional(item, "places")) {
    group.places = Whole(*places, 1, kMaxPlaces, where + "“places”");
  } else if (group.sections.empty()) {
    throw Refusal{where + "“places” anahtarı eksik"};
  } else {
    for (const Section& s : group.sections) group.places += s.places;
  }
  return group;
}

Tier ParseTier(const json& item, std::size_t index) {
  const std::string where = std::to_string(index + 1) + ". öncelik: ";
  RefuseUnknownKeys(item, {"name", "column", "values"}, where);
  Tier tier{RequiredText(item, "name", where), RequiredText(item, "column", where), {}};
  if (const json* values = Optional(item, "values")) {
    if (!values->is_array()) throw Refusal{where + "“values” bir dizi olmalı"};
    for (const json& v : *values) tier.values.push_back(Text(v, where + "“values”"));
  }
  return tier;
}

// The months each group takes, its deferred ones included.
int LastMonth(const Group& g) { return g.deferredToMonths.value_or(g.toMonths); }

// ParsePlanJson runs this on a file and ResolvePlan runs it again, since a plan may also be built
// in memory, as DefaultPlan does, without passing through the parser.
void CheckGroups(const std::vector<Group>& groups) {
  if (groups.empty()) throw Refusal{"planda hiç grup yok"};
  std::set<std::string> names;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const Group& g = groups[i];
    if (!names.insert(classlist::FoldWords(g.name)).second) {
      throw Refusal{"iki grubun adı aynı: " + Quoted(g.name)};
    }
    if (g.places < 1) throw Refusal{Quoted(g.name) + " grubunun yer sayısı verilmemiş"};
    if (!g.sections.empty()) {
      int sum = 0;
      std::set<std::string> sectionNames;
      for (const Section& s : g.sections) {
        sum += s.places;
        if (!sectionNames.insert(classlist::FoldWords(s.name)).second) {
          throw Refusal{Quoted(g.name) + " grubunda iki şubenin adı aynı: " + Quoted(s.name)};
        }
      }
      if (sum != g.places) {
        throw Refusal{Quoted(g.name) + " grubunun şubelerindeki yerlerin toplamı (" + std::to_string(sum) +
                      ") grubun yer sayısına (" + std::to_string(g.places) + ") eşit değil"};
      }
    }
    for (std::size_t j = 0; j < i; ++j) {
      const Group& h = groups[j];
      // Both ends of a range are included, so touching is overlapping: 57–71 and 45–57 share month
      // 57 and are refused, while 57–71 and 45–56 pass. LastMonth brings in the deferred months,
      // which could otherwise fall into a neighbour's range unnoticed.
      if (g.fromMonths <= LastMonth(h) && h.fromMonths <= LastMonth(g)) {
        throw Refusal{Quoted(h.name) + " ve " + Quoted(g.name) + " gruplarının yaş aralıkları çakışıyor"};
      }
    }
  }
}

Plan ParsePlanJson(const json& root) {
  RefuseUnknownKeys(root, {"school", "school_year", "rules", "groups", "tiers", "deferred_first",
                           "no_draw_column", "deferred_column"},
                    "");
  Plan plan;
  plan.school = RequiredText(root, "school", "");
  const json* year = Optional(root, "school_year");
  if (year == nullptr) throw Refusal{"“school_year” anahtarı eksik"};
  plan.schoolYear = Whole(*year, 1601, 9998, "“school_year”");
  plan.rules = RequiredText(root, "rules", "");
  const json* groups = Optional(root, "groups");
  if (groups == nullptr || !groups->is_array()) throw Refusal{"“groups” bir dizi olmalı"};
  for (const json& g : *groups) plan.groups.push_back(ParseGroup(g, plan.groups.size()));
  if (const json* tiers = Optional(root, "tiers")) {
    if (!tiers->is_array()) throw Refusal{"“tiers” bir dizi olmalı"};
    // Engaged before the loop so that an empty array stays different from no key: with an empty
    // array ResolvePlan adds no tier of the plan's, without the key it looks for a
    // registration-area column.
    plan.tiers.emplace();
    for (const json& t : *tiers) plan.tiers->push_back(ParseTier(t, plan.tiers->size()));
  }
  if (const json* first = Optional(root, "deferred_first")) {
    if (!first->is_boolean()) throw Refusal{"“deferred_first” true ya da false olmalı"};
    plan.deferredFirst = first->get<bool>();
  }
  plan.noDrawColumn = OptionalText(root, "no_draw_column");
  plan.deferredColumn = OptionalText(root, "deferred_column");
  CheckGroups(plan.groups);
  return plan;
}

// The column whose folded header is `folded`, or whose folded header passes `matches`.
template <typename Match>
std::optional<std::size_t> FindColumn(const std::vector<std::string>& folded, Match matches) {
  for (std::size_t c = 0; c < folded.size(); ++c) {
    if (matches(folded[c])) return c;
  }
  return std::nullopt;
}

bool Contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// A parent's or a guardian's column is never the child's.
bool NamesAParent(const std::string& folded) {
  return Contains(folded, "veli") || Contains(folded, "anne") || Contains(folded, "baba");
}

// Fills nameColumns with one full-name column, or with given name and surname in that order,
// whatever their order in the list. Finding neither leaves it empty and is no fault.
void FindNameColumns(const std::vector<std::string>& folded, ResolvedPlan& resolved) {
  // The full-name search comes first and ends the work, so a list with both a full-name column and
  // separate ones doesn't give the name twice. Matching by part lets longer headers such as
  // “ogrencininadisoyadi” through, hence the parent check.
  if (auto whole = FindColumn(folded, [](const std::string& f) {
        return !NamesAParent(f) && (Contains(f, "adisoyadi") || Contains(f, "adsoyad") || Contains(f, "adivesoyadi"));
      })) {
    resolved.nameColumns = {*whole};
    return;
  }
  // Short words are compared whole: “ad” as a part would also be found in “soyadi”, and “veliadi”
  // would pass for the child's name.
  const auto given = FindColumn(folded, [](const std::string& f) {
    return f == "adi" || f == "ad" || f == "ogrenciadi" || f == "ogrencininadi" || f == "cocugunadi";
  });
  const auto surname = FindColumn(folded, [](const std::string& f) {
    return f == "soyadi" || f == "soyad" || f == "ogrencisoyadi" || f == "ogrencininsoyadi" || f == "cocugunsoyadi";
  });
  if (given) resolved.nameColumns.push_back(*given);
  if (surname) resolved.nameColumns.push_back(*surname);
}

// The column a plan names, by its header; a sentence where the list has none.
std::size_t NamedColumn(const std::vector<std::string>& folded, const std::string& name,
                        const std::string& what) {
  const std::string wanted = classlist::FoldHeader(name);
  if (auto c = FindColumn(folded, [&](const std::string& f) { return f == wanted; })) return *c;
  throw Refusal{"listede " + Quoted(name) + " sütunu yok (" + what + ")"};
}

std::string Line(std::initializer_list<std::string_view> fields) {
  std::string line;
  for (std::string_view field : fields) {
    if (!line.empty()) line += '\t';
    line += field;
  }
  return line + '\n';
}

}  // namespace

// The ranges follow on without gap or overlap: 36–44, 45–56, 57–68 and the deferred up to 71.
// Places stay 0, which CheckGroups refuses until they are filled in.
std::vector<Group> DefaultGroups() {
  return {{"5 yaş", 57, 68, 71, 0, {}}, {"4 yaş", 45, 56, std::nullopt, 0, {}}, {"3 yaş", 36, 44, std::nullopt, 0, {}}};
}

Plan DefaultPlan(std::string school, int schoolYear, std::string rules) {
  Plan plan;
  plan.school = std::move(school);
  plan.schoolYear = schoolYear;
  plan.rules = std::move(rules);
  plan.groups = DefaultGroups();
  return plan;
}

// Size and syntax are tested first; after that Refusal carries the faults found here and
// json::exception those the library itself raises on a wrong type.
std::variant<Plan, std::string> ParsePlan(std::string_view text) {
  if (text.size() > kMaxPlanBytes) return std::string("Kura planı dosyası çok büyük (en çok 1 MB).");
  const json root = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (root.is_discarded()) return std::string("Kura planı okunamadı: dosya JSON değil.");
  try {
    return ParsePlanJson(root);
  } catch (const Refusal& refusal) {
    return "Kura planı kullanılamıyor: " + refusal.fault + ".";
  } catch (const json::exception&) {
    return std::string("Kura planı kullanılamıyor: değerlerden biri beklenen türde değil.");
  }
}

std::variant<Plan, std::string> LoadPlan(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "Kura planı açılamadı: " + Quoted(path) + ".";
  std::string text;
  // One byte more than the limit is enough to know a file is too big: a 5 MB file gives 1048577
  // bytes here and ParsePlan refuses it by size, without the rest being read.
  text.resize(kMaxPlanBytes + 1);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // gcount is what was really read; without this cut the text would keep its full length and even
  // a tiny file would count as too big.
  text.resize(static_cast<std::size_t>(in.gcount()));
  auto parsed = ParsePlan(text);
  if (auto* why = std::get_if<std::string>(&parsed)) return path + ": " + *why;
  return parsed;
}

// Optional settings are written only where they are set, since ParsePlan reads an absent key as
// unset. The library's default object sorts its keys, so the order of the assignments doesn't show
// in the file.
std::string PlanJson(const Plan& plan) {
  json root = json::object();
  root["school"] = plan.school;
  root["school_year"] = plan.schoolYear;
  root["rules"] = plan.rules;
  json groups = json::array();
  for (const Group& g : plan.groups) {
    json item = {{"name", g.name}, {"from_months", g.fromMonths}, {"to_months", g.toMonths}};
    if (g.deferredToMonths) item["deferred_to_months"] = *g.deferredToMonths;
    item["places"] = g.places;
    if (!g.sections.empty()) {
      item["sections"] = json::array();
      for (const Section& s : g.sections) item["sections"].push_back({{"name", s.name}, {"places", s.places}});
    }
    groups.push_back(std::move(item));
  }
  root["groups"] = std::move(groups);
  if (plan.tiers) {
    root["tiers"] = json::array();
    for (const Tier& t : *plan.tiers) {
      json item = {{"name", t.name}, {"column", t.column}};
      if (!t.values.empty()) item["values"] = t.values;
      root["tiers"].push_back(std::move(item));
    }
  }
  root["deferred_first"] = plan.deferredFirst;
  if (plan.noDrawColumn) root["no_draw_column"] = *plan.noDrawColumn;
  if (plan.deferredColumn) root["deferred_column"] = *plan.deferredColumn;
  return root.dump(2) + "\n";
}

// The text behind `digest`: a changed word, separator or order here gives the same plan another
// digest, so one stored earlier would no longer match. Columns go in by the list's own header
// text, not by the plan's wording or by index.
std::string ResolvedPlan::NormalForm() const {
  const auto column = [&](const std::optional<std::size_t>& c) { return c ? header[*c] : std::string("-"); };
  std::string text = "yasliste kura planı 1\n";
  text += Line({"okul", plan.school});
  text += Line({"eğitim yılı", std::to_string(plan.schoolYear)});
  text += Line({"kurallar", plan.rules});
  for (const Group& g : plan.groups) {
    std::string sections;
    for (const Section& s : g.sections) sections += (sections.empty() ? "" : ",") + s.name + ":" + std::to_string(s.places);
    // A group “5 yaş” of 20 places in sections A and B gives the fields grup, 5 yaş, 57, 68, 71,
    // 20 and A:10,B:10. A missing deferred limit or section list is a dash, so the line keeps its
    // seven fields.
    text += Line({"grup", g.name, std::to_string(g.fromMonths), std::to_string(g.toMonths),
                  g.deferredToMonths ? std::to_string(*g.deferredToMonths) : "-", std::to_string(g.places),
                  sections.empty() ? "-" : sections});
  }
  for (const ResolvedTier& t : tiers) {
    std::string values;
    for (const std::string& v : t.values) values += (values.empty() ? "" : "|") + v;
    // The deferred tier and the last one both have no column; the fixed word keeps them apart,
    // where column() would give a dash for both.
    text += Line({"öncelik", t.name, t.deferred ? "ertelenenler" : column(t.column), values.empty() ? "-" : values});
  }
  text += Line({"kurasız sütunu", column(noDrawColumn)});
  text += Line({"erteleme sütunu", column(deferredColumn)});
  return text;
}

// Checks the groups, folds the header, builds the tiers, finds the remaining columns, then hashes.
// `folded` has one entry per header in the same order, so an index found in it is valid in
// `header` too.
std::variant<ResolvedPlan, std::string> ResolvePlan(const Plan& plan, const std::vector<std::string>& header) {
  try {
    CheckGroups(plan.groups);
    ResolvedPlan resolved;
    resolved.plan = plan;
    resolved.header = header;
    std::vector<std::string> folded;
    for (const std::string& h : header) folded.push_back(classlist::FoldHeader(h));

    const bool takesDeferred = std::any_of(plan.groups.begin(), plan.groups.end(),
                                           [](const Group& g) { return g.deferredToMonths.has_value(); });
    if (plan.deferredFirst && takesDeferred) {
      resolved.tiers.push_back({"İlkokula kaydı ertelenenler", std::nullopt, {}, true});
    }
    if (plan.tiers) {
      for (std::size_t i = 0; i < plan.tiers->size(); ++i) {
        const Tier& t = (*plan.tiers)[i];
        ResolvedTier tier{t.name, NamedColumn(folded, t.column, std::to_string(i + 1) + ". öncelik"), {}, false};
        // Values are folded once here, so a cell has to be folded the same way before it is
        // compared with them.
        for (const std::string& v : t.values) tier.values.push_back(classlist::FoldWords(v));
        resolved.tiers.push_back(std::move(tier));
      }
    } else if (auto area = FindColumn(folded, [](const std::string& f) { return Contains(f, "kayitalani"); })) {
      resolved.tiers.push_back({"Kayıt alanında oturanlar", area, {}, false});
    }
    // Must stay last: it has no condition, and the tiers are taken in order. With the default plan
    // and a registration-area column the tiers are 0 deferred, 1 registration area, 2 the rest.
    resolved.tiers.push_back({"Diğer başvurular", std::nullopt, {}, false});

    if (plan.noDrawColumn) {
      resolved.noDrawColumn = NamedColumn(folded, *plan.noDrawColumn, "kurasız yerleşenler");
    } else {
      resolved.noDrawColumn = FindColumn(folded, [](const std::string& f) { return Contains(f, "kurasiz"); });
    }
    if (plan.deferredColumn) {
      resolved.deferredColumn = NamedColumn(folded, *plan.deferredColumn, "ilkokul kaydı ertelenenler");
    } else {
      resolved.deferredColumn = FindColumn(folded, [](const std::string& f) { return Contains(f, "ertele"); });
    }
    resolved.idColumn = FindColumn(folded, [](const std::string& f) {
      return !NamesAParent(f) && (Contains(f, "tckimlik") || f == "tc" || f == "tcno" || f == "tckn" ||
                                  f == "kimlikno" || f == "tcnumarasi");
    });
    FindNameColumns(folded, resolved);
    // Comes after all else because NormalForm reads the tiers, the header and both special
    // columns; hashing earlier would leave them out.
    resolved.digest = Sha256Hex(resolved.NormalForm());
    return resolved;
  } catch (const Refusal& refusal) {
    return "Kura planı bu listeye uygulanamıyor: " + refusal.fault + ".";
  }
}

}  // namespace yas::kura
