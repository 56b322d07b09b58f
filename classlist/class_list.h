// SPDX-License-Identifier: GPL-3.0-or-later
// A class list read from a file and written back with each child's months, status and
// explanation: the header and birth-date column found, every row evaluated in turn.
#pragma once

#include <cstddef>
#include <cstdint>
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

// The name of the column added before those three on a list with sections ("1/A").
inline constexpr const char* kSectionColumn = "Şube";

// What a header cell says about the birth date.
enum class DateHeader {
  None,       // nothing about it
  Birth,      // the child's birth date: "Doğum Tarihi", "Öğrencinin Doğum Tarihi", "Doğ.Tarihi", ...
  PlaceAndDate,  // place and date of birth in one cell: "Doğum Yeri ve Tarihi"
  Loose,      // "Doğum" alone
  OtherDate,  // another date: "Başvuru Tarihi", "Kayıt Tarihi", "Veli Doğum Tarihi"
};
DateHeader ClassifyDateHeader(std::string_view text);

struct Layout {
  bool hasHeader = false;
  std::size_t headerRecord = 0;     // the header's record number in the sheet, from 0
  std::size_t dateColumn = 0;
  bool placeAndDate = false;        // the date is read out of a "Doğum Yeri ve Tarihi" cell
  std::string dateColumnName;       // as the header names it, or "3. sütun"
  std::size_t width = 0;            // the input columns kept on every output row
  bool sections = false;            // a Şube column stands before Ay
  std::optional<std::size_t> numberColumn;  // "S.No", "Sıra No"
  // `width` input column names, then Şube where there are sections, then Ay, Durum, Açıklama.
  std::vector<std::string> header;

  std::size_t monthsColumn() const { return width + (sections ? 1 : 0); }
};

struct LayoutOptions {
  std::optional<std::string> dateColumn;  // a 1-based column number, or a header text
  std::optional<std::size_t> headerRow;   // the 1-based record number of the header row
  bool sectionColumn = true;              // a list with sections gets a Şube column
};

// What the user could say to settle where a list is; the command line names its options
// for it, a window offers its own way.
struct WhereToSay {
  enum class What { Nothing, DateColumn, SheetAndDateColumn } what = What::Nothing;
  std::string example;  // a column's header text that would do, where one is known
};

// Why no layout: the sentence, and whether another sheet may hold the list.
struct LayoutFailure {
  enum class Kind { Empty, NotFound, Ambiguous, BadOption } kind;
  std::string message;
  WhereToSay say;
};

// Finds the header row, below any title rows (the first row that names the birth date,
// or the one `headerRow` gives), and the birth-date column in it: by `dateColumn` when
// given, else by a header that names the child's birth date, else as the one column
// whose cells are dates and whose header does not name another date. Where two columns
// could be it, it refuses and names them.
std::variant<Layout, LayoutFailure> FindListLayout(const std::vector<formats::Row>& sample,
                                                   const LayoutOptions& options);
// The same with no Şube column, the failure as its sentence only.
std::variant<Layout, std::string> FindLayout(const std::vector<formats::Row>& sample,
                                             const std::optional<std::string>& dateColumn);

// What a record of the sheet is, once the layout is known.
enum class RowRole : std::uint8_t {
  Child,   // evaluated
  Header,  // the header row, or a stacked section's own
  Other,   // above the first header, a section's title, a teacher's line, a footer
  Blank,
};

// Walks a sheet's records in order and says what each one is: children under a header
// until a footer, a section title or the next header; sections taken from their titles
// ("İLKOKUL - 1. Sınıf / A Şubesi" gives "1/A"; I and İ stay distinct); a footer's
// count of pupils compared with the children read since the header above it.
class ListWalker {
 public:
  explicit ListWalker(const Layout& layout);
  RowRole Next(const formats::Row& row);
  // Where the current block's birth dates are.
  std::size_t dateColumn() const { return dateColumn_; }
  // The section of the rows now being read; empty before the first title.
  const std::string& section() const { return section_; }
  // Every section seen, in order.
  const std::vector<std::string>& sections() const { return sections_; }
  // Footers whose count differs from the children read: a sentence each, taken once.
  std::vector<std::string> TakeNotes();

 private:
  bool IsHeader(const formats::Row& row) const;
  void StartBlock(const formats::Row& header, bool stacked);
  const Layout& layout_;
  std::size_t record_ = 0;
  std::size_t dateColumn_ = 0;
  std::string dateColumnName_;  // folded
  std::vector<bool> named_;  // the current header's named columns
  std::size_t namedCount_ = 0;
  std::string section_;
  std::vector<std::string> sections_;
  std::size_t blockChildren_ = 0;
  bool inBlock_ = false;
  std::vector<std::string> notes_;
};

