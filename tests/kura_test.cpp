// SPDX-License-Identifier: GPL-3.0-or-later
// The pre-school draw's engine: the key against independent SHA-256 tools, groups and
// tiers at their boundaries, fairness over many seeds, the fingerprint, duplicates and
// the check of a kept result.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "classlist/list_files.h"
#include "enrolment/status.h"
#include "kura/draw.h"
#include "kura/draw_key.h"
#include "kura/outputs.h"
#include "tests/command_output.h"

namespace {

using namespace std::chrono;
using namespace yas;
using kura::Outcome;

// Loads the rules file on the first call and keeps it for the whole run, so the many lists built
// below share one parsed copy. If loading fails, std::get throws and the test that asked first
// fails.
const enrolment::RuleSet& Rules2019() {
  static const enrolment::RuleSet rules =
      std::get<enrolment::RuleSet>(enrolment::LoadRuleSet(YAS_RULES_DIR "/2019.json"));
  return rules;
}

// The school year behind every age in these tests. BornMonthsBefore, Applicants and PlanWith all
// use it, so the birth dates, the judged ages and the plan stay in step.
constexpr int kYear = 2027;

// The birth date that is exactly `months` old on 30 September 2027 (born on the 30th).
sys_days BornMonthsBefore(int months) {
  // Whole months are subtracted on year and month alone, then the day is put back. For 57 months
  // September 2027 becomes December 2022, giving 30 December 2022.
  const year_month ym = year{kYear} / September - std::chrono::months{months};
  const day lastDay = (ym / last).day();
  // February has no 30th, so the day is cut to the month's last. For 55 months the month is
  // February 2023 and the date 28 February 2023; without the cut the date would be invalid.
  return sys_days{ym / std::min(day{30}, lastDay)};
}

// One row of an application list as typed. The tests fill it by position, so the order of the
// members matters; the last three may be left out and then stand for blank cells.
struct Child {
  std::string id;
  std::string name;
  std::string birth;  // dd.MM.yyyy, or a broken date
  std::string area = "";
  std::string noDraw = "";
  std::string deferred = "";
};

// A cell that holds text only; its two optional members stay empty.
formats::Cell Text(std::string text) { return formats::Cell{std::move(text), std::nullopt, std::nullopt}; }

std::string Day(sys_days d) { return formats::DayText(d); }

// Builds in memory the list that ReadApplicants would otherwise give from a file, judging each
// birth date by the same rules. A child's place in the argument is its index in list.children,
// which the tests rely on to find it again.
kura::ApplicantList Applicants(const std::vector<Child>& children) {
  kura::ApplicantList list;
  list.source = "basvurular.csv";
  // The order here must match the order of the cells pushed for each child below, since a column
  // found by its heading is read at the same position in the row.
  list.header = {"T.C. Kimlik No", "Adı Soyadı", "Doğum Tarihi", "Kayıt Alanı", "Kurasız", "Ertelendi"};
  // The heading counts as record 1 and the counter is raised before use, so the first child is
  // record 2, as a person would count lines in the file.
  std::size_t record = 1;
  for (const Child& c : children) {
    formats::Row row{Text(c.id), Text(c.name), Text(c.birth), Text(c.area), Text(c.noDraw), Text(c.deferred)};
    const auto birth = classlist::ParseBirthDate(c.birth);
    classlist::RowResult result = classlist::JudgeBirthDate(birth, Rules2019(), kYear);
    // The failure text is filled in here for dates that could not be judged, so such a child still
    // goes into the list instead of being dropped.
    if (result.kind == classlist::RowResult::Kind::Error) result.error = "doğum tarihi yok";
    list.children.push_back({++record, std::move(row), result, c.birth});
  }
  return list;
}

// The default plan with its places replaced. Group 0 is the five-year-olds, 1 the four-year-olds
// and 2 the three-year-olds; later tests read result.groups[0] on that basis.
kura::Plan PlanWith(int five, int four, int three) {
  kura::Plan plan = kura::DefaultPlan("Çiçek Anaokulu", kYear, "2019");
  plan.groups[0].places = five;
  plan.groups[1].places = four;
  plan.groups[2].places = three;
  return plan;
}

// Ties the plan's column names to the list's header. ASSERT macros cannot be used in a function
// that returns a value, so a refusal is recorded with its sentence first and std::get then throws,
// which ends the test.
kura::ResolvedPlan Resolve(const kura::Plan& plan, const kura::ApplicantList& list) {
  auto resolved = kura::ResolvePlan(plan, list.header);
  if (auto* why = std::get_if<std::string>(&resolved)) ADD_FAILURE() << *why;
  return std::get<kura::ResolvedPlan>(resolved);
}

// Draws where a refusal would be a failure of the test; it reports the reason and throws in the
// same way as Resolve. Tests that expect a refusal call kura::Draw directly.
kura::DrawResult DrawOf(const kura::ResolvedPlan& plan, const kura::DrawList& list, const std::string& seed) {
  auto drawn = kura::Draw(plan, list, seed);
  if (auto* why = std::get_if<std::string>(&drawn)) ADD_FAILURE() << *why;
  return std::get<kura::DrawResult>(drawn);
}

using yas::testing_support::Output;
using yas::testing_support::Quoted;

// Children who all fall in the five-year-olds' group without being deferred: the ages run from 57
// to 68 months and then start again.
std::vector<Child> FiveYearOlds(int count, const std::string& area = "") {
  std::vector<Child> children;
  for (int i = 0; i < count; ++i) {
    // Every twelve children the birth date moves one day earlier: child 0 is born on 30 December
    // 2022 and child 12 on 29 December 2022, both 57 months old. Numbers and names differ as well,
    // so nobody is dropped as a duplicate.
    children.push_back({std::to_string(10000000000LL + i * 10), "Çocuk " + std::to_string(i + 1),
                        Day(BornMonthsBefore(57 + i % 12) - days{i / 12}), area});
  }
  return children;
}

TEST(KuraKey, MatchesPythonHashlibAndSha256sum) {
  // The apostrophe tests the shell quoting, and the dash and Turkish letters show that the key is
  // taken over the UTF-8 bytes of the seed.
  const std::string seed = "3 6 1 4 2 — Şükrü'nün zarı";
  const std::string fingerprint = kura::Sha256Hex("liste");
  // The hashed text is the seed, the fingerprint and the applicant's number, each followed by a
  // line feed, the last one too. Leaving out that final line feed would give a different key.
  const std::string python = Output("/usr/bin/python3 -c 'import hashlib,sys; "
                                 "print(hashlib.sha256((sys.argv[1]+\"\\n\"+sys.argv[2]+\"\\n17\\n\").encode()).hexdigest())' " +
                                 Quoted(seed) + " " + fingerprint);
  const std::string shell = Output("printf '%s\\n%s\\n%s\\n' " + Quoted(seed) + " " + fingerprint +
                                " 17 | sha256sum | cut -d' ' -f1");
  // Both tools end their output with a line feed, so one is added to the key before comparing.
  EXPECT_EQ(kura::DrawKey(seed, fingerprint, 17) + "\n", python);
  EXPECT_EQ(kura::DrawKey(seed, fingerprint, 17) + "\n", shell);
  EXPECT_EQ(kura::Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

// One group, one tier: the order is the keys' order, as a parent would find it with
// sha256sum and sort; the fingerprint is sha256sum of the documented normal form.
TEST(KuraDraw, KnownAnswerRecomputedWithShellTools) {
  const kura::ApplicantList list = Applicants(FiveYearOlds(7));
  const kura::ResolvedPlan plan = Resolve(PlanWith(3, 1, 1), list);
  const kura::DrawList draw = kura::MakeDrawList(list, plan);
  const std::string normal = kura::FingerprintText(draw, plan, list);
  // printf '%s' adds no line feed of its own, so exactly the bytes of the normal form are hashed.
  EXPECT_EQ(Output("printf '%s' " + Quoted(normal) + " | sha256sum | cut -d' ' -f1"), draw.fingerprint + "\n");

  const std::string seed = "4 2 6";
  // For each number the sed step replaces everything after the digest with that number. The lines
  // are sorted as plain bytes, which for hex digits of equal length is numeric order, and only the
  // numbers are kept. LC_ALL=C keeps the user's locale from changing the sort.
  const std::string script = "for n in 1 2 3 4 5 6 7; do printf '%s\\n%s\\n%s\\n' " + Quoted(seed) + " " +
                             draw.fingerprint + " $n | sha256sum | sed \"s/ .*/ $n/\"; done | LC_ALL=C sort | "
                             "cut -d' ' -f2 | tr '\\n' ' '";
  const std::string expected = Output(script);
  const kura::DrawResult result = DrawOf(plan, draw, seed);
  std::string order;
  // With one tier and nobody placed without a draw, the placed followed by the reserve is the
  // whole list in key order. Each number is followed by a space, also the last, to match what tr
  // leaves in the expected text.
  for (const kura::Placement& p : result.groups[0].placed) order += std::to_string(draw.applicants[p.applicant].number) + " ";
  for (const kura::Placement& p : result.groups[0].reserve) order += std::to_string(draw.applicants[p.applicant].number) + " ";
  EXPECT_EQ(order, expected);
  ASSERT_EQ(result.groups[0].placed.size(), 3u);
  EXPECT_EQ(result.groups[0].reserve.size(), 4u);
  // The same on every run.
  EXPECT_EQ(kura::ResultJson(DrawOf(plan, draw, seed), draw, plan), kura::ResultJson(result, draw, plan));
}

// Each case is one child of its own in a single list, so all boundaries are judged under the same
// plan, and the row of the table is also the child's index.
TEST(KuraDrawList, GroupsAtTheirBoundaries) {
  struct Case {
    int months;
    std::string deferred;
    std::string group;  // empty: cannot take part
    kura::Exclusion exclusion;
  };
  // The neighbours on both sides of every limit: 35 and 36, 44 and 45, 56 and 57, 68 and 69, 71
  // and 72. From 69 to 71 months only a deferred child takes part. A blank or “Hayır” leaves the
  // child outside the groups, while “belki” is reported as unclear rather than taken as a no.
  const std::vector<Case> cases = {
      {35, "", "", kura::Exclusion::OutsideGroups},  {36, "", "3 yaş", kura::Exclusion::None},
      {44, "", "3 yaş", kura::Exclusion::None},      {45, "", "4 yaş", kura::Exclusion::None},
      {56, "", "4 yaş", kura::Exclusion::None},      {57, "", "5 yaş", kura::Exclusion::None},
      {68, "", "5 yaş", kura::Exclusion::None},      {69, "Evet", "5 yaş", kura::Exclusion::None},
      {71, "E", "5 yaş", kura::Exclusion::None},     {69, "Hayır", "", kura::Exclusion::OutsideGroups},
      {70, "", "", kura::Exclusion::OutsideGroups},  {70, "belki", "", kura::Exclusion::UnclearCell},
      {72, "Evet", "", kura::Exclusion::OutsideGroups},
  };
  std::vector<Child> children;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    children.push_back({std::to_string(20000000000LL + static_cast<long long>(i)), "Ç " + std::to_string(i),
                        Day(BornMonthsBefore(cases[i].months)), "", "", cases[i].deferred});
  }
  const kura::ApplicantList list = Applicants(children);
  const kura::ResolvedPlan plan = Resolve(PlanWith(5, 5, 5), list);
  const kura::DrawList draw = kura::MakeDrawList(list, plan);
  // Looks an applicant up by index in the list, whichever of the two vectors it ended in. The
  // pointers lead into draw, so draw must stay unchanged while the map is used.
  std::map<std::size_t, const kura::Applicant*> byChild;
  for (const auto& a : draw.applicants) byChild[a.child] = &a;
  for (const auto& a : draw.excluded) byChild[a.child] = &a;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(std::to_string(cases[i].months) + " ay, ertelendi “" + cases[i].deferred + "”");
    // at() throws if a child is in neither vector, so the loop also proves that no child is lost.
    const kura::Applicant& a = *byChild.at(i);
    EXPECT_EQ(a.months, cases[i].months);
    EXPECT_EQ(a.exclusion, cases[i].exclusion) << a.reason;
    if (cases[i].group.empty()) {
      // Number 0 marks a child outside the draw; those who take part are numbered from 1.
      EXPECT_EQ(a.number, 0u);
      EXPECT_FALSE(a.reason.empty());
    } else {
      EXPECT_EQ(plan.plan.groups[a.group].name, cases[i].group);
      EXPECT_GT(a.number, 0u);
      // The deferred come first in the five-year-olds' group.
      EXPECT_EQ(a.tier == 0, a.months > 68);
    }
  }
  // Without a deferred column, a 70-month-old cannot be placed and the reason says why.
  kura::ApplicantList bare = Applicants({{"1", "A B", Day(BornMonthsBefore(70))}});
  // The heading is renamed rather than removed, so the header and the row keep the same length.
  // The exclusion then differs from the 70-month case above, where the column exists but is blank.
  bare.header[5] = "Not";
  const kura::DrawList noColumn = kura::MakeDrawList(bare, Resolve(PlanWith(1, 1, 1), bare));
  ASSERT_EQ(noColumn.excluded.size(), 1u);
  EXPECT_EQ(noColumn.excluded[0].exclusion, kura::Exclusion::DeferredUnknown);
}

// The first row of a set of duplicates stays in the draw and only the later ones are excluded.
// Names are compared without regard to case or repeated spaces, and a missing T.C. number does not
// keep a row from being recognised by name and birth date.
TEST(KuraDrawList, DuplicatesAndBadDatesListedApartWithTheRow) {
  const std::vector<Child> children = {
      {"11111111110", "Ayşe Yılmaz", "10.05.2022"},
      {"11111111110", "Ayşe Yıldız", "11.05.2022"},       // the same T.C.
      {"22222222220", "Mehmet Kaya", "30.09.2022"},
      {"33333333330", "MEHMET  KAYA", "30.09.2022"},      // the same name and birth date
      {"", "mehmet kaya", "30.09.2022"},                  // and again, no T.C.
      {"44444444440", "Mehmet Kaya", "29.09.2022"},       // the same name, another child
      {"55555555550", "Gülşen Işık", "31.02.2022"},       // no such day
      {"66666666660", "Ali Er", "12.03.2022", "Bilmiyorum"},  // area neither yes nor no
  };
  const kura::ApplicantList list = Applicants(children);
  const kura::DrawList draw = kura::MakeDrawList(list, Resolve(PlanWith(3, 1, 1), list));
  std::vector<std::pair<kura::Exclusion, std::size_t>> excluded;
  for (const kura::Applicant& a : draw.excluded) excluded.emplace_back(a.exclusion, a.record);
  // A record is the child's index plus 2, so the second row is record 3. The excluded are expected
  // in the order of the list, not grouped by cause.
  const std::vector<std::pair<kura::Exclusion, std::size_t>> expected = {
      {kura::Exclusion::DuplicateId, 3},        {kura::Exclusion::DuplicateNameBirth, 5},
      {kura::Exclusion::DuplicateNameBirth, 6}, {kura::Exclusion::DateError, 8},
      {kura::Exclusion::UnclearCell, 9}};
  EXPECT_EQ(excluded, expected);
  // The reason for a duplicate points to the row that was kept, here record 2.
  EXPECT_NE(draw.excluded[0].reason.find("2. satır"), std::string::npos) << draw.excluded[0].reason;
  EXPECT_NE(draw.excluded[4].reason.find("Bilmiyorum"), std::string::npos) << draw.excluded[4].reason;
  ASSERT_EQ(draw.applicants.size(), 3u);
  // Left in the draw are records 2, 4 and 7. Numbers are given only to those who take part,
  // without gaps, so record 7 is number 3.
  EXPECT_EQ(draw.applicants[2].name, "Mehmet Kaya");
  EXPECT_EQ(draw.applicants[2].number, 3u);
}

// Random lists with tiers and children placed without a draw, many seeds: no group over
// its places, a section over its own, the no-draw children first, tiers never out of
// order, and nobody in reserve while a place is free.
TEST(KuraDraw, PlacesAndTiersHoldForEverySeed) {
  // A fixed start value, so a failing round comes back when the same build is run again.
  std::mt19937 random(20270930);
  for (int round = 0; round < 60; ++round) {
    std::vector<Child> children;
    const int count = 1 + static_cast<int>(random() % 40);
    for (int i = 0; i < count; ++i) {
      const int months = 36 + static_cast<int>(random() % 36);
      // Going back up to 39 days can push a child into the next month of age: 71 months less 39
      // days is born on 21 September 2021 and is 72 months old. Such children are excluded, which
      // is why the totals below are compared with draw.applicants and not with count.
      children.push_back({std::to_string(30000000000LL + i), "Ç " + std::to_string(i),
                          Day(BornMonthsBefore(months) - days{i}), random() % 2 ? "Evet" : "Hayır",
                          random() % 9 == 0 ? "Evet" : "", random() % 2 ? "Evet" : ""});
    }
    const kura::ApplicantList list = Applicants(children);
    kura::Plan plan = PlanWith(4 + static_cast<int>(random() % 6), 1 + static_cast<int>(random() % 4), 2);
    // The sections must add up to the group's places, so B takes what the halving leaves: 7 places
    // become 3 and 4.
    plan.groups[0].sections = {{"A", plan.groups[0].places / 2}, {"B", plan.groups[0].places - plan.groups[0].places / 2}};
    const kura::ResolvedPlan resolved = Resolve(plan, list);
    const kura::DrawList draw = kura::MakeDrawList(list, resolved);
    // Called directly and not through DrawOf, because some random lists hold more children without
    // a draw than places, and a refusal is then the right answer.
    auto drawn = kura::Draw(resolved, draw, "tur " + std::to_string(round));
    if (auto* why = std::get_if<std::string>(&drawn)) {
      EXPECT_NE(why->find("kurasız"), std::string::npos) << *why;  // too many without a draw
      continue;
    }
    const kura::DrawResult& result = std::get<kura::DrawResult>(drawn);
    std::size_t seen = 0;
    std::size_t placedWithoutDraw = 0;
    for (std::size_t g = 0; g < result.groups.size(); ++g) {
      const kura::GroupResult& r = result.groups[g];
      const auto places = static_cast<std::size_t>(plan.groups[g].places);
      ASSERT_LE(r.placed.size(), places);
      // A reserve list is allowed only when the group is full.
      if (!r.reserve.empty()) {
        EXPECT_EQ(r.placed.size(), places);
      }
      std::map<int, int> perSection;
      // Carried on from the placed into the reserve, so the first child in reserve is also checked
      // not to come from a higher tier than the last one placed. A lower number is a higher tier.
      int lastTier = -1;
      bool drawnYet = false;
      for (const kura::Placement& p : r.placed) {
        const kura::Applicant& a = draw.applicants[p.applicant];
        EXPECT_EQ(a.group, static_cast<int>(g));
        EXPECT_EQ(p.outcome == Outcome::NoDraw, a.noDraw);
        if (p.outcome == Outcome::NoDraw) {
          EXPECT_FALSE(drawnYet) << "a child without a draw after a drawn one";
          ++placedWithoutDraw;
          // Children without a draw leave the loop here: they need not follow the tier order and
          // are not counted in perSection.
          continue;
        }
        drawnYet = true;
        EXPECT_GE(a.tier, lastTier);
        lastTier = a.tier;
        if (!plan.groups[g].sections.empty()) ++perSection[p.section];
      }
      for (const auto& [section, n] : perSection) EXPECT_LE(n, plan.groups[g].sections[section].places);
      for (const kura::Placement& p : r.reserve) {
        EXPECT_GE(draw.applicants[p.applicant].tier, lastTier);
        lastTier = draw.applicants[p.applicant].tier;
      }
      seen += r.placed.size() + r.reserve.size();
    }
    // Every applicant in the draw is either placed or in reserve, in some group.
    EXPECT_EQ(seen, draw.applicants.size());
    // Nobody marked as without a draw may land in reserve, so the placed ones must equal all of
    // them.
    EXPECT_EQ(placedWithoutDraw, static_cast<std::size_t>(std::count_if(
                                     draw.applicants.begin(), draw.applicants.end(),
                                     [](const kura::Applicant& a) { return a.noDraw; })));
  }
}

TEST(KuraDraw, RefusedWhenNoDrawChildrenExceedPlacesOrSeedIsEmpty) {
  std::vector<Child> children = FiveYearOlds(3);
  for (Child& c : children) c.noDraw = "Evet";
  const kura::ApplicantList list = Applicants(children);
  const kura::ResolvedPlan plan = Resolve(PlanWith(2, 1, 1), list);
  const kura::DrawList draw = kura::MakeDrawList(list, plan);
  for (const char* seed : {"", "   ", "1\n2"}) EXPECT_TRUE(std::holds_alternative<std::string>(kura::Draw(plan, draw, seed)));
  // Three children without a draw against two places. The message must give both figures, so that
  // the school can see how far over it is.
  const auto over = kura::Draw(plan, draw, "12");
  ASSERT_TRUE(std::holds_alternative<std::string>(over));
  EXPECT_NE(std::get<std::string>(over).find("(3) yer sayısını (2)"), std::string::npos);
}

// Over 4,000 seeds each of ten equal applicants gets one of four places about as often as
// the others. With a higher tier of three taking three of the four places, each of the
// seven others gets the last one with probability 1/7. The counts' squared standardised
// deviations, summed, times (k−1)/k (the places drawn without replacement tie the counts
// together) follow chi-square with k−1 degrees of freedom; the test asks for a value
// inside the two-sided 0.2 % bounds: neither too uneven nor too even to be chance.
TEST(KuraDraw, EveryApplicantOfATierIsEquallyLikelyToBePlaced) {
  // One setting of the fairness test, with the expected chance and the bounds worked out
  // beforehand for its number of equal applicants.
  struct Case {
    int placesFive;
    int higherTier;  // applicants with "Evet" in Kayıt Alanı, first in the list
    double p;        // the chance of a place for each of the others
    double low, high;  // chi-square's 0.1 % and 99.9 % points for k−1 degrees of freedom
  };
  // Four places for ten equals give 4/10 and 9 degrees of freedom. With three places gone to the
  // higher tier, one is left for seven children, giving 1/7 and 6 degrees of freedom.
  for (const Case& c : {Case{4, 0, 0.4, 1.152, 27.88}, Case{4, 3, 1.0 / 7, 0.381, 22.46}}) {
    std::vector<Child> children = FiveYearOlds(10);
    // Putting the higher tier first lets the counting below recognise its members by index alone,
    // as applicants keep the list's order.
    for (int i = 0; i < c.higherTier; ++i) children[i].area = "Evet";
    const kura::ApplicantList list = Applicants(children);
    const kura::ResolvedPlan plan = Resolve(PlanWith(c.placesFive, 1, 1), list);
    const kura::DrawList draw = kura::MakeDrawList(list, plan);
    constexpr int kSeeds = 4000;
    std::vector<int> placed(draw.applicants.size(), 0);
    for (int s = 0; s < kSeeds; ++s) {
      // The seeds are fixed texts, so the counts are the same on each run and the test does not
      // fail now and then by chance.
      const kura::DrawResult result = DrawOf(plan, draw, "zar " + std::to_string(s));
      for (const kura::Placement& p : result.groups[0].placed) ++placed[p.applicant];
    }
    double chi = 0;
    // The mean count for each equal applicant: 4000 × 0.4 = 1600 in the first case, about 571 in
    // the second.
    const double expected = kSeeds * c.p;
    const double k = static_cast<double>(placed.size()) - c.higherTier;
    for (std::size_t i = 0; i < placed.size(); ++i) {
      if (static_cast<int>(i) < c.higherTier) {
        EXPECT_EQ(placed[i], kSeeds) << "a higher tier's applicant left out";
        continue;
      }
      // The divisor is the variance of a count, N·p·(1−p). In the first case that is 960, so an
      // applicant placed 1631 times adds 31² / 960, about 1.
      chi += (placed[i] - expected) * (placed[i] - expected) / (expected * (1 - c.p));
    }
    // Each of the k terms averages 1, so the sum averages k; the factor brings it to k−1, the mean
    // of the chi-square it is compared with. For ten applicants it is 9/10.
    chi *= (k - 1) / k;
    EXPECT_LT(chi, c.high) << "placed counts too uneven";
    EXPECT_GT(chi, c.low) << "placed counts too even to be chance";
  }
}

TEST(KuraFingerprint, ChangesWithEveryCellThatMattersOnly) {
  std::vector<Child> base = FiveYearOlds(4, "Hayır");
  // Runs the whole way from rows to fingerprint. An extra heading also gets a cell in every row,
  // each with different text, so a fingerprint that took in unused columns would change.
  const auto fingerprint = [](const std::vector<Child>& children, std::string extraHeader = "") {
    kura::ApplicantList list = Applicants(children);
    if (!extraHeader.empty()) {
      list.header.push_back(extraHeader);
      for (auto& c : list.children) c.cells.push_back(Text("0532 000 00 0" + std::to_string(c.record)));
    }
    return kura::MakeDrawList(list, Resolve(PlanWith(2, 1, 1), list)).fingerprint;
  };
  const std::string original = fingerprint(base);
  // The change is a plain function pointer, so the lambdas in the table may not capture anything.
  struct Change {
    const char* what;
    void (*apply)(std::vector<Child>&);
  };
  // Each entry changes one thing from the same base. The last one adds a child only 28 months old,
  // who is excluded: the fingerprint covers those left out as well as those in the draw.
  const Change changes[] = {
      {"a name", [](std::vector<Child>& c) { c[1].name = "Çocuk İki"; }},
      {"a T.C. number", [](std::vector<Child>& c) { c[2].id = "12345678901"; }},
      {"a birth date", [](std::vector<Child>& c) { c[0].birth = "01.01.2022"; }},
      {"the area", [](std::vector<Child>& c) { c[3].area = "Evet"; }},
      {"without a draw", [](std::vector<Child>& c) { c[3].noDraw = "Evet"; }},
      {"the order", [](std::vector<Child>& c) { std::swap(c[0], c[1]); }},
      {"one more", [](std::vector<Child>& c) { c.push_back({"1", "Yeni Çocuk", "05.05.2022"}); }},
      {"one excluded more", [](std::vector<Child>& c) { c.push_back({"2", "Küçük Çocuk", "05.05.2025"}); }},
  };
  for (const Change& change : changes) {
    std::vector<Child> changed = base;
    change.apply(changed);
    EXPECT_NE(fingerprint(changed), original) << change.what;
  }
  // Spelling the same answers another way, spaces, and a column nobody draws by do not.
  std::vector<Child> same = base;
  // “H” and “hayır” replace the base list's “Hayır”, and the name two lines down is the base's
  // “Çocuk 3” with extra spaces.
  same[0].area = "H";
  same[1].area = "hayır";
  same[2].name = "  Çocuk   3 ";
  EXPECT_EQ(fingerprint(same), original);
  EXPECT_EQ(fingerprint(base, "Veli Telefonu"), original);
}

// The same applicants as UTF-8 and Windows-1254 CSV, .xlsx and .ods (written by Python's
// own libraries): one fingerprint.
TEST(KuraFingerprint, SameAcrossFileFormatsAndEncodings) {
  auto loaded = kura::LoadPlan(YAS_TEST_DATA "/kura/kura_plan.json");
  // The text after << is evaluated only when the check fails, so std::get does not throw on a good
  // plan.
  ASSERT_TRUE(std::holds_alternative<kura::Plan>(loaded)) << std::get<std::string>(loaded);
  // Refers into loaded, which must therefore outlive the loop below.
  const kura::Plan& plan = std::get<kura::Plan>(loaded);
  std::set<std::string> fingerprints;
  std::string firstNormal;
  for (const char* name : {"basvurular.csv", "basvurular_1254.csv", "basvurular.xlsx", "basvurular.ods"}) {
    SCOPED_TRACE(name);
    auto opened = classlist::OpenList(std::string(YAS_TEST_DATA "/kura/") + name);
    ASSERT_TRUE(std::holds_alternative<classlist::OpenedList>(opened)) << std::get<std::string>(opened);
    classlist::ListOptions where;
    where.schoolYear = plan.schoolYear;
    auto read = kura::ReadApplicants(*std::get<classlist::OpenedList>(opened).reader, Rules2019(), where);
    ASSERT_TRUE(std::holds_alternative<kura::ApplicantList>(read)) << std::get<classlist::ListFailure>(read).message;
    const kura::ApplicantList& list = std::get<kura::ApplicantList>(read);
    // The 17 rows divide into 11 applicants and 6 excluded, checked for each file, so a format
    // that loses or adds a row is noticed before the fingerprints are compared.
    ASSERT_EQ(list.children.size(), 17u);
    const kura::ResolvedPlan resolved = Resolve(plan, list);
    const kura::DrawList draw = kura::MakeDrawList(list, resolved);
    EXPECT_EQ(draw.applicants.size(), 11u);
    EXPECT_EQ(draw.excluded.size(), 6u);
    // The first file's normal form is the pattern for the others. Comparing the text as well as
    // its hash shows which line differs when a format is read in another way.
    if (firstNormal.empty()) firstNormal = kura::FingerprintText(draw, resolved, list);
    EXPECT_EQ(kura::FingerprintText(draw, resolved, list), firstNormal);
    fingerprints.insert(draw.fingerprint);
  }
  EXPECT_EQ(fingerprints.size(), 1u);
}

TEST(KuraCheck, SameResultOrTheCauseOfTheDifference) {
  const std::vector<Child> children = FiveYearOlds(8);
  const kura::ApplicantList list = Applicants(children);
  const kura::ResolvedPlan plan = Resolve(PlanWith(3, 1, 1), list);
  const kura::DrawList draw = kura::MakeDrawList(list, plan);
  const std::string kept = kura::ResultJson(DrawOf(plan, draw, "5 5 1"), draw, plan);
  // Draws again with the given plan, list and seed and compares that with the one kept result. The
  // calls below change one of the three at a time, so each cause must be reported alone.
  const auto check = [&](const kura::ResolvedPlan& p, const kura::DrawList& d, const std::string& seed) {
    auto checked = kura::CheckDraw(kept, DrawOf(p, d, seed), d, p);
    if (auto* why = std::get_if<std::string>(&checked)) ADD_FAILURE() << *why;
    return std::get<kura::CheckReport>(checked);
  };
  // Spaces around the seed do not count, so a seed copied with them still gives the kept result.
  const kura::CheckReport same = check(plan, draw, "  5 5 1 ");
  EXPECT_TRUE(same.same);
  EXPECT_TRUE(same.differences.empty());

  const kura::CheckReport seed = check(plan, draw, "5 5 2");
  EXPECT_FALSE(seed.same);
  EXPECT_TRUE(seed.seedChanged);
  EXPECT_FALSE(seed.listChanged || seed.planChanged);
  EXPECT_NE(seed.differences.front().find("Tohum farklı"), std::string::npos);

  // Only the number of places changes, so the same draw list can be used and the list must not be
  // reported as changed.
  const kura::ResolvedPlan otherPlan = Resolve(PlanWith(4, 1, 1), list);
  const kura::CheckReport plan2 = check(otherPlan, draw, "5 5 1");
  EXPECT_TRUE(plan2.planChanged);
  EXPECT_FALSE(plan2.listChanged || plan2.seedChanged);
  EXPECT_GT(plan2.differences.size(), 1u);  // one more placed: named applicant by applicant

  std::vector<Child> changed = children;
  // One name is enough to change the fingerprint, and with it every key, although the seed and the
  // plan are the same.
  changed[4].name = "Başka Çocuk";
  const kura::ApplicantList otherList = Applicants(changed);
  const kura::DrawList otherDraw = kura::MakeDrawList(otherList, plan);
  const kura::CheckReport list2 = check(plan, otherDraw, "5 5 1");
  EXPECT_TRUE(list2.listChanged);
  EXPECT_FALSE(list2.planChanged || list2.seedChanged);
  EXPECT_NE(list2.differences.front().find("Liste değişmiş"), std::string::npos);

  // Valid JSON, but without any of a kept result's keys.
  EXPECT_TRUE(std::holds_alternative<std::string>(kura::CheckDraw("{}", DrawOf(plan, draw, "1"), draw, plan)));
  // Whatever a file holds, a sentence and never an exception.
  for (const char* broken : {"not json", R"({"kind": 1})", R"([1])",
                             R"({"kind": "yasliste kura sonucu", "fingerprint": 5})",
                             R"({"kind": "yasliste kura sonucu", "fingerprint": "", "plan_digest": "", "seed": "",
                                 "results": [{"number": "1"}]})"}) {
    EXPECT_TRUE(std::holds_alternative<std::string>(kura::CheckDraw(broken, DrawOf(plan, draw, "1"), draw, plan)))
        << broken;
  }
}

