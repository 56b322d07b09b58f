// SPDX-License-Identifier: GPL-3.0-or-later
#include "listwindow/list_model.h"

#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QStyle>
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <filesystem>
#include <limits>

#include "classlist/birth_date.h"
#include "enrolment/status.h"
#include "listwindow/turkish_text.h"

namespace yas::listwindow {

namespace {

using namespace std::chrono;

// Packed birth dates: a day is its count from 1970 (1601–9999 lie within ±3 million);
// the lowest values mark a blank line and the faults.
constexpr PackedBirth kBlank = INT32_MIN;
// A fault is stored as this base plus its enumerator value, so a fault numbered 2 becomes
// INT32_MIN + 3, billions below the count of a real day.
constexpr PackedBirth kFaultBase = INT32_MIN + 1;
// A status index never reaches this: a rule set has at most kMaxBands bands, and HATA.
constexpr std::uint16_t kNone = 0xFFFF;
// Evaluate() narrows a status index to 16 bits; this bound keeps the last index, the error status,
// from colliding with the marker for no status.
static_assert(enrolment::kMaxBands + 1 < kNone);

// Sixteen values are set aside for faults, so a DateFault numbered 16 or more would be read back
// as a day.
bool IsFault(PackedBirth b) { return b >= kFaultBase && b < kFaultBase + 16; }

// Undoes PackBirth(). A blank line has no fault of its own and comes back as Missing; Evaluate()
// skips such records by their role before it gets here.
classlist::BirthDate Unpack(PackedBirth b) {
  if (b == kBlank) return classlist::DateFault::Missing;
  if (IsFault(b)) return static_cast<classlist::DateFault>(b - kFaultBase);
  return sys_days{days{b}};
}

// Reads a text as a number only if all of it is one, apart from spaces around it: " 12 " gives 12,
// while "12/A" and "3,5" give nothing. from_chars takes a point as the decimal sign whatever the
// locale.
std::optional<double> Number(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops without an error at the first character that does not fit, so the end has to
  // be compared as well; "12/A" would otherwise count as 12.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

// The result is either a day count (1 September 2019 is 18140) or a shifted fault. It does not
// give kBlank: callers set that themselves for records that are not children.
PackedBirth PackBirth(const formats::Row& record, const classlist::Layout& layout, std::size_t column) {
  const classlist::BirthDate birth = classlist::ReadChildBirth(record, layout, column);
  if (const auto* fault = std::get_if<classlist::DateFault>(&birth)) {
    return kFaultBase + static_cast<PackedBirth>(*fault);
  }
  return static_cast<PackedBirth>(std::get<sys_days>(birth).time_since_epoch().count());
}

// counts_ is sized from statuses_, which works because statuses_ is declared before it in the
// class. The icon comes from the application's style, so a QApplication must exist first.
ListModel::ListModel(classlist::Layout layout, std::string source, const enrolment::RuleSet& rules,
                     int schoolYear)
    : layout_(std::move(layout)),
      source_(std::move(source)),
      rules_(rules),
      schoolYear_(schoolYear),
      statuses_(classlist::Statuses(rules)),
      counts_(statuses_.size(), 0),
      errorIcon_(QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning)) {}

// The header goes through FindLayout() like one read from a file, and is then appended as record 0
// so that Write() has it. It has no status, so the table starts with no rows and the first child
// added is record 1. The model has no parent; the caller owns it.
ListModel* ListModel::NewList(const enrolment::RuleSet& rules, int schoolYear) {
  const formats::Row header{{"Adı Soyadı", {}, {}}, {"Doğum Tarihi", {}, {}}};
  auto found = classlist::FindLayout({header}, std::string("2"));
  auto* model = new ListModel(std::get<classlist::Layout>(found), {}, rules, schoolYear);
  RowChunk chunk;
  chunk.records.Append(header);
  chunk.roles.push_back(classlist::RowRole::Header);
  chunk.births.push_back(kBlank);
  model->Append(chunk);
  return model;
}

// The table is flat: a valid parent is a cell, and cells have no rows beneath them.
int ListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(visible_.size());
}

// Ay, Durum and Açıklama stand at monthsColumn(), + 1 and + 2. In a list with sections, the
// section's column stands at layout_.width, after the list's own columns.
int ListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(layout_.monthsColumn() + 3);
}