// The section a title row names ("1/A"), if it names one.
std::optional<std::string> SectionOfTitle(const formats::Row& row);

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

// Every child's row is judged by these: its birth date read from `dateColumn` (a stacked
// section's header may move it), the rules' verdict on it (kind, band, months; no words),
// and the status index of that verdict. The window's table, its counts and every file
// written go through the same three.
BirthDate ReadChildBirth(const formats::Row& row, const Layout& layout, std::size_t dateColumn);
RowResult JudgeBirthDate(const BirthDate& birth, const enrolment::RuleSet& rules, int schoolYear);
std::optional<std::size_t> StatusOf(const RowResult& result, const enrolment::RuleSet& rules);

// A child's row judged, with the reason in words where it gets HATA.
RowResult EvaluateChild(const formats::Row& row, const Layout& layout, std::size_t dateColumn,
                        const enrolment::RuleSet& rules, int schoolYear);
RowResult EvaluateRow(const formats::Row& row, const Layout& layout,
                      const enrolment::RuleSet& rules, int schoolYear);

// The output row: the input cells padded to the layout's width, the three result cells,
// then any cells beyond the width (never dropped). A parsed birth date becomes a real
// date cell, keeping its text. Returns the status index, or none for a blank row.
std::optional<std::size_t> MakeOutputRow(const formats::Row& input, const RowResult& result,
                                         const Layout& layout, const enrolment::RuleSet& rules,
                                         formats::Row& output);
// A row that is not a child's, as it stands: the three result cells (and Şube) empty,
// or, for a header row, holding the names of the columns.
void MakePlainRow(const formats::Row& input, bool header, const Layout& layout, formats::Row& output);

struct ListOptions {
  int schoolYear = 0;
  std::optional<std::string> dateColumn;
  std::optional<std::string> sheet;       // a sheet's name, or its 1-based number
  std::optional<std::size_t> headerRow;   // 1-based
  std::string fileName;                   // for a report's title where the list has no sections
};

struct ListSummary {
  std::vector<std::size_t> counts;  // per status, in Statuses() order
  std::size_t rows = 0;             // children read
  std::size_t errors = 0;           // children with HATA
  std::string sheet;                // the sheet read, where the file has several
  std::string dateColumn;           // the birth-date column, as the header names it
  std::vector<std::string> notes;   // footers whose count differs from the children read
};

// Why a list could not be done at all: a Turkish sentence, and where the user can say
// where the list is (the sheet, the header row, the birth-date column), how.
struct ListFailure {
  std::string message;
  WhereToSay say;
  bool askWhere = false;            // the file was read, but where the list is is unclear
  std::vector<std::string> sheets;  // the workbook's sheets, to choose from
};

// The sheet to read, its first kSampleRows records and its layout: the sheet chosen,
// else the first whose sample has a birth-date column (a workbook may open with a cover
// sheet). The reader is left after the sample.
struct SheetLayout {
  std::vector<formats::Row> sample;
  Layout layout;
  std::string sheet;
};
struct ListOptions;
std::variant<SheetLayout, ListFailure> ChooseSheet(formats::RowReader& reader, const ListOptions& options);

// Writes a list's records in their places (ReportInfo::headerInRows): a child's with its
// result (EvaluateChild) and its section, a header with the names of the added columns,
// every other record as it stands; blank records only where a filled one follows, so
// that trailing ones are not written. yasliste and the window both write through it.
class ListOutput {
 public:
  // `program` names the program that wrote the file, in a report's footer.
  ListOutput(formats::ListWriter& writer, const Layout& layout, const enrolment::RuleSet& rules,
             int schoolYear, const std::string& listName, const std::string& program = "yasliste");
  void Add(const formats::Row& input, RowRole role, std::size_t dateColumn, const std::string& section);
  // The notes go below the list; then the writer finishes.
  std::variant<ListSummary, ListFailure> Finish(std::vector<std::string> notes);

 private:
  formats::ListWriter& writer_;
  const Layout& layout_;
  const enrolment::RuleSet& rules_;
  int schoolYear_;
  ListSummary summary_;
  std::vector<formats::Row> blanks_;
  formats::Row output_;
};

// Picks the sheet (the chosen one, else the first whose sample has a birth-date column),
// finds the layout from its first kSampleRows, and writes every record of it through
// `writer` in its place (ReportInfo::headerInRows), children with their results,
// holding no more than the sample. Trailing blank rows are not written.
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
