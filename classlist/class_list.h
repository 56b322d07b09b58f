// SPDX-License-Identifier: GPL-3.0-or-later
// A class list read from a file and written back with each child's months, status and
// explanation: the header and birth-date column found, every row evaluated in turn.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "classlist/birth_date.h"
#include "enrolment/rule_set.h"
#include "enrolment/status.h"
#include "formats/report.h"
#include "formats/table.h"

namespace yas::classlist {

// The names of the three columns appended to every row.
inline constexpr const char* kMonthsColumn = "Ay";
inline constexpr const char* kStatusColumn = "Durum";
inline constexpr const char* kExplanationColumn = "Açıklama";

// How many records are looked at to find the header and the birth-date column.
inline constexpr std::size_t kSampleRows = 1000;

struct Layout {
  bool hasHeader = false;
  std::size_t dateColumn = 0;
  std::size_t width = 0;            // the input columns kept on every output row
  std::vector<std::string> header;  // `width` input column names, then Ay, Durum, Açıklama
};

// Finds the birth-date column: by `dateColumn` when given (a 1-based number, or a
// header text), else by a header named "Doğum Tarihi", "D.Tarihi" or "Doğum" (any
// case, with or without Turkish letters), else as the column whose cells are dates. A
// Turkish sentence says why when it cannot.
std::variant<Layout, std::string> FindLayout(const std::vector<formats::Row>& sample,
                                             const std::optional<std::string>& dateColumn);

// A blank line of the list: no cell holds anything but white space.
bool IsBlank(const formats::Row& row);

// "Doğum Tarihi" and "DOGUM TARIHI" alike: lower case, Turkish letters as ASCII, and
// no spaces, dots, dashes or underscores.
std::string FoldHeader(std::string_view text);

// Statuses in report order: the rule set's bands from the oldest children down, then
// HATA. A band's status index is StatusIndex(rules, band).
std::vector<formats::StatusInfo> Statuses(const enrolment::RuleSet& rules);
std::size_t StatusIndex(const enrolment::RuleSet& rules, std::size_t band);
// The band of a status index other than HATA's.
std::size_t BandOfStatus(const enrolment::RuleSet& rules, std::size_t status);
std::size_t ErrorStatusIndex(const enrolment::RuleSet& rules);

// "2025–2026 Eğitim Öğretim Yılı"
std::string SchoolYearTitle(int schoolYear);

formats::ReportInfo MakeReportInfo(const enrolment::RuleSet& rules, int schoolYear,
                                   const Layout& layout);

// What one row gets: the months and status, or the reason it got HATA. A row with no
// text in any cell is a blank line of the list and gets nothing.
struct RowResult {
  enum class Kind { Evaluated, Error, Blank } kind = Kind::Blank;
  enrolment::Evaluation evaluation{};
  std::chrono::sys_days birth{};  // when evaluated
  std::string error;
};

RowResult EvaluateRow(const formats::Row& row, const Layout& layout,
                      const enrolment::RuleSet& rules, int schoolYear);
RowResult EvaluateBirthDate(const BirthDate& birth, std::string_view text,
                            const enrolment::RuleSet& rules, int schoolYear);

// The output row: the input cells padded to the layout's width, the three result cells,
// then any cells beyond the width (never dropped). A parsed birth date becomes a real
// date cell, keeping its text. Returns the status index, or none for a blank row.
std::optional<std::size_t> MakeOutputRow(const formats::Row& input, const RowResult& result,
                                         const Layout& layout, const enrolment::RuleSet& rules,
                                         formats::Row& output);

struct ListOptions {
  int schoolYear = 0;
  std::optional<std::string> dateColumn;
};

struct ListSummary {
  std::vector<std::size_t> counts;  // per status, in Statuses() order
  std::size_t rows = 0;             // records read, the header excepted
  std::size_t errors = 0;           // rows with HATA
};

// Why a list could not be done at all: a Turkish sentence.
struct ListFailure {
  std::string message;
};

// Reads every record, finds the layout from the first kSampleRows, and writes the header
// and one output row per input row through `writer`, holding no more than the sample.
std::variant<ListSummary, ListFailure> ProcessList(formats::RowReader& reader,
                                                   formats::ListWriter& writer,
                                                   const enrolment::RuleSet& rules,
                                                   const ListOptions& options);

// The birth-date range of every status, oldest first, as the rows of a table with the
// columns Durum, En az ay, En çok ay, İlk doğum tarihi, Son doğum tarihi, Açıklama (an
// open end left empty).
std::vector<std::string> RangeColumns();
std::vector<formats::Row> RangeRows(const enrolment::RuleSet& rules, int schoolYear);

}  // namespace yas::classlist