// Finds the last header at or before the record. With entries (40, 3) and (90, 2), record 39 uses
// the layout's column, 40 to 89 use column 3, and 90 onwards column 2. SIZE_MAX makes an entry for
// the record itself count as before it. The entries must stay sorted by record, which appending in
// file order gives.
std::size_t ListModel::DateColumnOf(std::size_t record) const {
  const auto after = std::upper_bound(dateColumns_.begin(), dateColumns_.end(), std::make_pair(record, SIZE_MAX));
  return after == dateColumns_.begin() ? layout_.dateColumn : std::prev(after)->second;
}

// Judges the record again from its unpacked cells. This costs more than the packed date Evaluate()
// works from, but also yields the error text, which the model does not store.
classlist::RowResult ListModel::ResultOf(std::size_t record) const {
  formats::Row row;
  records_.Get(record, row);
  return classlist::EvaluateChild(row, layout_, DateColumnOf(record), rules_, schoolYear_);
}

// A band's text is shared by all its children and comes from the rule set; an error's text depends
// on the child's own cells and is worked out on each call.
QString ListModel::Explanation(std::size_t record) const {
  if (status_[record] == kNone) return {};
  if (status_[record] != errorStatus()) {
    return QString::fromStdString(rules_.bands[classlist::BandOfStatus(rules_, status_[record])].text);
  }
  return QString::fromStdString(ResultOf(record).error);
}

// A view row is turned into a record number through visible_ first; every per-record vector is
// indexed by record, not by row. Passes() keeps records without a status out of visible_, so the
// kNone tests below are guards.
QVariant ListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const std::size_t record = Record(index.row());
  const auto column = static_cast<std::size_t>(index.column());
  const std::uint16_t status = status_[record];
  const bool error = status == errorStatus();
  const std::size_t months = layout_.monthsColumn();
  const bool sectionCell = layout_.sections && column == layout_.width;
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      if (column < layout_.width) return QString::fromUtf8(records_.Text(record, column));
      if (sectionCell) return QString::fromStdString(SectionOf(record));
      if (column == months) {
        // An error leaves the cell empty, so that the number stored for it is not taken for an
        // age.
        return status == kNone || error ? QVariant() : QVariant(months_[record]);
      }
      if (column == months + 1) {
        return status == kNone ? QString() : QString::fromStdString(statuses_[status].label);
      }
      // The cell shows the explanation on one line; the tooltip below keeps its line breaks.
      return Explanation(record).replace(u'\n', u' ');
    case Qt::ToolTipRole:
      if (column == months + 1 && status != kNone) {
        return QStringLiteral("Kod: %1").arg(QString::fromStdString(statuses_[status].code));
      }
      if (column == months + 2) return Explanation(record);
      return {};
    case Qt::AccessibleDescriptionRole:  // the tooltip's code, for those who read without a mouse
      if (column == months + 1 && status != kNone) {
        return QStringLiteral("Kod: %1").arg(QString::fromStdString(statuses_[status].code));
      }
      return {};
    case Qt::UserRole:  // the status code, as the files write it
      // Given for every column, so a caller can ask any cell of the row.
      return status == kNone ? QString() : QString::fromStdString(statuses_[status].code);
    case Qt::DecorationRole:
      return error && column == months + 1 ? QVariant(errorIcon_) : QVariant();
    case Qt::BackgroundRole:
      // The whole row is tinted, while the icon above appears in the status cell alone.
      return error ? QVariant(QBrush(QColor(0xFD, 0xE2, 0xE0))) : QVariant();
    case Qt::ForegroundRole:  // the light background keeps dark text under a dark theme
      return error ? QVariant(QBrush(QColor(0x5A, 0x10, 0x10))) : QVariant();
    case Qt::TextAlignmentRole:
      return column == months ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    default:
      return {};
  }
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal) {
    if (role != Qt::DisplayRole || section < 0 || section >= columnCount()) return {};
    // layout_.header must name the derived columns as well as the list's own, since the section
    // runs up to columnCount().
    return QString::fromStdString(layout_.header[static_cast<std::size_t>(section)]);
  }
  if (section < 0 || section >= rowCount()) return {};
  const std::size_t record = Record(section);
  // Added children are the last added_ records: of 30 records with 2 added, 28 and 29 show "+".
  // This holds as long as no chunk from the file is appended after a child is added.
  const bool added = record >= records_.size() - added_;
  // The record's row in the file, as a spreadsheet numbers it; "+" for a child added here.
  if (role == Qt::DisplayRole) return added ? QStringLiteral("+") : QString::number(record + 1);
  if (role == Qt::ToolTipRole) {
    return added ? QStringLiteral("Elle eklendi") : QStringLiteral("Dosyada %1. satır").arg(record + 1);
  }
  return {};
}