TEST(KuraPlan, FileRoundTripsAndFaultsAreNamed) {
  kura::Plan plan = PlanWith(40, 20, 10);
  plan.groups[0].sections = {{"A", 20}, {"B", 20}};
  // One tier without listed values and one with two, so both forms pass through the file.
  plan.tiers = std::vector<kura::Tier>{{"Kayıt alanında oturanlar", "Kayıt Alanı", {}},
                                       {"Şehit ve gazi yakınları", "Kategori", {"Şehit yakını", "Gazi yakını"}}};
  plan.noDrawColumn = "Kurasız";
  const std::string json = kura::PlanJson(plan);
  auto parsed = kura::ParsePlan(json);
  ASSERT_TRUE(std::holds_alternative<kura::Plan>(parsed)) << std::get<std::string>(parsed);
  // Writing the parsed plan again and comparing the texts covers every field that PlanJson writes,
  // without comparing plans member by member.
  EXPECT_EQ(kura::PlanJson(std::get<kura::Plan>(parsed)), json);

  struct Bad {
    std::string json;
    std::string says;
  };
  const std::string group = R"({"name": "5 yaş", "from_months": 57, "to_months": 68, "places": 10})";
  // Wraps the groups in an otherwise complete plan, so each case has only the fault it names.
  // Further keys go in more, which must start with its own comma.
  const auto with = [](const std::string& groups, const std::string& more = "") {
    return R"({"school": "Okul", "school_year": 2027, "rules": "2019", "groups": [)" + groups + "]" + more + "}";
  };
  // Both ends of an age range belong to it: 45–57 and 57–68 share month 57 and so overlap. A
  // section of 4 in a group of 10 fails because the sections must add up to the places.
  const std::vector<Bad> bad = {
      {"[1, 2", "JSON değil"},
      {with(group, R"(, "colour": 1)"), "bilinmeyen anahtar “colour”"},
      {with(""), "hiç grup yok"},
      {with(R"({"name": "5 yaş", "from_months": 57, "to_months": 68, "places": 0})"), "“places” 1 ile"},
      {with(group + "," + R"({"name": "4 yaş", "from_months": 45, "to_months": 57, "places": 5})"), "çakışıyor"},
      {with(R"({"name": "5 yaş", "from_months": 57, "to_months": 68, "places": 10, "sections": [{"name": "A", "places": 4}]})"),
       "eşit değil"},
      {with(group, R"(, "tiers": [{"name": "Alan"}])"), "“column” anahtarı eksik"},
  };
  for (const Bad& b : bad) {
    auto result = kura::ParsePlan(b.json);
    ASSERT_TRUE(std::holds_alternative<std::string>(result)) << b.json;
    EXPECT_NE(std::get<std::string>(result).find(b.says), std::string::npos) << std::get<std::string>(result);
  }
  // A column the plan names must be in the list.
  const kura::ApplicantList list = Applicants(FiveYearOlds(1));
  // The plan parsed above is sound in itself; whether its columns exist can be judged only against
  // a header. This header has “Kayıt Alanı” and “Kurasız” but no “Kategori”.
  auto missing = kura::ResolvePlan(std::get<kura::Plan>(parsed), list.header);
  ASSERT_TRUE(std::holds_alternative<std::string>(missing));
  EXPECT_NE(std::get<std::string>(missing).find("“Kategori” sütunu yok"), std::string::npos);
}

TEST(KuraMask, KeepsTwoLettersOfGivenNamesAndThreeOfTheSurname) {
  // Letters are counted, not bytes: “Şü” is two letters in four bytes. A name of one word is
  // masked as a given name, and a word too short to hide anything, such as “Al” or “Ek”, still
  // gets its stars.
  const std::pair<const char*, const char*> cases[] = {
      {"Ayşe Yılmaz", "Ay*** Yıl***"},
      {"Şükrü Ömer Işık", "Şü*** Öm*** Işı***"},
      {"İpek", "İp***"},
      {"Al Ek", "Al*** Ek***"},
      {"", ""},
  };
  for (const auto& [name, masked] : cases) EXPECT_EQ(kura::MaskName(name), masked) << name;
}

}  // namespace
