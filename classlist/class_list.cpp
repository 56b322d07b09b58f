// SPDX-License-Identifier: GPL-3.0-or-later
#include "classlist/class_list.h"

#include <algorithm>
#include <array>
#include <utility>

#include "classlist/cell_words.h"

namespace yas::classlist {

using namespace std::chrono;
using formats::Cell;
using formats::Row;

// Walks the bands backwards and puts the error status last. StatusIndex and ErrorStatusIndex
// compute positions in this list without looking at it, so a change of order here must be made
// there too.
std::vector<formats::StatusInfo> Statuses(const enrolment::RuleSet& rules) {
  std::vector<formats::StatusInfo> statuses;
  for (auto band = rules.bands.rbegin(); band != rules.bands.rend(); ++band) {
    statuses.push_back({band->code, band->label});
  }
  statuses.push_back({std::string(enrolment::kErrorCode), "Hatalı satır"});
  return statuses;
}

std::size_t StatusIndex(const enrolment::RuleSet& rules, std::size_t band) {
  // With four bands, band 0 gets index 3 and band 3 gets index 0. `band` must be below the number
  // of bands, or the unsigned subtraction wraps round.
  return rules.bands.size() - 1 - band;
}

std::size_t BandOfStatus(const enrolment::RuleSet& rules, std::size_t status) {
  return StatusIndex(rules, status);  // the order is reversed: the mapping is its own inverse
}

std::size_t ErrorStatusIndex(const enrolment::RuleSet& rules) { return rules.bands.size(); }

std::string SchoolYearTitle(int schoolYear) {
  return std::to_string(schoolYear) + "–" + std::to_string(schoolYear + 1) +
         " Eğitim Öğretim Yılı";
}

formats::ReportInfo MakeReportInfo(const enrolment::RuleSet& rules, int schoolYear,
                                   const Layout& layout) {
  formats::ReportInfo info{SchoolYearTitle(schoolYear), rules.name, rules.regulation, layout.header,
                           Statuses(rules)};
  // These positions must agree with where MakeOutputRow puts its cells. With a width of 5 and
  // sections, Şube is column 5 and the three results are 6, 7 and 8; without sections they are 5,
  // 6 and 7.
  info.monthsColumn = layout.monthsColumn();
  info.statusColumn = layout.monthsColumn() + 1;
  info.explanationColumn = layout.monthsColumn() + 2;
  return info;
}

BirthDate ReadChildBirth(const Row& row, const Layout& layout, std::size_t dateColumn) {
  // A row may end before the date column; it is then read as if it had an empty cell there. The
  // cell is static so that both branches are lvalues and the reference binds without a copy.
  static const Cell kEmpty;
  const Cell& cell = dateColumn < row.size() ? row[dateColumn] : kEmpty;
  return layout.placeAndDate ? ReadPlaceAndBirthDate(cell) : ReadBirthDate(cell);
}

RowResult JudgeBirthDate(const BirthDate& birth, const enrolment::RuleSet& rules, int schoolYear) {
  RowResult result;
  // The result starts as an error and becomes Evaluated only when the rules return an evaluation.
  // On a DateFault it leaves before `birth` is set, so that field then holds just its default and
  // must not be shown as a date.
  result.kind = RowResult::Kind::Error;
  if (std::holds_alternative<DateFault>(birth)) return result;
  const sys_days day = std::get<sys_days>(birth);
  if (const auto evaluation = enrolment::Evaluate(rules, schoolYear, day)) {
    result.kind = RowResult::Kind::Evaluated;
    result.evaluation = *evaluation;
  }
  result.birth = day;  // an error's too: born after the reference day
  return result;
}

std::optional<std::size_t> StatusOf(const RowResult& result, const enrolment::RuleSet& rules) {
  switch (result.kind) {
    case RowResult::Kind::Blank: return std::nullopt;
    case RowResult::Kind::Error: return ErrorStatusIndex(rules);
    case RowResult::Kind::Evaluated: return StatusIndex(rules, result.evaluation.band);
  }
  return std::nullopt;
}

// An error has two sources, told apart by what `birth` holds: a DateFault is explained by
// DescribeFault, while a real day that the rules did not evaluate gets the sentence naming the
// reference day. JudgeBirthDate leaves `error` empty in both cases.
RowResult EvaluateChild(const Row& row, const Layout& layout, std::size_t dateColumn,
                        const enrolment::RuleSet& rules, int schoolYear) {
  const BirthDate birth = ReadChildBirth(row, layout, dateColumn);
  RowResult result = JudgeBirthDate(birth, rules, schoolYear);
  if (const auto* fault = std::get_if<DateFault>(&birth)) {
    result.error = DescribeFault(*fault, dateColumn < row.size() ? row[dateColumn] : Cell{});
  } else if (result.kind == RowResult::Kind::Error) {
    result.error = "Doğum tarihi (" + formats::DayText(result.birth) + ") sayım günü olan " +
                   formats::DayText(sys_days{enrolment::ReferenceDay(rules, schoolYear)}) +
                   " tarihinden sonra.";
  }
  return result;
}

RowResult EvaluateRow(const Row& row, const Layout& layout, const enrolment::RuleSet& rules,
                      int schoolYear) {
  // Blank rows must be caught here: EvaluateChild has no blank result and would report a missing
  // date as an error. This path always reads the layout's own date column, whereas ListOutput
  // passes the column of the current block.
  if (IsBlank(row)) return {};
  return EvaluateChild(row, layout, layout.dateColumn, rules, schoolYear);
}

std::optional<std::size_t> MakeOutputRow(const Row& input, const RowResult& result,
                                         const Layout& layout, const enrolment::RuleSet& rules,
                                         Row& output) {
  // With a width of 4, sections and 6 input cells, `kept` is 4, `at` is 5 and the output has 10
  // cells: four copied, one for Şube, three results, and the two extra cells at 8 and 9. An input
  // of 2 cells gives 8, with columns 2 to 4 empty.
  const std::size_t kept = std::min(input.size(), layout.width);
  const std::size_t at = layout.monthsColumn();
  output.resize(at + 3 + (input.size() - kept));
  // Callers reuse `output`, and resize keeps its old cells, so each position has to be overwritten
  // or cleared or the previous row would show through. For the same reason `input` must be a
  // different row from `output`.
  for (std::size_t c = 0; c < at; ++c) {
    if (c < kept) output[c] = input[c]; else output[c] = Cell{};
  }
  Cell& months = output[at];
  Cell& status = output[at + 1];
  Cell& text = output[at + 2];
  months = status = text = Cell{};
  const std::optional<std::size_t> index = StatusOf(result, rules);
  switch (result.kind) {
    case RowResult::Kind::Blank:
      break;
    case RowResult::Kind::Error:
      status.text = enrolment::kErrorCode;
      text.text = result.error;
      break;
    case RowResult::Kind::Evaluated: {
      const enrolment::Band& band = rules.bands[result.evaluation.band];
      months.text = std::to_string(result.evaluation.months);
      // The months are stored as a number besides their text, so the cell carries both forms.
      months.number = result.evaluation.months;
      status.text = band.code;
      text.text = band.text;
      // A birth date read from text becomes a real date cell; a cell that also says
      // where the child was born stays text.
      if (!layout.placeAndDate && layout.dateColumn < kept && !output[layout.dateColumn].date &&
          !output[layout.dateColumn].number) {
        output[layout.dateColumn].date = result.birth;
      }
      break;
    }
  }
  for (std::size_t c = kept; c < input.size(); ++c) output[at + 3 + (c - kept)] = input[c];
  return index;
}

void MakePlainRow(const Row& input, bool header, const Layout& layout, Row& output) {
  // A default RowResult is Blank, so MakeOutputRow never indexes the bands and an empty RuleSet
  // will do. The input cells are laid out just as for a child's row, which keeps the columns
  // aligned.
  MakeOutputRow(input, RowResult{}, layout, enrolment::RuleSet{}, output);
  if (!header) return;
  const std::size_t at = layout.monthsColumn();
  if (layout.sections) output[at - 1].text = kSectionColumn;
  output[at].text = kMonthsColumn;
  output[at + 1].text = kStatusColumn;
  output[at + 2].text = kExplanationColumn;
}

// Keeps references to the writer, the layout and the rules, so all three must outlive this object.
// The constructor already calls Begin on the writer, so the list name has to be known by then.
ListOutput::ListOutput(formats::ListWriter& writer, const Layout& layout, const enrolment::RuleSet& rules,
                       int schoolYear, const std::string& listName, const std::string& program)
    : writer_(writer), layout_(layout), rules_(rules), schoolYear_(schoolYear) {
  formats::ReportInfo info = MakeReportInfo(rules, schoolYear, layout);
  info.headerInRows = true;
  info.program = program;
  info.listName = listName;
  info.dateColumnName = layout.dateColumnName;
  if (layout.sections) info.sectionColumn = layout.monthsColumn() - 1;
  info.numberColumn = layout.numberColumn;
  writer_.Begin(info);
  // One counter for each status, the error status included, so that Add can index it with what
  // MakeOutputRow returns.
  summary_.counts.assign(Statuses(rules).size(), 0);
  summary_.dateColumn = layout.dateColumnName;
  // A list without a header row gets one made from the layout's column names, since no Header
  // record will come through Add to supply it.
  if (!layout.hasHeader) {
    MakePlainRow({}, true, layout, output_);
    for (std::size_t c = 0; c < layout.width; ++c) output_[c].text = layout.header[c];
    writer_.Add(output_, formats::kHeaderRow);
  }
}

void ListOutput::Add(const Row& input, RowRole role, std::size_t dateColumn, const std::string& section) {
  if (role == RowRole::Blank) {
    const bool empty = std::all_of(input.begin(), input.end(), [](const Cell& c) { return c.text.empty(); });
    // Blank rows wait here until a filled one arrives. A row whose cells have no text at all is
    // held as an empty Row; one with white space keeps its cells.
    blanks_.push_back(empty ? Row{} : input);
    return;
  }
  for (const Row& blank : blanks_) {
    MakePlainRow(blank, false, layout_, output_);
    writer_.Add(output_, formats::kNoStatus);
  }
  blanks_.clear();
  if (role != RowRole::Child) {
    MakePlainRow(input, role == RowRole::Header, layout_, output_);
    writer_.Add(output_, role == RowRole::Header ? formats::kHeaderRow : formats::kNoStatus);
    return;
  }
  ++summary_.rows;
  const RowResult result = EvaluateChild(input, layout_, dateColumn, rules_, schoolYear_);
  const std::optional<std::size_t> index = MakeOutputRow(input, result, layout_, rules_, output_);
  // Filled in after MakeOutputRow, which clears this cell along with the other unused ones.
  if (layout_.sections) output_[layout_.monthsColumn() - 1] = Cell{section, std::nullopt, std::nullopt};
  if (index) {
    ++summary_.counts[*index];
    // Errors are counted twice on purpose: in their own status counter and in the total.
    if (*index == ErrorStatusIndex(rules_)) ++summary_.errors;
  }
  writer_.Add(output_, index.value_or(formats::kNoStatus));
}

std::variant<ListSummary, ListFailure> ListOutput::Finish(std::vector<std::string> notes) {
  summary_.notes = std::move(notes);
  // The notes must reach the writer before its Finish, which takes the final counts. The summary
  // is moved out at the end, so this can be called only once.
  for (const std::string& note : summary_.notes) writer_.AddNote(note);
  if (auto failure = writer_.Finish(summary_.counts)) return ListFailure{failure->message};
  return std::move(summary_);
}

std::variant<ListSummary, ListFailure> ProcessList(formats::RowReader& reader,
                                                   formats::ListWriter& writer,
                                                   const enrolment::RuleSet& rules,
                                                   const ListOptions& options) {
  auto chosen = ChooseSheet(reader, options);
  if (auto* failure = std::get_if<ListFailure>(&chosen)) return std::move(*failure);
  SheetLayout& sheet = std::get<SheetLayout>(chosen);
  // Refers into `chosen`, which therefore has to live until the output is finished. Emptying the
  // sample further down does not touch the layout.
  const Layout& layout = sheet.layout;

  // The sections the sample shows name the list; a list without them, its file.
  ListWalker preview(layout);
  for (const Row& row : sheet.sample) preview.Next(row);
  std::string names;
  for (const std::string& name : preview.sections()) names += (names.empty() ? "" : ", ") + name;
  ListOutput output(writer, layout, rules, options.schoolYear, names.empty() ? options.fileName : names);

  ListWalker walker(layout);
  const auto handle = [&](const Row& input) {
    // Next must run before the walker is asked for its column and section, because this very row
    // may be the header or title that changes them. Hence a statement of its own, not an argument
    // of Add.
    const RowRole role = walker.Next(input);
    output.Add(input, role, walker.dateColumn(), walker.section());
  };
  // The reader already stands after the sample, so these rows are replayed from memory before the
  // rest is read.
  for (const Row& r : sheet.sample) handle(r);
  sheet.sample.clear();
  sheet.sample.shrink_to_fit();
  Row row;
  while (reader.Next(row)) handle(row);
  // The loop also ends when the reader fails, so the error is checked before the output is
  // finished; a failed read returns without calling Finish.
  if (reader.error()) return ListFailure{reader.error()->message};
  auto done = output.Finish(walker.TakeNotes());
  // ListOutput does not know the sheet's name, so it is added here.
  if (auto* summary = std::get_if<ListSummary>(&done)) summary->sheet = sheet.sheet;
  return done;
}

std::vector<std::string> RangeColumns() {
  return {"Durum", "En az ay", "En çok ay", "İlk doğum tarihi", "Son doğum tarihi", "Açıklama"};
}

std::vector<Row> RangeRows(const enrolment::RuleSet& rules, int schoolYear) {
  std::vector<Row> rows;
  const std::vector<enrolment::BirthRange> ranges = enrolment::BirthRanges(rules, schoolYear);
  // Taken backwards, as in Statuses. Each range carries its band's index, so the texts come from
  // the right band whatever the position of the range.
  for (auto range = ranges.rbegin(); range != ranges.rend(); ++range) {
    const enrolment::Band& band = rules.bands[range->band];
    const auto day = [](const std::optional<sys_days>& d) {
      return d ? formats::DateCell(*d) : Cell{};
    };
    const auto text = [](std::string t) { return Cell{std::move(t), std::nullopt, std::nullopt}; };
    const auto months = [](int m) { return Cell{std::to_string(m), std::nullopt, m}; };
    // The six cells follow the order of RangeColumns; the two must be changed together.
    rows.push_back({text(band.code), months(band.from), band.to ? months(*band.to) : Cell{},
                    day(range->first), day(range->last), text(band.text)});
  }
  return rows;
}

}  // namespace yas::classlist