// Judges the records from `first` to the end, so a chunk costs only its own rows. Counts are added
// to, not reset: a caller that judges records again must zero counts_ and children_ first, as
// SetRules() does.
void ListModel::Evaluate(std::size_t first) {
  months_.resize(records_.size());
  status_.resize(records_.size());
  for (std::size_t r = first; r < records_.size(); ++r) {
    months_[r] = 0;
    status_[r] = kNone;
    if (roles_[r] != classlist::RowRole::Child) continue;
    // The engine's verdict, as every file written gets it.
    const classlist::RowResult result = classlist::JudgeBirthDate(Unpack(births_[r]), rules_, schoolYear_);
    const std::size_t status = *classlist::StatusOf(result, rules_);
    months_[r] = result.evaluation.months;
    status_[r] = static_cast<std::uint16_t>(status);
    ++counts_[status];
    ++children_;
  }
}

// Returns a reference, so the empty answer has to be a static string; its name hides the status
// constant here. kNoSection is larger than any index into the names and so ends up there too.
const std::string& ListModel::SectionOf(std::size_t record) const {
  static const std::string kNone;
  if (record >= sections_.size() || sections_[record] >= sectionNames_.size()) return kNone;
  return sectionNames_[sections_[record]];
}

// All the filters set must agree. The text search comes last because it folds and scans cells, and
// it looks at the list's own columns, not at the months, status or explanation.
bool ListModel::Passes(std::size_t record) const {
  const std::uint16_t status = status_[record];
  if (status == kNone) return false;
  if (filter_.section && (record >= sections_.size() || sections_[record] != *filter_.section)) return false;
  if (filter_.errorsOnly && status != errorStatus()) return false;
  if (filter_.status && status != *filter_.status) return false;
  if (filter_.foldedSearch.empty()) return true;
  for (std::size_t c = 0; c < layout_.width; ++c) {
    if (ContainsFolded(records_.Text(record, c), filter_.foldedSearch)) return true;
  }
  return false;
}

void ListModel::Append(const RowChunk& chunk) {
  const std::size_t first = records_.size();
  records_.Append(chunk.records);
  roles_.insert(roles_.end(), chunk.roles.begin(), chunk.roles.end());
  births_.insert(births_.end(), chunk.births.begin(), chunk.births.end());
  dateColumns_.insert(dateColumns_.end(), chunk.dateColumns.begin(), chunk.dateColumns.end());
  if (!chunk.sectionNames.empty()) sectionNames_ = chunk.sectionNames;
  if (layout_.sections) {
    sections_.insert(sections_.end(), chunk.sections.begin(), chunk.sections.end());
    // A child added by hand belongs to no section.
    sections_.resize(records_.size(), kNoSection);
  }
  Evaluate(first);
  std::vector<std::uint32_t> shown;
  for (std::size_t r = first; r < records_.size(); ++r) {
    if (Passes(r)) shown.push_back(static_cast<std::uint32_t>(r));
  }
  // Qt's row range is inclusive and cannot express an empty insertion, so a chunk the filter hides
  // entirely must stop here.
  if (shown.empty()) return;
  // Rows arriving while the list loads go to the end; the sort is applied when it is whole.
  const int at = rowCount();
  // With 100 rows shown and 5 more to show, this announces rows 100 to 104. visible_ may change
  // only between this call and endInsertRows().
  beginInsertRows({}, at, at + static_cast<int>(shown.size()) - 1);
  visible_.insert(visible_.end(), shown.begin(), shown.end());
  endInsertRows();
}

