// SPDX-License-Identifier: GPL-3.0-or-later
// The class list as printed pages: laid out once to learn the page count, then painted.
#include "formats/pdf.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "formats/pdf_columns.h"
#include "formats/pdf_flow.h"

namespace yas::formats {
namespace {

using namespace pages;

// Which output columns hold the results: as the report says, else the last three.
struct Roles {
  std::optional<std::size_t> months;
  std::optional<std::size_t> status;
  std::optional<std::size_t> explanation;

  bool Holds(std::size_t column) const {
    return column == months || column == status || column == explanation;
  }
};

Roles RolesOf(const ReportInfo& info) {
  if (info.monthsColumn || info.statusColumn || info.explanationColumn) {
    return {info.monthsColumn, info.statusColumn, info.explanationColumn};
  }
  const std::size_t n = info.header.size();
  if (n < 3) return {};
  return {n - 3, n - 2, n - 1};
}

// Keeps the rows, grouped by section (where the list has them) and then by status, in
// input order, until the pages are laid out.
class PagesLayout {
 public:
  void Begin(const ReportInfo& info) {
    info_ = info;
    roles_ = RolesOf(info);
    sections_.clear();
    sectionIndex_.clear();
    notes_.clear();
    notesLeftOut_ = 0;
    filled_.clear();
  }

  void Add(const Row& row, std::size_t statusIndex) {
    // Title rows, headers, footers and blank lines belong to the file, not the report.
    if (statusIndex == kNoStatus || statusIndex == kHeaderRow) return;
    // An index past the list would be a caller's mistake; the row still gets printed.
    statusIndex = std::min(statusIndex, info_.statuses.size());
    std::vector<std::vector<Row>>& groups = SectionOf(row).groups;
    if (statusIndex >= groups.size()) groups.resize(statusIndex + 1);
    groups[statusIndex].push_back(row);
    if (filled_.size() < row.size()) filled_.resize(row.size(), false);
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (!filled_[c] && row[c].text.find_first_not_of(" \t") != std::string::npos) filled_[c] = true;
    }
  }

  void AddNote(const std::string& note) {
    if (notes_.size() < kMaxNotes) {
      notes_.push_back(Text(note));
    } else {
      ++notesLeftOut_;
    }
  }

  std::optional<FormatError> Paint(QPagedPaintDevice& device) const;

 private:
  // Notes printed; a file with a mismatched footer on every line should not print a book.
  static constexpr std::size_t kMaxNotes = 1'000;

  struct Section {
    std::string name;                      // empty for rows that name none
    std::vector<std::vector<Row>> groups;  // by status index; the last past them, unknown
  };

  // A status's rows within a section: one table.
  struct Group {
    const Section* section;
    std::size_t status;
    const std::vector<Row>* rows;
    std::optional<QString> note;  // the explanation all its rows share
  };

  // The list's tables as they will be printed: with the explanation column, and without
  // it for the groups that print theirs once above the table (where there are such).
  struct ListTables {
    std::shared_ptr<Table> full;
    std::shared_ptr<Table> compact;
    QStringList header;
    QStringList compactHeader;
    std::vector<std::size_t> shown;
    bool numbered = false;
  };

  Section& SectionOf(const Row& row) {
    std::string name;
    if (info_.sectionColumn) {
      const std::size_t column = *info_.sectionColumn;
      if (column < row.size()) name = row[column].text;
      if (name.find_first_not_of(" \t\r\n") == std::string::npos) name.clear();
    }
    const auto [found, added] = sectionIndex_.try_emplace(name, sections_.size());
    if (added) sections_.push_back(Section{name, {}});
    return sections_[found->second];
  }

  // The output row's columns printed in each table, the one that numbers the children
  // first where the list has one, the explanation last.
  std::vector<std::size_t> Shown() const;
  // Whether a column of the list numbers the children (ReportInfo::numberColumn), so
  // that the report adds no numbers of its own.
  bool NumberedByList() const;
  std::optional<QString> SharedNote(const std::vector<Row>& rows) const;
  // A status's group by its meaning and code, for its heading and its continuation.
  QString StatusName(std::size_t status) const;
  QString SectionTitle(const Section& section) const;

