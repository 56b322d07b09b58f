// SPDX-License-Identifier: GPL-3.0-or-later
// The draw list: who takes part with which number, who cannot and why, and the
// fingerprint of it all.
#include <algorithm>
#include <chrono>
#include <map>
#include <utility>

#include "classlist/birth_date.h"
#include "classlist/cell_words.h"
#include "formats/utf8.h"
#include "kura/draw.h"
#include "kura/draw_key.h"

namespace yas::kura {

using namespace std::chrono;

namespace {

// Unclear is kept apart from No so that a doubtful cell shuts the child out with a reason and is
// not silently taken as no.
enum class Answer { Yes, No, Unclear };

// Null where the plan has no such column or the row ends before it. The pointer goes into the row,
// so it must not outlive it.
const formats::Cell* CellAt(const formats::Row& row, std::optional<std::size_t> column) {
  if (!column || *column >= row.size()) return nullptr;
  return &row[*column];
}

// A missing cell reads as empty text, which YesOrNo takes as No.
std::string Trimmed(const formats::Cell* cell) {
  return cell == nullptr ? std::string() : std::string(classlist::TrimSpaces(cell->text));
}

// What a yes-or-no column says: "Evet", "E", "X", "Var", "1", a tick; "Hayır", "H",
// "Yok", "0", "-" or nothing. Anything else is not taken either way.
Answer YesOrNo(const formats::Cell* cell) {
  const std::string text = Trimmed(cell);
  if (text.empty() || text == "-" || text == "–") return Answer::No;
  if (text == "✓" || text == "✔" || text == "☑") return Answer::Yes;
  // The words below are in folded form, without Turkish letters; a word added to the lists must be
  // folded as well or it will not match.
  const std::string folded = classlist::FoldWords(text);
  for (const char* yes : {"evet", "e", "x", "var", "1", "dogru", "true", "yes"}) {
    if (folded == yes) return Answer::Yes;
  }
  for (const char* no : {"hayir", "h", "yok", "0", "yanlis", "false", "no"}) {
    if (folded == no) return Answer::No;
  }
  return Answer::Unclear;
}

// The words of a text as written, split at white space (a no-break space included).
std::vector<std::string_view> SplitWords(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t start = std::string_view::npos;
  // Runs one step past the last byte so that a word ending the text is closed too. The views point
  // into the text, which must outlive them.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    std::size_t width = 0;
    if (i < text.size()) {
      const char c = text[i];
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') width = 1;
      // A no-break space is two bytes in UTF-8, so both are matched together.
      if (text.substr(i, 2) == "\xC2\xA0") width = 2;
    }
    if ((i == text.size() || width > 0) && start != std::string_view::npos) {
      words.push_back(text.substr(start, i - start));
      start = std::string_view::npos;
    } else if (i < text.size() && width == 0 && start == std::string_view::npos) {
      start = i;
    }
    // Skips the second byte of the no-break space, which would otherwise start the next word.
    if (width == 2) ++i;
  }
  return words;
}

// The words of the name cells, joined by one space.
std::string NameOf(const formats::Row& row, const ResolvedPlan& plan) {
  std::string name;
  // Goes in the plan's column order, so a given name and a surname in separate columns join the
  // same way in every row.
  for (std::size_t column : plan.nameColumns) {
    const formats::Cell* cell = CellAt(row, column);
    if (cell == nullptr) continue;
    for (std::string_view word : SplitWords(cell->text)) {
      if (!name.empty()) name += ' ';
      name += word;
    }
  }
  return name;
}

// A T.C. number as its digits, whether the file stores it as text or as a number.
std::string IdOf(const formats::Row& row, const ResolvedPlan& plan) {
  const formats::Cell* cell = CellAt(row, plan.idColumn);
  if (cell == nullptr) return {};
  std::string id;
  // Spaces are dropped, so "100 000 000 01" and "10000000001" give the same id and are found as
  // duplicates.
  for (char c : Trimmed(cell)) {
    if (c >= '0' && c <= '9') {
      id += c;
    } else if (c != ' ') {
      return Trimmed(cell);  // not a number at all: kept as written
    }
  }
  return id;
}

std::string IsoDay(sys_days day) {
  const year_month_day d{day};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", int{d.year()}, unsigned{d.month()}, unsigned{d.day()});
  return text;
}

// Lists each group's months for the reason given to a child outside them all, such as "A: 36–47
// ay; B: 48–57 ay".
std::string GroupRanges(const Plan& plan) {
  std::string text;
  for (const Group& g : plan.groups) {
    text += (text.empty() ? "" : "; ") + g.name + ": " + std::to_string(g.fromMonths) + "–" +
            std::to_string(g.toMonths) + " ay";
    if (g.deferredToMonths) {
      text += ", ilkokul kaydı ertelenenler " + std::to_string(*g.deferredToMonths) + " aya kadar";
    }
  }
  return text;
}

// Falls back to a plain word where there is no column or the header is shorter than its index.
std::string ColumnName(const ResolvedPlan& plan, std::optional<std::size_t> column) {
  return column && *column < plan.header.size() ? "“" + plan.header[*column] + "”" : std::string("sütun");
}

// The group, tier and no-draw mark of a child whose birth date is known; an exclusion
// with its reason where it cannot take part.
void Place(const ListChild& child, const ResolvedPlan& plan, Applicant& a) {
  const Plan& p = plan.plan;
  const std::string months = std::to_string(a.months) + " ay";
  // Stops at the first group that takes the child, so where ranges overlap the plan's order
  // decides.
  for (std::size_t g = 0; g < p.groups.size() && a.group < 0; ++g) {
    const Group& group = p.groups[g];
    if (a.months >= group.fromMonths && a.months <= group.toMonths) {
      a.group = static_cast<int>(g);
    } else if (group.deferredToMonths && a.months > group.toMonths && a.months <= *group.deferredToMonths) {
      // Reached only past the ordinary range. With toMonths 68 and deferredToMonths 71, a child of
      // 70 months comes here and one of 68 does not. Without a column to confirm the deferral the
      // child is left out, not guessed in.
      if (!plan.deferredColumn) {
        a.exclusion = Exclusion::DeferredUnknown;
        a.reason = months + ": yalnız ilkokul kaydı ertelenmişse " + group.name +
                   " grubuna girer; listede erteleme sütunu yok.";
        return;
      }
      const formats::Cell* cell = CellAt(child.cells, plan.deferredColumn);
      switch (YesOrNo(cell)) {
        // The mark is kept because a deferred tier is decided by it further down, without reading
        // the cell again.
        case Answer::Yes: a.group = static_cast<int>(g); a.deferred = true; break;
        case Answer::No:
          a.exclusion = Exclusion::OutsideGroups;
          a.reason = months + ": ilkokul kaydı ertelenmemiş; hiçbir grubun yaş aralığında değil.";
          return;
        case Answer::Unclear:
          a.exclusion = Exclusion::UnclearCell;
          a.reason = ColumnName(plan, plan.deferredColumn) + " sütunundaki “" + Trimmed(cell) +
                     "” evet ya da hayır olarak anlaşılamadı.";
          return;
      }
    }
  }
  if (a.group < 0) {
    a.exclusion = Exclusion::OutsideGroups;
    a.reason = months + ": hiçbir grubun yaş aralığında değil (" + GroupRanges(p) + ").";
    return;
  }
  // Without this column noDraw stays false and every child of the group is drawn.
  if (plan.noDrawColumn) {
    const formats::Cell* cell = CellAt(child.cells, plan.noDrawColumn);
    const Answer answer = YesOrNo(cell);
    if (answer == Answer::Unclear) {
      a.exclusion = Exclusion::UnclearCell;
      a.reason = ColumnName(plan, plan.noDrawColumn) + " sütunundaki “" + Trimmed(cell) +
                 "” evet ya da hayır olarak anlaşılamadı.";
      return;
    }
    a.noDraw = answer == Answer::Yes;
  }
  // Starts at the last tier, which takes whoever matches no earlier one; the loop stops short of
  // it. With three tiers, a child begins at 2 and is tested against 0 and 1. The plan must have at
  // least one tier, or the index would be -1.
  a.tier = static_cast<int>(plan.tiers.size()) - 1;
  // The first tier that fits wins, so the plan's order is the order of priority.
  for (std::size_t t = 0; t + 1 < plan.tiers.size(); ++t) {
    const ResolvedTier& tier = plan.tiers[t];
    if (tier.deferred) {
      if (a.deferred) { a.tier = static_cast<int>(t); break; }
      continue;
    }
    const formats::Cell* cell = CellAt(child.cells, tier.column);
    // A tier with listed values matches the folded cell against them, so they must be folded
    // already. Other text just moves on to the next tier; only yes-or-no tiers can find a cell
    // unclear.
    if (!tier.values.empty()) {
      const std::string folded = classlist::FoldWords(Trimmed(cell));
      if (std::find(tier.values.begin(), tier.values.end(), folded) != tier.values.end()) {
        a.tier = static_cast<int>(t);
        break;
      }
      continue;
    }
    const Answer answer = YesOrNo(cell);
    // Asked only of tiers reached before a match, so an unclear cell in a later tier does not shut
    // out a child already settled in an earlier one.
    if (answer == Answer::Unclear) {
      a.exclusion = Exclusion::UnclearCell;
      a.reason = ColumnName(plan, tier.column) + " sütunundaki “" + Trimmed(cell) +
                 "” evet ya da hayır olarak anlaşılamadı.";
      return;
    }
    if (answer == Answer::Yes) {
      a.tier = static_cast<int>(t);
      break;
    }
  }
}

// These codes go into the text the fingerprint is taken of, so changing one changes the
// fingerprint of any list with such a child.
const char* ReasonCode(Exclusion e) {
  switch (e) {
    case Exclusion::None: return "-";
    case Exclusion::DateError: return "HATA";
    case Exclusion::OutsideGroups: return "YAS_DISI";
    case Exclusion::DeferredUnknown: return "ERTELEME_BILINMIYOR";
    case Exclusion::UnclearCell: return "BELIRSIZ";
    case Exclusion::DuplicateId: return "AYNI_TC";
    case Exclusion::DuplicateNameBirth: return "AYNI_AD_DOGUM";
  }
  return "-";
}

}  // namespace