// Wraps the child in a chunk of one record, so it is judged, counted and filtered by the same path
// as rows from the file.
int ListModel::AddChild(const formats::Row& cells) {
  RowChunk chunk;
  chunk.records.Append(cells);
  const bool blank = classlist::IsBlank(cells);
  chunk.roles.push_back(blank ? classlist::RowRole::Blank : classlist::RowRole::Child);
  // Its birth date where the header above puts it, as in the files written.
  chunk.births.push_back(blank ? kBlank : PackBirth(cells, layout_, layout_.dateColumn));
  // After a stacked header has moved the dates, a new entry moves them back from this record on.
  // With the layout's column 1 and the last header at column 3, a child added as record 120 gets
  // (120, 1); the next one needs no entry.
  if (DateColumnOf(records_.size()) != layout_.dateColumn) chunk.dateColumns.emplace_back(records_.size(), layout_.dateColumn);
  ++added_;
  // Taken before Append(), when the size is the number the new record will get.
  const std::size_t record = records_.size();
  Append(chunk);
  // Append() puts the row at the end; sorting again moves it to its place, so its row can be
  // looked up only afterwards.
  if (sortColumn_ >= 0) sort(sortColumn_, sortOrder_);
  const auto at = std::find(visible_.begin(), visible_.end(), record);
  return at == visible_.end() ? -1 : static_cast<int>(at - visible_.begin());
}

// The tallies are cleared and the statuses replaced before Evaluate(0), which indexes counts_ by
// the new statuses. Packed birth dates do not depend on the rules, so no cell is read again for
// the verdicts.
void ListModel::SetRules(const enrolment::RuleSet& rules, int schoolYear) {
  rules_ = rules;
  schoolYear_ = schoolYear;
  statuses_ = classlist::Statuses(rules_);
  counts_.assign(statuses_.size(), 0);
  children_ = 0;
  // A status index beyond the new set would match no child and leave the table empty, so that
  // filter is dropped.
  if (filter_.status && *filter_.status >= statuses_.size()) filter_.status.reset();
  Evaluate(0);
  Rebuild();
}

void ListModel::SetFilter(RowFilter filter) {
  filter_ = std::move(filter);
  Rebuild();
}

