// SPDX-License-Identifier: GPL-3.0-or-later
#include "kura/outputs.h"

#include <chrono>
#include <set>

#include "classlist/class_list.h"

namespace yas::kura {

using formats::Document;
using formats::DocumentBlock;
using formats::DocumentTable;
using Kind = formats::DocumentBlock::Kind;

namespace {

// The keys are printed to this many hex digits: enough to see the order, short enough
// for the page. The result file keeps them whole.
constexpr std::size_t kPrintedKeyDigits = 16;

DocumentBlock Heading(std::string text) { return {Kind::Heading, std::move(text)}; }
DocumentBlock Paragraph(std::string text) { return {Kind::Paragraph, std::move(text)}; }
// Label and value pairs. Monospace is asked for where long hex digits are shown, such as the
// fingerprints and the seed.
DocumentBlock Facts(std::vector<std::pair<std::string, std::string>> facts, bool monospace = false) {
  DocumentBlock block{Kind::Facts};
  block.facts = std::move(facts);
  block.monospace = monospace;
  return block;
}
// A table whose columns of counts and numbers are aligned right.
DocumentBlock TableBlock(std::vector<std::string> header, std::vector<std::vector<std::string>> rows) {
  // Alignment follows from the exact header text, so the label decides it and no caller passes a
  // flag. A number column whose label isn't in this set is set left like text; renaming a header
  // means changing it here too.
  static const std::set<std::string> kNumbers = {"Sıra", "Yedek sıra", "Kura No", "Ay", "Satır", "Yer",
                                                 "Başvuru", "Kurasız", "Asıl", "Yedek"};
  std::vector<bool> alignRight;
  // Has to run before the header is moved into the table below; afterwards the names would be
  // gone.
  for (const std::string& name : header) alignRight.push_back(kNumbers.contains(name));
  DocumentBlock block{Kind::Table};
  block.table = {std::move(header), std::move(rows), std::move(alignRight)};
  return block;
}

// The empty name is caught before masking, so a missing name shows the same dash in the masked and
// the full lists.
std::string Shown(const Applicant& a, bool masked) {
  if (a.name.empty()) return "—";
  return masked ? MaskName(a.name) : a.name;
}

// The birth date where it could be read; the reason it could not is the row's reason.
std::string BirthText(const Applicant& a) { return a.birth ? formats::DayText(*a.birth) : "—"; }

// The second span starts one month after the group's own upper limit. With fromMonths 57, toMonths
// 68 and deferredToMonths 71 the text is "57–68 ay; ilkokul kaydı ertelenenler 69–71 ay"; without
// deferredToMonths it stops at "57–68 ay".
std::string Range(const Group& g) {
  std::string text = std::to_string(g.fromMonths) + "–" + std::to_string(g.toMonths) + " ay";
  if (g.deferredToMonths) {
    text += "; ilkokul kaydı ertelenenler " + std::to_string(g.toMonths + 1) + "–" +
            std::to_string(*g.deferredToMonths) + " ay";
  }
  return text;
}

// Joins name and places: sections A and B with 10 places each give "A: 10, B: 10". A group without
// sections gives a dash.
std::string SectionsText(const Group& g) {
  std::string text;
  for (const Section& s : g.sections) text += (text.empty() ? "" : ", ") + s.name + ": " + std::to_string(s.places);
  return text.empty() ? "—" : text;
}

// A negative section means the placement has none, and the cell stays blank. Otherwise p.group and
// p.section are used as indexes unchecked, so the plan must be the one the draw was made with.
std::string SectionOf(const Placement& p, const Plan& plan) {
  return p.section >= 0 ? plan.groups[p.group].sections[p.section].name : "";
}

// a.tier is an unchecked index. The tables below therefore ask for it just for applicants who take
// part, and leave the cell blank for the excluded.
std::string TierOf(const Applicant& a, const ResolvedPlan& plan) { return plan.tiers[a.tier].name; }

// An empty key stands for a place given without the draw, so the word is printed in its place. A
// longer key is cut to its first 16 digits; a shorter one would be printed whole.
std::string ShortKey(const std::string& key) {
  return key.empty() ? "kurasız" : key.substr(0, kPrintedKeyDigits);
}

// The application count is the sum of both lists: 40 taking part and 3 excluded print as 43, 40
// and 3. Anyone dropped from both lists would be missing from the total.
std::vector<std::pair<std::string, std::string>> ListFacts(const ApplicantList& list, const ResolvedPlan& plan,
                                                           const DrawList& draw, const enrolment::RuleSet& rules) {
  return {{"Okul", plan.plan.school},
          {"Eğitim öğretim yılı", classlist::SchoolYearTitle(plan.plan.schoolYear)},
          {"Kural takımı", rules.name},
          {"Mevzuat", rules.regulation},
          {"Başvuru listesi", list.source.empty() ? "—" : list.source},
          {"Başvuru", std::to_string(draw.applicants.size() + draw.excluded.size())},
          {"Kuraya katılan", std::to_string(draw.applicants.size())},
          {"Katılamayan", std::to_string(draw.excluded.size())}};
}

// The excluded are identified by their row in the list, not by a draw number. Masking replaces the
// birth date with a dash but keeps the column, so the header fits both forms.
DocumentBlock ExcludedTable(const DrawList& draw, bool masked) {
  std::vector<std::vector<std::string>> rows;
  for (const Applicant& a : draw.excluded) {
    rows.push_back({std::to_string(a.record), Shown(a, masked), masked ? "—" : BirthText(a), a.reason});
  }
  return TableBlock({"Satır", "Adı Soyadı", "Doğum tarihi", "Neden"}, std::move(rows));
}

// How anyone can redo the order: the sentence, the command, the rule.
std::vector<DocumentBlock> HowTheOrderIsMade() {
  // The doubled backslashes print as \n, which the shell's printf turns into line ends. The hashed
  // text is thus three lines, with a line end after the last one too. This must stay in step with
  // how the keys are computed: one missing line end gives a wholly different hash to whoever tries
  // it.
  DocumentBlock command = Paragraph("printf '%s\\n%s\\n%s\\n' \"TOHUM\" \"PARMAK_İZİ\" \"KURA_NO\" | sha256sum");
  command.monospace = true;
  return {Paragraph("Her başvurunun anahtarı, kura tohumu, listenin parmak izi ve kura numarasının alt alta "
                    "yazılıp SHA-256 ile özetlenmesiyle bulunur:"),
          std::move(command),
          Paragraph("Her grupta önce kurasız yerleşenler yer alır; kalan yerler öncelik sırasına göre, her öncelikte "
         "anahtarı küçük olandan büyüğe doğru dağıtılır. Yer alamayanlar aynı sırayla yedek listeye geçer. "
         "Tabloda anahtarların ilk " + std::to_string(kPrintedKeyDigits) + " hanesi gösterilmiştir.")};
}

// Gives two headings per group, for the placed and for the reserve, each followed by a table or a
// sentence. It serves both the signed record and the public result; masked drops the months, tier
// and key columns. Groups are matched by position, so result.groups[g] must belong to
// plan.plan.groups[g].
std::vector<DocumentBlock> GroupTables(const ResolvedPlan& plan, const DrawList& draw, const DrawResult& result,
                                       bool masked) {
  std::vector<DocumentBlock> blocks;
  for (std::size_t g = 0; g < result.groups.size(); ++g) {
    const Group& group = plan.plan.groups[g];
    const GroupResult& r = result.groups[g];
    std::vector<std::vector<std::string>> placed;
    for (const Placement& p : r.placed) {
      // A placement holds just the applicant's index into draw.applicants. The draw list must be
      // the one the result came from, in the same order, or places would be printed beside the
      // wrong names.
      const Applicant& a = draw.applicants[p.applicant];
      std::vector<std::string> row{std::to_string(p.order)};
      // The section cell goes in second place under the same condition as the "Şube" header below.
      // Change both together, or the cells shift against their headers.
      if (!group.sections.empty()) row.push_back(SectionOf(p, plan.plan));
      row.insert(row.end(), {std::to_string(a.number), Shown(a, masked)});
      if (!masked) row.insert(row.end(), {std::to_string(a.months), TierOf(a, plan), ShortKey(p.key)});
      placed.push_back(std::move(row));
    }
    std::vector<std::string> header{"Sıra"};
    if (!group.sections.empty()) header.push_back("Şube");
    header.insert(header.end(), {"Kura No", "Adı Soyadı"});
    if (!masked) header.insert(header.end(), {"Ay", "Öncelik", "Anahtar"});
    // Filled places against offered ones, such as "18 / 20 yer".
    blocks.push_back(Heading(group.name + " — asıl liste (" + std::to_string(r.placed.size()) + " / " +
                             std::to_string(group.places) + " yer)"));
    if (placed.empty()) {
      blocks.push_back(Paragraph("Bu grupta yerleşen yok."));
    } else {
      blocks.push_back(TableBlock(header, std::move(placed)));
    }
    std::vector<std::vector<std::string>> reserve;
    for (const Placement& p : r.reserve) {
      const Applicant& a = draw.applicants[p.applicant];
      std::vector<std::string> row{std::to_string(p.order), std::to_string(a.number), Shown(a, masked)};
      if (!masked) row.insert(row.end(), {std::to_string(a.months), TierOf(a, plan), ShortKey(p.key)});
      reserve.push_back(std::move(row));
    }
    std::vector<std::string> reserveHeader{"Yedek sıra", "Kura No", "Adı Soyadı"};
    if (!masked) reserveHeader.insert(reserveHeader.end(), {"Ay", "Öncelik", "Anahtar"});
    blocks.push_back(Heading(group.name + " — yedek liste (" + std::to_string(r.reserve.size()) + ")"));
    if (reserve.empty()) {
      blocks.push_back(Paragraph("Yedek liste boş: bütün başvurular yerleşti."));
    } else {
      blocks.push_back(TableBlock(reserveHeader, std::move(reserve)));
    }
  }
  return blocks;
}

}  // namespace

std::vector<std::string> DefaultCommission() {
  return {"Komisyon Başkanı", "Üye", "Üye", "Veli Temsilcisi"};
}

// The list is printed before the draw, so it takes no DrawResult: it shows who takes part in which
// group, under which number and tier, and the fingerprint the draw will be tied to. Masked leaves
// out the identity number, birth date and months.
Document DrawListDocument(const ApplicantList& list, const ResolvedPlan& plan, const DrawList& draw,
                          const enrolment::RuleSet& rules, bool masked, const std::string& footer) {
  Document doc;
  doc.title = masked ? "Kura Listesi (ilan için)" : "Kura Listesi";
  doc.subtitle = plan.plan.school + " — " + classlist::SchoolYearTitle(plan.plan.schoolYear);
  doc.footer = footer;
  doc.blocks.push_back(Facts(ListFacts(list, plan, draw, rules)));
  doc.blocks.push_back(Heading("Listenin parmak izi (SHA-256)"));
  doc.blocks.push_back(Facts({{"Parmak izi", draw.fingerprint}}, /*monospace=*/true));
  doc.blocks.push_back(Paragraph(
      "Bu liste kuradan önce ilan edilir ve değiştirilmez. Kura bu parmak iziyle çekilir; listede kuraya "
      "etki eden tek bir bilgi değişse parmak izi de değişir."));
  // Goes through the applicants once per group and keeps their order from the draw list, so a
  // group's rows come out as they stand there. A group nobody applied to still gets its heading,
  // followed by a sentence.
  for (std::size_t g = 0; g < plan.plan.groups.size(); ++g) {
    std::vector<std::vector<std::string>> rows;
    for (const Applicant& a : draw.applicants) {
      // a.group is signed, so the index is cast to int for the comparison; a negative group then
      // matches none.
      if (a.group != static_cast<int>(g)) continue;
      std::vector<std::string> row{std::to_string(a.number), Shown(a, masked)};
      // These three cells sit between the name and the tier, just as their headers do below: seven
      // columns in full, four when masked.
      if (!masked) row.insert(row.end(), {a.id.empty() ? "—" : a.id, BirthText(a), std::to_string(a.months)});
      row.insert(row.end(), {TierOf(a, plan), a.noDraw ? "kurasız" : "kura ile"});
      rows.push_back(std::move(row));
    }
    const Group& group = plan.plan.groups[g];
    // The row count is read here, before the rows are moved into the table.
    doc.blocks.push_back(Heading(group.name + " (" + Range(group) + ") — " + std::to_string(group.places) +
                                 " yer, " + std::to_string(rows.size()) + " başvuru"));
    if (rows.empty()) {
      doc.blocks.push_back(Paragraph("Bu gruba başvuru yok."));
      continue;
    }
    std::vector<std::string> header{"Kura No", "Adı Soyadı"};
    if (!masked) header.insert(header.end(), {"T.C. Kimlik No", "Doğum tarihi", "Ay"});
    header.insert(header.end(), {"Öncelik", "Yerleşme"});
    doc.blocks.push_back(TableBlock(header, std::move(rows)));
  }
  doc.blocks.push_back(Heading("Kuraya katılamayanlar (" + std::to_string(draw.excluded.size()) + ")"));
  if (draw.excluded.empty()) {
    doc.blocks.push_back(Paragraph("Yok: bütün başvurular kuraya katılıyor."));
  } else {
    doc.blocks.push_back(ExcludedTable(draw, masked));
  }
  return doc;
}

// The record to be signed after the draw. It has no masked switch: names are printed in full, and
// what is needed to redo the order (both fingerprints, the seed, the rule) stands beside the
// results. plan, draw and result must belong to the same draw, since they are joined by index.
Document RecordDocument(const ApplicantList& list, const ResolvedPlan& plan, const DrawList& draw,
                        const DrawResult& result, const enrolment::RuleSet& rules, const DrawAct& act,
                        const std::string& footer) {
  Document doc;
  doc.title = "Okul Öncesi Kura Tutanağı";
  doc.subtitle = plan.plan.school + " — " + classlist::SchoolYearTitle(plan.plan.schoolYear);
  doc.footer = footer;
  // For facts that may have been left empty: a dash shows on paper that nothing was given.
  const auto orDash = [](const std::string& s) { return s.empty() ? std::string("—") : s; };
  doc.blocks.push_back(Facts({{"Okul", plan.plan.school},
                              {"Eğitim öğretim yılı", classlist::SchoolYearTitle(plan.plan.schoolYear)},
                              {"Tarih", orDash(act.date)},
                              {"Saat", orDash(act.time)},
                              {"Yer", orDash(act.place)},
                              {"Kural takımı", rules.name},
                              {"Mevzuat", rules.regulation + " (okul öncesi kayıt önceliği: madde 11/5)"},
                              {"Program", orDash(act.program)},
                              {"Başvuru listesi", orDash(list.source)}}));

  doc.blocks.push_back(Heading("Gruplar ve yerler"));
  std::vector<std::vector<std::string>> groups;
  for (std::size_t g = 0; g < plan.plan.groups.size(); ++g) {
    const Group& group = plan.plan.groups[g];
    const GroupResult& r = result.groups[g];
    // Those placed without the draw are part of the placed, not an addition to them. With 20
    // placed, 3 of them without the draw, and 5 in reserve, the row reads Başvuru 25, Kurasız 3,
    // Asıl 20, Yedek 5.
    std::size_t noDraw = 0;
    for (const Placement& p : r.placed) noDraw += p.outcome == Outcome::NoDraw ? 1 : 0;
    groups.push_back({group.name, Range(group), std::to_string(group.places), SectionsText(group),
                      std::to_string(r.placed.size() + r.reserve.size()), std::to_string(noDraw),
                      std::to_string(r.placed.size()), std::to_string(r.reserve.size())});
  }
  doc.blocks.push_back(TableBlock({"Grup", "Yaş aralığı", "Yer", "Şubeler", "Başvuru", "Kurasız", "Asıl", "Yedek"},
                                  std::move(groups)));

  doc.blocks.push_back(Heading("Öncelik sırası"));
  std::vector<std::vector<std::string>> tiers;
  for (std::size_t t = 0; t < plan.tiers.size(); ++t) {
    const ResolvedTier& tier = plan.tiers[t];
    // Order matters: the deferred tier is recognised first, then a tier that comes from a list
    // column, which is quoted by its header. What is left is the tier for applicants no priority
    // column covers.
    std::string source = tier.deferred ? "ilkokul kaydı ertelenmiş 69–71 aylık çocuklar"
                         : tier.column ? "“" + plan.header[*tier.column] + "” sütunu"
                                       : "öncelik sütunlarına girmeyen başvurular";
    tiers.push_back({std::to_string(t + 1), tier.name, source});
  }
  doc.blocks.push_back(TableBlock({"Sıra", "Öncelik", "Kaynak"}, std::move(tiers)));
  // The sentence appears just when the plan names such a column; the optional must be tested
  // before it is used as an index.
  if (plan.noDrawColumn) {
    doc.blocks.push_back(Paragraph("Kurasız yerleşenler “" + plan.header[*plan.noDrawColumn] +
                                   "” sütunundan alınmıştır ve yerlerini kuradan önce alır."));
  }

  doc.blocks.push_back(Heading("Liste, plan ve kura tohumu"));
  // Printed whole and in monospace, since a single wrong digit would spoil a recheck. The values
  // are taken from the result itself, so the record shows what that result carries.
  doc.blocks.push_back(Facts({{"Liste parmak izi", result.fingerprint},
                              {"Plan parmak izi", result.planDigest},
                              {"Kura tohumu", result.seed}},
                             /*monospace=*/true));
  doc.blocks.push_back(Facts({{"Tohum nasıl üretildi", orDash(act.seedHow)}}));
  // The loop keeps the returned vector alive until it ends, so its blocks can be moved out instead
  // of copied.
  for (DocumentBlock& block : HowTheOrderIsMade()) doc.blocks.push_back(std::move(block));

  for (DocumentBlock& block : GroupTables(plan, draw, result, /*masked=*/false)) {
    doc.blocks.push_back(std::move(block));
  }
  doc.blocks.push_back(Heading("Kuraya katılamayanlar (" + std::to_string(draw.excluded.size()) + ")"));
  if (draw.excluded.empty()) {
    doc.blocks.push_back(Paragraph("Yok."));
  } else {
    doc.blocks.push_back(ExcludedTable(draw, /*masked=*/false));
  }
  doc.blocks.push_back(Heading("Kura komisyonu"));
  DocumentBlock signatures{Kind::Signatures};
  // Without given titles the default signature lines are used, so the record doesn't go out with
  // nowhere to sign.
  signatures.names = act.commission.empty() ? DefaultCommission() : act.commission;
  doc.blocks.push_back(std::move(signatures));
  return doc;
}

// For posting, so masking is fixed here and not left to the caller. Families find their child by
// the draw number, which stays in the tables. Unlike the draw list and the record, it leaves out
// the section on the excluded when there are none.
Document PublicResultDocument(const ResolvedPlan& plan, const DrawList& draw,
                              const DrawResult& result, const std::string& footer) {
  Document doc;
  doc.title = "Kura Sonucu (ilan için)";
  doc.subtitle = plan.plan.school + " — " + classlist::SchoolYearTitle(plan.plan.schoolYear);
  doc.footer = footer;
  doc.blocks.push_back(Facts({{"Liste parmak izi", result.fingerprint}, {"Kura tohumu", result.seed}},
                             /*monospace=*/true));
  doc.blocks.push_back(Paragraph(
      "Adlar gizlenmiştir; kendi çocuğunuzu kura numarasından bulabilirsiniz. Sonucu, ilan edilen liste, "
      "plan ve tohumla yasliste kura --check ile kendiniz de denetleyebilirsiniz."));
  for (DocumentBlock& block : GroupTables(plan, draw, result, /*masked=*/true)) {
    doc.blocks.push_back(std::move(block));
  }
  if (!draw.excluded.empty()) {
    doc.blocks.push_back(Heading("Kuraya katılamayanlar (" + std::to_string(draw.excluded.size()) + ")"));
    doc.blocks.push_back(ExcludedTable(draw, /*masked=*/true));
  }
  return doc;
}

namespace {

formats::Cell TextCell(std::string text) { return formats::Cell{std::move(text), std::nullopt, std::nullopt}; }
// Carries the number twice, as digits and as a double, so a writer can use either one.
formats::Cell NumberCell(long long n) {
  return formats::Cell{std::to_string(n), std::nullopt, static_cast<double>(n)};
}

// The list's own cells of an applicant, padded to the header; or the masked name alone.
void AppendListCells(formats::Row& row, const Applicant& a, const ApplicantList& list, bool masked) {
  // Must add exactly as many cells as ListColumns gives headers: one when masked, otherwise one
  // per list column.
  if (masked) {
    row.push_back(TextCell(Shown(a, true)));
    return;
  }
  const formats::Row& cells = list.children[a.child].cells;
  // The header sets the width. Under six headers a row of four cells gets two empty ones, and
  // cells beyond the sixth are dropped. Without this the months and the reason, added next, would
  // land in the wrong columns.
  for (std::size_t c = 0; c < list.header.size(); ++c) row.push_back(c < cells.size() ? cells[c] : formats::Cell{});
}

// Returns a copy of the header, so callers may move the names out without emptying the list's own.
std::vector<std::string> ListColumns(const ApplicantList& list, bool masked) {
  return masked ? std::vector<std::string>{"Adı Soyadı"} : list.header;
}

// Fills in what both tables share. The statuses and the column positions are left to the caller,
// as they differ between the two.
formats::ReportInfo TableInfo(const ResolvedPlan& plan, std::vector<std::string> header, std::string sheet) {
  formats::ReportInfo info;
  info.title = classlist::SchoolYearTitle(plan.plan.schoolYear);
  info.listName = plan.plan.school;
  info.header = std::move(header);
  info.sheetName = std::move(sheet);
  return info;
}

}  // namespace

Table DrawListTable(const ApplicantList& list, const ResolvedPlan& plan, const DrawList& draw, bool masked) {
  std::vector<std::string> header{"Kura No", "Grup", "Öncelik", "Durum"};
  for (std::string& c : ListColumns(list, masked)) header.push_back(std::move(c));
  header.insert(header.end(), {"Ay", "Açıklama"});
  // The header is passed as a copy, because its size is still needed below for the column
  // positions.
  Table table{TableInfo(plan, header, "Kura Listesi")};
  // The position in this list is the status number: 0 takes part in the draw, 1 is placed without
  // it, 2 is excluded. The calls to add at the end and the counts use the same numbers, so a new
  // status has to be fitted into all three.
  table.info.statuses = {{"KATILIR", "Kuraya katılır"}, {"KURASIZ", "Kurasız yerleşir"},
                         {"KATILAMAZ", "Kuraya katılamaz"}};
  table.info.statusColumn = 3;
  // Counted from the end, since the number of list columns varies. Masked, there are 4 + 1 + 2 = 7
  // columns, which puts the months at 5 and the explanation at 6.
  table.info.monthsColumn = header.size() - 2;
  table.info.explanationColumn = header.size() - 1;
  // Table::Add raises counts[status] without a check, so there must be one zero per status before
  // the first row.
  table.counts.assign(3, 0);
  // Cells are added in header order. Where there is no value an empty cell is added, not skipped,
  // to keep the later columns in place.
  const auto add = [&](const Applicant& a, std::size_t status) {
    formats::Row row;
    row.push_back(a.number > 0 ? NumberCell(a.number) : formats::Cell{});
    // An excluded applicant's group is left blank even if one was found, and the index is checked
    // before use.
    row.push_back(TextCell(a.group >= 0 && a.exclusion == Exclusion::None ? plan.plan.groups[a.group].name : ""));
    row.push_back(TextCell(a.exclusion == Exclusion::None ? TierOf(a, plan) : ""));
    row.push_back(TextCell(table.info.statuses[status].code));
    AppendListCells(row, a, list, masked);
    // Without a birth date the months mean nothing, so the cell is empty rather than showing a
    // number.
    row.push_back(a.birth ? NumberCell(a.months) : formats::Cell{});
    row.push_back(TextCell(a.reason));
    table.Add(std::move(row), status);
  };
  for (const Applicant& a : draw.applicants) add(a, a.noDraw ? 1 : 0);
  for (const Applicant& a : draw.excluded) add(a, 2);
  return table;
}

Table ResultTable(const ApplicantList& list, const ResolvedPlan& plan, const DrawList& draw,
                  const DrawResult& result, bool masked) {
  std::vector<std::string> header{"Grup", "Sonuç", "Sıra", "Şube", "Kura No", "Öncelik", "Anahtar"};
  for (std::string& c : ListColumns(list, masked)) header.push_back(std::move(c));
  header.insert(header.end(), {"Ay", "Açıklama"});
  Table table{TableInfo(plan, header, "Kura Sonucu")};
  // Again the position is the status number: 0 placed by the draw, 1 placed without it, 2 in
  // reserve, 3 excluded. counts needs the same four entries.
  table.info.statuses = {{"ASIL", "Asıl listede"}, {"KURASIZ", "Kurasız yerleşti"}, {"YEDEK", "Yedek listede"},
                         {"KATILAMAZ", "Kuraya katılamadı"}};
  table.info.statusColumn = 1;
  table.info.monthsColumn = header.size() - 2;
  table.info.explanationColumn = header.size() - 1;
  table.counts.assign(4, 0);
  // p is null for the excluded, who have no placement: group, order, section, tier and key then
  // stay blank, while the list's cells and the reason are still written.
  const auto add = [&](const Applicant& a, const Placement* p, std::size_t status) {
    formats::Row row;
    row.push_back(TextCell(p ? plan.plan.groups[p->group].name : ""));
    row.push_back(TextCell(table.info.statuses[status].code));
    row.push_back(p ? NumberCell(p->order) : formats::Cell{});
    row.push_back(TextCell(p ? SectionOf(*p, plan.plan) : ""));
    row.push_back(a.number > 0 ? NumberCell(a.number) : formats::Cell{});
    row.push_back(TextCell(p ? TierOf(a, plan) : ""));
    // The key goes in whole, unlike on the printed pages, so the order can be compared digit by
    // digit.
    row.push_back(TextCell(p ? p->key : ""));
    AppendListCells(row, a, list, masked);
    row.push_back(a.birth ? NumberCell(a.months) : formats::Cell{});
    row.push_back(TextCell(a.reason));
    table.Add(std::move(row), status);
  };
  // Rows come group by group, the placed before the reserve, and the excluded after the last
  // group. The order within a group is taken over from the result; nothing is sorted here.
  for (const GroupResult& g : result.groups) {
    for (const Placement& p : g.placed) add(draw.applicants[p.applicant], &p, p.outcome == Outcome::NoDraw ? 1 : 0);
    for (const Placement& p : g.reserve) add(draw.applicants[p.applicant], &p, 2);
  }
  for (const Applicant& a : draw.excluded) add(a, nullptr, 3);
  return table;
}

// The writer needs this order: the table's description first, then the rows, then the totals. rows
// and statuses are read by the same index, which holds as long as rows are added through
// Table::Add. An error reported by Finish is handed on to the caller.
std::optional<formats::FormatError> WriteTable(const Table& table, formats::ListWriter& writer) {
  writer.Begin(table.info);
  for (std::size_t i = 0; i < table.rows.size(); ++i) writer.Add(table.rows[i], table.statuses[i]);
  return writer.Finish(table.counts);
}

}  // namespace yas::kura