DrawList MakeDrawList(const ApplicantList& list, const ResolvedPlan& plan) {
  DrawList draw;
  std::map<std::string, std::size_t> ids;                              // T.C. → row
  std::map<std::pair<std::string, sys_days>, std::size_t> namesBirths;  // folded name and birth → row
  // Raised only for those taking part, so numbers run without gaps: if the second of three
  // children is excluded, the others get 1 and 2.
  unsigned number = 0;
  for (std::size_t i = 0; i < list.children.size(); ++i) {
    const ListChild& child = list.children[i];
    Applicant a;
    a.child = i;
    a.record = child.record;
    a.id = IdOf(child.cells, plan);
    a.name = NameOf(child.cells, plan);
    // Used only for comparing; the name kept in the applicant and the fingerprint stays as the
    // file writes it.
    const std::string foldedName = classlist::FoldWords(a.name);
    if (child.result.kind == classlist::RowResult::Kind::Evaluated) {
      // Set only for an evaluated row. An empty birth leads to exclusion below, so every applicant
      // with a number has one, which FingerprintText relies on.
      a.birth = child.result.birth;
      a.months = child.result.evaluation.months;
    }
    // A later row of the same child is the duplicate, whatever else is wrong with it.
    if (!a.id.empty()) {
      // emplace leaves an existing entry alone, so a third copy also names the first row. The
      // first row holds the number even if it is itself excluded later, for its age for example.
      if (auto [at, fresh] = ids.emplace(a.id, a.record); !fresh) {
        a.exclusion = Exclusion::DuplicateId;
        a.reason = "Yinelenen başvuru: T.C. kimlik numarası " + std::to_string(at->second) +
                   ". satırdakiyle aynı.";
      }
    }
    // Skipped for a row already found by its T.C. number, and where the name or birth is missing,
    // since two blank names prove nothing.
    if (a.exclusion == Exclusion::None && a.birth && !foldedName.empty()) {
      if (auto [at, fresh] = namesBirths.emplace(std::pair{foldedName, *a.birth}, a.record); !fresh) {
        a.exclusion = Exclusion::DuplicateNameBirth;
        a.reason = "Yinelenen başvuru: adı ve doğum tarihi " + std::to_string(at->second) +
                   ". satırdakiyle aynı.";
      }
    }
    if (a.exclusion == Exclusion::None && !a.birth) {
      a.exclusion = Exclusion::DateError;
      a.reason = "HATA: " + (child.result.error.empty() ? std::string("doğum tarihi kullanılamıyor.")
                                                        : child.result.error);
    }
    // Comes after the duplicate and date tests because Place needs valid months and may itself
    // exclude the child, which is why the exclusion is tested again next.
    if (a.exclusion == Exclusion::None) Place(child, plan, a);
    if (a.exclusion == Exclusion::None) {
      a.number = ++number;
      draw.applicants.push_back(std::move(a));
    } else {
      draw.excluded.push_back(std::move(a));
    }
  }
  // Taken last, since it covers both lists and the numbers given out above.
  draw.fingerprint = Sha256Hex(FingerprintText(draw, plan, list));
  return draw;
}