void ListModel::Rebuild() {
  // The rows shown change as a whole; a view keeps its current cell where that row stays.
  emit layoutAboutToBeChanged();
  // Persistent indexes hold rows of the old order, so their records must be noted before visible_
  // is cleared.
  const QModelIndexList before = persistentIndexList();
  std::vector<std::uint32_t> records;
  records.reserve(before.size());
  for (const QModelIndex& index : before) {
    records.push_back(index.row() < rowCount() ? static_cast<std::uint32_t>(Record(index.row())) : UINT32_MAX);
  }
  visible_.clear();
  for (std::size_t r = 0; r < records_.size(); ++r) {
    if (Passes(r)) visible_.push_back(static_cast<std::uint32_t>(r));
  }
  SortVisible();
  if (!before.isEmpty()) {
    // The inverse of visible_: if that is {7, 2}, rowOf[7] is 0 and rowOf[2] is 1, and hidden
    // records keep UINT32_MAX.
    std::vector<std::uint32_t> rowOf(records_.size(), UINT32_MAX);
    for (std::size_t row = 0; row < visible_.size(); ++row) rowOf[visible_[row]] = static_cast<std::uint32_t>(row);
    QModelIndexList after;
    for (qsizetype i = 0; i < before.size(); ++i) {
      const std::uint32_t row = records[i] == UINT32_MAX ? UINT32_MAX : rowOf[records[i]];
      // An index whose record is now hidden becomes invalid. One entry is pushed for each old
      // index, because Qt matches the two lists by position.
      after.push_back(row == UINT32_MAX ? QModelIndex() : index(static_cast<int>(row), before[i].column()));
    }
    changePersistentIndexList(before, after);
  }
  emit layoutChanged();
  // Months, statuses and explanations may all differ.
  if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// The choice is kept so that later filter or rule changes sort the same way. Column -1 brings back
// file order, since Rebuild() fills visible_ by record number and SortVisible() then leaves it
// alone.
void ListModel::sort(int column, Qt::SortOrder order) {
  sortColumn_ = column;
  sortOrder_ = order;
  Rebuild();
}

void ListModel::SortVisible() {
  if (sortColumn_ < 0 || sortColumn_ >= columnCount()) return;
  const auto column = static_cast<std::size_t>(sortColumn_);
  const std::size_t monthsColumn = layout_.monthsColumn();
  const bool sectionColumn = layout_.sections && column == layout_.width;
  const bool textColumn = column < layout_.width && column != layout_.dateColumn;
  // Sections and the list's texts are ranked once (a sort key per text, not a collator
  // call per comparison): numbers first by value, then texts in ICU's Turkish order.
  std::vector<std::uint32_t> rankOf;
  if (sectionColumn) {
    std::vector<std::string_view> names(sectionNames_.begin(), sectionNames_.end());
    names.emplace_back();  // outside every section
    // The empty name added last gets a rank of its own, which line by line serves the records
    // without a section.
    const std::vector<std::uint32_t> ranks = TurkishRanks(names);
    rankOf.resize(records_.size());
    for (const std::uint32_t r : visible_) {
      const bool inSection = r < sections_.size() && sections_[r] < sectionNames_.size();
      rankOf[r] = ranks[inSection ? sections_[r] : sectionNames_.size()];
    }
  } else if (textColumn) {
    std::vector<std::pair<double, std::uint32_t>> numbers;
    std::vector<std::string_view> texts;
    std::vector<std::uint32_t> textRecords;
    for (const std::uint32_t r : visible_) {
      const std::string_view text = records_.Text(r, column);
      const std::optional<double> number = Number(text);
      if (number && std::isfinite(*number)) {  // "nan" and "inf" are texts here
        numbers.emplace_back(*number, r);
      } else {
        texts.push_back(text);
        textRecords.push_back(r);
      }
    }
    // Equal numbers share a rank and texts start after the last one: 3, 3, 5 get ranks 0, 0, 1,
    // and the first text gets 2. A NaN here would break the ordering std::sort relies on.
    std::sort(numbers.begin(), numbers.end());
    rankOf.resize(records_.size());
    std::uint32_t rank = 0;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      if (i > 0 && numbers[i].first != numbers[i - 1].first) ++rank;
      rankOf[numbers[i].second] = rank;
    }
    const std::uint32_t firstText = numbers.empty() ? 0 : rank + 1;
    const std::vector<std::uint32_t> ranks = TurkishRanks(texts);
    for (std::size_t i = 0; i < texts.size(); ++i) rankOf[textRecords[i]] = firstText + ranks[i];
  }
  // Rows without a value (errors in Ay, faults in the date column) come last either way.
  const auto compare = [&](std::uint32_t a, std::uint32_t b) -> int {
    if (column == monthsColumn || column == layout_.dateColumn) {
      const bool va = column == monthsColumn ? status_[a] != errorStatus() : !IsFault(births_[a]);
      const bool vb = column == monthsColumn ? status_[b] != errorStatus() : !IsFault(births_[b]);
      // 2 and -2 mark a comparison with a missing value, which the sort below must not reverse for
      // descending order.
      if (va != vb) return va ? -2 : 2;
      if (!va) return 0;
      const std::int64_t x = column == monthsColumn ? months_[a] : births_[a];
      const std::int64_t y = column == monthsColumn ? months_[b] : births_[b];
      return x < y ? -1 : x > y ? 1 : 0;
    }
    if (sectionColumn || textColumn) return rankOf[a] < rankOf[b] ? -1 : rankOf[a] > rankOf[b] ? 1 : 0;
    if (column > monthsColumn) {
      // Durum and Açıklama both sort by status index, with errors as the highest. Within a status
      // the signs are swapped, so ascending order puts the older children first.
      if (status_[a] != status_[b]) return status_[a] < status_[b] ? -1 : 1;
      return months_[a] < months_[b] ? 1 : months_[a] > months_[b] ? -1 : 0;
    }
    return 0;
  };
  const bool descending = sortOrder_ == Qt::DescendingOrder;
  // Ties keep the order they had, which is file order after Rebuild(). Descending tests c > 0
  // rather than negating the result, so that equal rows still compare as not less.
  std::stable_sort(visible_.begin(), visible_.end(), [&](std::uint32_t a, std::uint32_t b) {
    const int c = compare(a, b);
    if (c == 2 || c == -2) return c < 0;  // missing values stay last
    return descending ? c > 0 : c < 0;
  });
}