  std::vector<Group> Groups() const;
  // Measures the columns, turns the page where they would not fit upright and takes a
  // smaller type where they would not fit even so; sets the margins.
  ListTables LayOutTables(QPagedPaintDevice& device, const std::vector<Group>& groups) const;
  void AddTitle(Flow& flow) const;
  void AddCounts(Flow& flow, QPaintDevice& device, const std::vector<Group>& groups) const;
  void AddSectionHeading(Flow& flow, const Section& section) const;
  void AddGroups(Flow& flow, const std::vector<Group>& groups, const ListTables& tables) const;

  ReportInfo info_;
  Roles roles_;
  std::vector<Section> sections_;  // in the order they first come
  std::unordered_map<std::string, std::size_t> sectionIndex_;
  std::vector<QString> notes_;
  std::size_t notesLeftOut_ = 0;
  std::vector<bool> filled_;  // the columns some printed row has text in
};

bool PagesLayout::NumberedByList() const {
  // An input column: not one of the results, nor the section's.
  return info_.numberColumn && *info_.numberColumn < info_.header.size() &&
         !roles_.Holds(*info_.numberColumn) && info_.numberColumn != info_.sectionColumn;
}

// All but the status, which the group's heading already says, the section, which its
// heading says, and the list's columns that no child fills (those a report's merged
// cells leave empty). The explanation comes last, where a group that shares one leaves
// it out of its table.
std::vector<std::size_t> PagesLayout::Shown() const {
  std::vector<std::size_t> shown;
  const std::size_t n = info_.header.size();
  const bool numberedByList = NumberedByList();
  if (numberedByList) shown.push_back(*info_.numberColumn);
  for (std::size_t c = 0; c < n; ++c) {
    if (c == roles_.status || c == roles_.explanation || c == info_.sectionColumn) continue;
    if (!roles_.Holds(c) && !filled_.empty() && (c >= filled_.size() || !filled_[c])) continue;
    if (numberedByList && c == *info_.numberColumn) continue;
    shown.push_back(c);
  }
  if (roles_.explanation && *roles_.explanation < n) shown.push_back(*roles_.explanation);
  return shown;
}

// The explanation every row of a group has, where they all have the same: a status's,
// which the group then prints once instead of on every row.
std::optional<QString> PagesLayout::SharedNote(const std::vector<Row>& rows) const {
  if (!roles_.explanation || *roles_.explanation >= info_.header.size() || rows.empty()) {
    return std::nullopt;
  }
  const std::size_t column = *roles_.explanation;
  const auto note = [column](const Row& row) -> const std::string& {
    static const std::string none;
    return column < row.size() ? row[column].text : none;
  };
  const std::string& first = note(rows.front());
  for (const Row& row : rows) {
    if (note(row) != first) return std::nullopt;
  }
  return RightTrimmed(Text(first));
}

QString PagesLayout::StatusName(std::size_t status) const {
  if (status >= info_.statuses.size()) return QStringLiteral("Durumu bilinmeyen satırlar");
  const StatusInfo& info = info_.statuses[status];
  return QStringLiteral("%1 (%2)").arg(Text(info.label), Text(info.code));
}

QString PagesLayout::SectionTitle(const Section& section) const {
  if (section.name.empty()) return QStringLiteral("Şubesi belirtilmemiş");
  return Text(section.name);
}

std::vector<QString> ListHeader(const ReportInfo& info, const std::vector<std::size_t>& shown,
                                bool numbered) {
  std::vector<QString> header;
  if (numbered) header.push_back(QStringLiteral("Sıra"));
  for (std::size_t c : shown) header.push_back(Text(info.header[c]));
  return header;
}

// Every group that gets a table, in print order.
std::vector<PagesLayout::Group> PagesLayout::Groups() const {
  std::vector<Group> groups;
  for (const Section& section : sections_) {
    for (std::size_t g = 0; g < section.groups.size(); ++g) {
      if (section.groups[g].empty()) continue;
      groups.push_back(Group{&section, g, &section.groups[g], SharedNote(section.groups[g])});
    }
  }
  return groups;
}

PagesLayout::ListTables PagesLayout::LayOutTables(QPagedPaintDevice& device,
                                                  const std::vector<Group>& groups) const {
  const qreal mm = device.logicalDpiY() / 25.4;
  ListTables tables;
  tables.shown = Shown();
  tables.numbered = !NumberedByList();  // a "Sıra" column of the report's own
  const std::vector<QString> listHeader = ListHeader(info_, tables.shown, tables.numbered);
  std::vector<const std::vector<Row>*> groupRows;
  std::vector<bool> noteApart;
  bool withNotes = false;  // some group's table has the explanation column
  bool withoutNotes = false;
  for (const Group& group : groups) {
    groupRows.push_back(group.rows);
    noteApart.push_back(group.note.has_value());
    (group.note ? withoutNotes : withNotes) = true;
  }
  const auto measureAt = [&](const Table& table) {
    return MeasureColumns(device, table.font, table.boldFont, table.padX, 30 * mm, listHeader,
                          tables.shown, tables.numbered, groupRows, noteApart);
  };
  // The widest of the tables that will be printed.
  const auto wantedWidth = [&](const ColumnMeasure& m, qreal width) {
    qreal wanted = 0;
    if (withNotes) wanted = WantedWidth(m, width);
    if (withoutNotes) wanted = std::max(wanted, WantedWidth(WithoutLast(m), width));
    return wanted;
  };
  Table listBase = MakeTable(device, kBodyPoints);
  ColumnMeasure measure = measureAt(listBase);
  const QSizeF paper = device.pageLayout().pageSize().size(QPageSize::Millimeter);
  const qreal portraitWidth = (std::min(paper.width(), paper.height()) - 2 * kMarginMm) * mm;
  device.setPageMargins(QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                        QPageLayout::Millimeter);
  device.setPageOrientation(wantedWidth(measure, portraitWidth) > portraitWidth
                                ? QPageLayout::Landscape
                                : QPageLayout::Portrait);
  // A register too wide even so gets a smaller type, in half points, down to 7 pt.
  const qreal width = device.width();
  const qreal wanted = wantedWidth(measure, width);
  if (wanted > width) {
    const qreal points = std::max(kSmallestPoints, std::floor(2 * kBodyPoints * width / wanted) / 2);
    listBase = MakeTable(device, points);
    measure = measureAt(listBase);
  }

  tables.full = std::make_shared<Table>(listBase);
  tables.full->widths = FitWidths(measure.natural, measure.minimum, width);
  tables.full->alignRight = measure.alignRight;
  // Whatever the columns leave goes to the last one, the explanation, so long notes wrap less.
  const qreal spare = width - tables.full->Width();
  if (spare > 0 && !tables.full->widths.empty()) tables.full->widths.back() += spare;
  tables.header = QStringList(listHeader.begin(), listHeader.end());
  if (!withoutNotes) return tables;

  const ColumnMeasure m = WithoutLast(measure);
  tables.compact = std::make_shared<Table>(listBase);
  tables.compact->widths = FitWidths(m.natural, m.minimum, width);
  tables.compact->alignRight = m.alignRight;
  tables.compactHeader = tables.header;
  tables.compactHeader.removeLast();
  // The table spans the page like the others. The room goes to the text column with
  // the longest values, the names in a class list, rather than to one with a long header.
  Table& compact = *tables.compact;
  std::size_t roomy = compact.widths.size() - 1;
  for (std::size_t c = 0; c < compact.widths.size(); ++c) {
    if (!compact.alignRight[c] &&
        (compact.alignRight[roomy] || m.widestValue[c] > m.widestValue[roomy])) {
      roomy = c;
    }
  }
  const qreal room = width - compact.Width();
  if (room > 0) compact.widths[roomy] += room;
  return tables;
}

// The list by name where it has one ("1/A, 1/İ", a file's name), then the school year,
// the birth-date column, the rules, and the notes on the list in a box.
void PagesLayout::AddTitle(Flow& flow) const {
  const qreal mm = flow.mm();
  if (info_.listName.empty()) {
    flow.AddText(Text(info_.title), Font(18, true), kAccent, 0, true);
    flow.AddText(QStringLiteral("Kayıt durumu listesi"), Font(12), kMuted, 0.5 * mm, false);
  } else {
    flow.AddText(Text(info_.listName), Font(18, true), kAccent, 0, true);
    flow.AddText(Text(info_.title) + QStringLiteral(" · Kayıt durumu listesi"), Font(12), kMuted,
                 0.5 * mm, false);
  }
  if (!info_.dateColumnName.empty()) {
    flow.AddText(QStringLiteral("Doğum tarihi sütunu: ") + Text(info_.dateColumnName), Font(10),
                 kInk, 2 * mm, false);
  }
  if (!info_.rulesName.empty()) {
    flow.AddText(Text(info_.rulesName), Font(10, true), kInk, 5 * mm, !info_.regulation.empty());
  }
  if (!info_.regulation.empty()) {
    flow.AddText(Text(info_.regulation), Font(9), kMuted, 0.8 * mm, false);
  }
  if (!notes_.empty()) {
    QStringList notes(notes_.begin(), notes_.end());
    if (notesLeftOut_ > 0) {
      notes << QStringLiteral("… ve %1 uyarı daha.").arg(QString::number(notesLeftOut_));
    }
    flow.AddBox(notes.size() == 1 ? QStringLiteral("Uyarı") : QStringLiteral("Uyarılar"), notes,
                5 * mm);
  }
}

// The counts per status, every status listed, then the total.
void PagesLayout::AddCounts(Flow& flow, QPaintDevice& device, const std::vector<Group>& groups) const {
  const qreal mm = flow.mm();
  std::vector<std::size_t> counts(info_.statuses.size() + 1, 0);
  for (const Group& group : groups) counts[group.status] += group.rows->size();
  flow.AddText(QStringLiteral("Duruma göre öğrenci sayıları"), Font(11, true), kAccent, 6 * mm,
               true);
  auto table = std::make_shared<Table>(MakeTable(device, kBodyPoints));
  const QFontMetricsF boldMetrics(table->boldFont, &device);
  const QStringList header{QStringLiteral("Durum"), QStringLiteral("Anlamı"),
                           QStringLiteral("Sayı")};
  std::vector<QStringList> cells;
  std::size_t total = 0;
  for (std::size_t g = 0; g < counts.size(); ++g) {
    const std::size_t count = counts[g];
    total += count;
    if (g < info_.statuses.size()) {
      cells.push_back(
          {Text(info_.statuses[g].code), Text(info_.statuses[g].label), QString::number(count)});
    } else if (count > 0) {
      cells.push_back({QStringLiteral("?"), QStringLiteral("Durumu bilinmeyen satırlar"),
                       QString::number(count)});
    }
  }
  cells.push_back({QStringLiteral("Toplam"), QString(), QString::number(total)});
  std::vector<qreal> natural(3, 0);
  std::vector<qreal> minimum(3, 0);
  for (std::size_t c = 0; c < 3; ++c) {
    const QString& title = header[qsizetype(c)];
    natural[c] = boldMetrics.horizontalAdvance(title);
    minimum[c] = natural[c];
    for (const QStringList& row : cells) {
      const QString& text = row[qsizetype(c)];
      natural[c] = std::max(natural[c], boldMetrics.horizontalAdvance(text));
      minimum[c] = std::max(minimum[c], std::min(WidestWord(text, boldMetrics), 30 * mm));
    }
    natural[c] += 2 * table->padX;
    minimum[c] += 2 * table->padX;
  }
  natural[2] = std::max(natural[2], 18 * mm);
  table->widths = FitWidths(natural, minimum, flow.width());
  table->alignRight = {false, false, true};
  std::vector<TableRow> rows;
  for (std::size_t r = 0; r < cells.size(); ++r) {
    rows.push_back(flow.MakeRow(*table, cells[r], r + 1 == cells.size()));
  }
  flow.AddTable(table, header, std::move(rows), 2 * mm, QString());
}

// A section's heading with its own counts, status by status.
void PagesLayout::AddSectionHeading(Flow& flow, const Section& section) const {
  std::size_t children = 0;
  QStringList parts;
  for (std::size_t g = 0; g < section.groups.size(); ++g) {
    const std::size_t count = section.groups[g].size();
    if (count == 0) continue;
    children += count;
    const QString label = g < info_.statuses.size() ? Text(info_.statuses[g].label)
                                                    : QStringLiteral("Durumu bilinmeyen");
    parts << QStringLiteral("%1: %2").arg(label, QString::number(count));
  }
  flow.AddText(QStringLiteral("%1 — %2 öğrenci").arg(SectionTitle(section), QString::number(children)),
               Font(15, true), kAccent, 11 * flow.mm(), true);
  flow.AddText(parts.join(QStringLiteral(" · ")), Font(9.5), kMuted, 0.8 * flow.mm(), true);
}

void PagesLayout::AddGroups(Flow& flow, const std::vector<Group>& groups,
                            const ListTables& tables) const {
  const qreal mm = flow.mm();
  const bool sectioned = info_.sectionColumn.has_value();
  const Section* current = nullptr;
  for (const Group& group : groups) {
    const QString status = StatusName(group.status);
    QString continued = status + QStringLiteral(" — devam");
    if (sectioned) {
      continued = SectionTitle(*group.section) + QStringLiteral(" · ") + continued;
      if (group.section != current) {
        current = group.section;
        AddSectionHeading(flow, *current);
      }
    }
    const std::vector<Row>& source = *group.rows;
    flow.AddText(QStringLiteral("%1 — %2 öğrenci").arg(status, QString::number(source.size())),
                 Font(12, true), sectioned ? kInk : kAccent, sectioned ? 6 * mm : 9 * mm, true);
    const std::shared_ptr<const Table> table = group.note ? tables.compact : tables.full;
    std::vector<TableRow> rows;
    rows.reserve(source.size());
    for (std::size_t r = 0; r < source.size(); ++r) {
      const Row& row = source[r];
      QStringList cells;
      if (tables.numbered) cells << QString::number(r + 1);
      // A compact table has no cell for the last, the explanation: MakeRow leaves it unread.
      for (std::size_t c : tables.shown) cells << (c < row.size() ? Text(row[c].text) : QString());
      TableRow printed = flow.MakeRow(*table, cells, false);
      printed.stripe = r % 2 == 1;
      rows.push_back(std::move(printed));
    }
    if (group.note) {
      flow.AddTable(table, tables.compactHeader, std::move(rows), 2 * mm, continued, *group.note);
    } else {
      flow.AddTable(table, tables.header, std::move(rows), 2 * mm, continued);
    }
  }
  if (groups.empty()) {
    flow.AddText(QStringLiteral("Listede öğrenci yok."), Font(10), kInk, 9 * mm, false);
  }
}

std::optional<FormatError> PagesLayout::Paint(QPagedPaintDevice& device) const {
  const std::vector<Group> groups = Groups();
  const ListTables tables = LayOutTables(device, groups);
  Flow flow(device);
  AddTitle(flow);
  AddCounts(flow, device, groups);
  AddGroups(flow, groups, tables);
  // The footer names the program and the time of printing.
  const QString footer =
      QStringLiteral("%1 ile hazırlandı · %2")
          .arg(Text(info_.program),
               QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")));
  return PaintPages(device, flow, footer);
}

class PagesWriter final : public ListWriter {
 public:
  explicit PagesWriter(QPagedPaintDevice& device) : device_(device) {}
  void Begin(const ReportInfo& info) override { layout_.Begin(info); }
  void Add(const Row& row, std::size_t statusIndex) override { layout_.Add(row, statusIndex); }
  void AddNote(const std::string& note) override { layout_.AddNote(note); }
  std::optional<FormatError> Finish(const std::vector<std::size_t>&) override {
    return layout_.Paint(device_);
  }

 private:
  QPagedPaintDevice& device_;
  PagesLayout layout_;
};

class PdfWriter final : public ListWriter {
 public:
  explicit PdfWriter(std::string path) : path_(std::move(path)) {}
  void Begin(const ReportInfo& info) override {
    title_ = Text(info.title);
    if (!info.listName.empty()) title_ = Text(info.listName) + QStringLiteral(" — ") + title_;
    creator_ = Text(info.program);
    layout_.Begin(info);
  }
  void Add(const Row& row, std::size_t statusIndex) override { layout_.Add(row, statusIndex); }
  void AddNote(const std::string& note) override { layout_.AddNote(note); }

  std::optional<FormatError> Finish(const std::vector<std::size_t>&) override {
    return WritePdfFile(path_, title_, creator_,
                        [this](QPdfWriter& pdf) { return layout_.Paint(pdf); });
  }

 private:
  std::string path_;
  QString title_;
  QString creator_;
  PagesLayout layout_;
};

}  // namespace

std::unique_ptr<ListWriter> MakePagesWriter(QPagedPaintDevice& device) {
  return std::make_unique<PagesWriter>(device);
}

std::unique_ptr<ListWriter> MakePdfWriter(const std::string& path) {
  return std::make_unique<PdfWriter>(path);
}

}  // namespace yas::formats