std::string FingerprintText(const DrawList& draw, const ResolvedPlan& plan, const ApplicantList& source) {
  // A tab or line end inside a cell becomes a space, so it cannot pass for a field or line
  // separator.
  const auto field = [](std::string text) {
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
    return text;
  };
  std::string text = "yasliste kura listesi 1\n";
  for (const Applicant& a : draw.applicants) {
    text += std::to_string(a.number) + '\t' + field(a.id) + '\t' + field(a.name) + '\t' + IsoDay(*a.birth) + '\t' +
            std::to_string(a.months) + '\t' + plan.plan.groups[a.group].name + '\t' +
            plan.tiers[a.tier].name + '\t' + (a.noDraw ? "K" : "-") + '\n';
  }
  for (const Applicant& a : draw.excluded) {
    // A duplicate or a child outside the groups may have a usable birth; only without one does the
    // cell's own text stand in, so that correcting it still changes the fingerprint.
    const std::string birth = a.birth ? IsoDay(*a.birth) : field(source.children[a.child].birthText);
    text += "-\t" + field(a.id) + '\t' + field(a.name) + '\t' + birth + '\t' + ReasonCode(a.exclusion) + '\n';
  }
  return text;
}

std::string MaskName(std::string_view name) {
  const std::vector<std::string_view> words = SplitWords(name);
  std::string masked;
  for (std::size_t w = 0; w < words.size(); ++w) {
    // Three letters only for the last of several words; a single word counts as a given name and
    // keeps two.
    const std::size_t keep = w + 1 == words.size() && words.size() > 1 ? 3 : 2;
    // Whole letters, not bytes: "Şü" is four bytes.
    std::size_t end = 0;
    // Each step moves at least one byte, whatever length is returned, so the loop ends on
    // malformed text too; the cut below is held to the word's size. In "Yılmaz" three letters are
    // four bytes, giving "Yıl***".
    for (std::size_t letters = 0; letters < keep && end < words[w].size(); ++letters) {
      const auto* p = reinterpret_cast<const unsigned char*>(words[w].data());
      end += static_cast<std::size_t>(std::max(1, formats::Utf8SequenceLength(p + end, p + words[w].size())));
    }
    masked += (masked.empty() ? "" : " ") + std::string(words[w].substr(0, std::min(end, words[w].size()))) + "***";
  }
  return masked;
}

}  // namespace yas::kura