// The row must be one that is shown; it is not checked here.
std::size_t ListModel::StatusOfRow(int row) const {
  const std::uint16_t status = status_[Record(row)];
  return status == kNone ? formats::kNoStatus : status;
}

std::size_t ListModel::MemoryBytes() const {
  return records_.Capacity() + roles_.capacity() + births_.capacity() * sizeof(PackedBirth) +
         months_.capacity() * sizeof(std::int32_t) + status_.capacity() * sizeof(std::uint16_t) +
         visible_.capacity() * 4 + sections_.capacity() * 4;
}

// Walks records_, not visible_, so neither the filter nor the sort affects what is written. Header
// and blank records are passed on too, each with its role.
std::variant<classlist::ListSummary, classlist::ListFailure> ListModel::Write(
    formats::ListWriter& writer) const {
  std::string names;
  for (const std::string& name : sectionNames_) names += (names.empty() ? "" : ", ") + name;
  // The section names joined, as in "1/A, 1/B", or else the source's file name without its folder;
  // for a list from NewList() both are empty.
  const std::string listName = names.empty() ? std::filesystem::path(source_).filename().string() : names;
  classlist::ListOutput output(writer, layout_, rules_, schoolYear_, listName, "Kayıt Listesi");
  formats::Row row;
  for (std::size_t r = 0; r < records_.size(); ++r) {
    records_.Get(r, row);
    output.Add(row, roles_[r], DateColumnOf(r), SectionOf(r));
  }
  return output.Finish(notes_);
}

// Takes every child whatever the filter hides, and judges each from its cells through ResultOf(),
// so that the error text comes along.
kura::ApplicantList ListModel::Applicants() const {
  kura::ApplicantList list;
  list.source = std::filesystem::path(source_).filename().string();
  // Cuts off the section and derived columns, which the children's cells do not have.
  list.header.assign(layout_.header.begin(), layout_.header.begin() + static_cast<std::ptrdiff_t>(layout_.width));
  list.children.reserve(children_);
  for (std::size_t r = 0; r < records_.size(); ++r) {
    if (roles_[r] != classlist::RowRole::Child) continue;
    kura::ListChild child;
    child.record = r + 1;
    records_.Get(r, child.cells);
    child.result = ResultOf(r);
    const std::size_t column = DateColumnOf(r);
    // A row may be shorter than its date column's position; its birth text then stays empty.
    if (column < child.cells.size()) child.birthText = classlist::TrimSpaces(child.cells[column].text);
    list.children.push_back(std::move(child));
  }
  return list;
}

}  // namespace yas::listwindow
