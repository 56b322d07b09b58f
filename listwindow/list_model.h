// SPDX-License-Identifier: GPL-3.0-or-later
// The loaded class list as a table: the list's own columns, then Ay, Durum and Açıklama
// worked out under the chosen rule set and school year, filtered and sorted through an
// index of the rows shown. The cells are held packed (classlist::RowStore) with each
// row's birth date read once; months and statuses are small numbers recomputed whenever
// the year or the rule set changes.
#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "classlist/class_list.h"
#include "classlist/row_store.h"
#include "enrolment/rule_set.h"
#include "formats/report.h"
#include "kura/draw.h"

namespace yas::listwindow {

// A record's birth date in four bytes: the day, or why it cannot be used, or a blank line.
using PackedBirth = std::int32_t;
// The birth date of a child's record, read from `column` as the engine reads it.
PackedBirth PackBirth(const formats::Row& record, const classlist::Layout& layout, std::size_t column);

// A record outside every section, or a list without sections.
inline constexpr std::uint32_t kNoSection = 0xFFFFFFFF;

// Records as the loader hands them over, in file order, each with what the engine's walk
// made of it and, for a child, its birth date read (a blank line's for the others).
struct RowChunk {
  classlist::RowStore records;
  std::vector<classlist::RowRole> roles;
  std::vector<PackedBirth> births;
  // Where a stacked section's header moves the birth dates: from which record (counted
  // in the whole list), to which column.
  std::vector<std::pair<std::size_t, std::size_t>> dateColumns;
  // Where the list has sections: each record's, as an index into the names; and the
  // names seen so far, where this chunk met a new one.
  std::vector<std::uint32_t> sections;
  std::vector<std::string> sectionNames;
};

struct RowFilter {
  std::optional<std::size_t> status;  // index into Statuses(); none for every status
  std::optional<std::size_t> section;  // index into sectionNames(); none for every section
  std::string foldedSearch;           // FoldForSearch of the search text
  bool errorsOnly = false;
};

class ListModel final : public QAbstractTableModel {
 public:
  ListModel(classlist::Layout layout, std::string source, const enrolment::RuleSet& rules, int schoolYear);
  // The most records a table can index.
  static constexpr std::size_t kMaxRecords = 0x7FFFFFFF;
  // An empty list for a school without a file: "Adı Soyadı" and "Doğum Tarihi".
  static ListModel* NewList(const enrolment::RuleSet& rules, int schoolYear);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  void sort(int column, Qt::SortOrder order) override;

  void Append(const RowChunk& chunk);
  // A child added by hand: one cell per input column. Returns its row in the table, or
  // -1 when the filter hides it.
  int AddChild(const formats::Row& cells);
  void SetRules(const enrolment::RuleSet& rules, int schoolYear);
  void SetFilter(RowFilter filter);

  const classlist::Layout& layout() const { return layout_; }
  const std::string& source() const { return source_; }
  const enrolment::RuleSet& rules() const { return rules_; }
  int schoolYear() const { return schoolYear_; }
  const std::vector<formats::StatusInfo>& statuses() const { return statuses_; }
  // The list's sections ("1/A", "1/İ"), in the file's order; none for a plain list.
  const std::vector<std::string>& sectionNames() const { return sectionNames_; }
  // Children per status (Statuses() order) and in all; blank lines are no children.
  const std::vector<std::size_t>& counts() const { return counts_; }
  std::size_t children() const { return children_; }
  std::size_t added() const { return added_; }
  std::size_t errorStatus() const { return statuses_.size() - 1; }
  // The status index of a table row, or formats::kNoStatus.
  std::size_t StatusOfRow(int row) const;
  // Bytes held for the rows (cells, dates, results, the index shown).
  std::size_t MemoryBytes() const;

  // The footers whose count of pupils differs from the children read, for the files.
  void SetNotes(std::vector<std::string> notes) { notes_ = std::move(notes); }

  // Writes the whole list, in file order with the added children last: every record as
  // the engine's walk found it when the list was read, every child judged as the table
  // judges it, through the writer yasliste uses.
  std::variant<classlist::ListSummary, classlist::ListFailure> Write(formats::ListWriter& writer) const;

  // The children, in file order with the added ones last, each with its cells, its row
  // in the file and the engine's verdict on it: what the draw takes part from. The header
  // is the list's own columns.
  kura::ApplicantList Applicants() const;

 private:
  std::size_t Record(int row) const { return visible_[static_cast<std::size_t>(row)]; }
  void Evaluate(std::size_t first);
  std::size_t DateColumnOf(std::size_t record) const;
  classlist::RowResult ResultOf(std::size_t record) const;
  bool Passes(std::size_t record) const;
  void Rebuild();
  void SortVisible();
  QString Explanation(std::size_t record) const;
  const std::string& SectionOf(std::size_t record) const;

  classlist::Layout layout_;
  std::string source_;
  enrolment::RuleSet rules_;
  int schoolYear_;
  std::vector<formats::StatusInfo> statuses_;

  classlist::RowStore records_;
  std::vector<classlist::RowRole> roles_;
  std::vector<PackedBirth> births_;
  std::vector<std::pair<std::size_t, std::size_t>> dateColumns_;  // from which record, which column
  std::vector<std::int32_t> months_;
  std::vector<std::uint16_t> status_;  // kNone for every record but a child's
  std::vector<std::uint32_t> visible_;
  std::vector<std::uint32_t> sections_;  // per record, where the list has sections
  std::vector<std::string> sectionNames_;
  std::vector<std::size_t> counts_;
  std::size_t children_ = 0;
  std::size_t added_ = 0;
  std::vector<std::string> notes_;

  RowFilter filter_;
  int sortColumn_ = -1;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
  QIcon errorIcon_;
};

}  // namespace yas::listwindow
