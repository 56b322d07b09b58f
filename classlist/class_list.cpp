// SPDX-License-Identifier: GPL-3.0-or-later
#include "classlist/class_list.h"

#include <algorithm>
#include <array>
#include <utility>

namespace yas::classlist {

using namespace std::chrono;
using formats::Cell;
using formats::Row;

namespace {

constexpr std::array<std::string_view, 3> kDateHeaders{"dogumtarihi", "dtarihi", "dogum"};

std::optional<std::size_t> ColumnNumber(const std::string& text) {
  if (text.empty() || text.size() > 5 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  const std::size_t n = std::stoul(text);
  if (n == 0) return std::nullopt;
  return n - 1;
}

bool CellLooksLikeDate(const Row& row, std::size_t column) {
  return column < row.size() && LooksLikeDate(ReadBirthDate(row[column]));
}

// The column holding the most date-shaped cells, if they are at least half of its
// filled cells; the first record is left out, since it may be a header.
std::optional<std::size_t> DateColumnByContent(const std::vector<Row>& sample) {
  std::vector<std::size_t> dates, filled;
  for (std::size_t r = 0; r < sample.size(); ++r) {
    const Row& row = sample[r];
    if (dates.size() < row.size()) {
      dates.resize(row.size());
      filled.resize(row.size());
    }
    for (std::size_t c = 0; c < row.size(); ++c) {
      const BirthDate date = ReadBirthDate(row[c]);
      if (std::holds_alternative<DateFault>(date) && std::get<DateFault>(date) == DateFault::Missing) {
        continue;
      }
      if (r == 0) continue;
      ++filled[c];
      if (LooksLikeDate(date)) ++dates[c];
    }
  }
  // With a single record there is nothing but the first to go by.
  if (sample.size() == 1) {
    for (std::size_t c = 0; c < sample[0].size(); ++c) {
      if (CellLooksLikeDate(sample[0], c)) return c;
    }
    return std::nullopt;
  }
  std::optional<std::size_t> best;
  for (std::size_t c = 0; c < dates.size(); ++c) {
    if (dates[c] > 0 && 2 * dates[c] >= filled[c] && (!best || dates[c] > dates[*best])) best = c;
  }
  return best;
}

}  // namespace

bool IsBlank(const Row& row) {
  return std::all_of(row.begin(), row.end(), [](const Cell& c) {
    return c.text.find_first_not_of(" \t\r\n") == std::string::npos;
  });
}

std::string FoldHeader(std::string_view text) {
  std::string folded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == ' ' || c == '.' || c == '-' || c == '_' || c == '\t' || c == ':') continue;
    if (c < 0x80) {
      folded += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      continue;
    }
    // Two-byte UTF-8 sequences of the Turkish letters; anything else is kept as it is.
    static constexpr std::pair<std::string_view, char> kLetters[] = {
        {"ç", 'c'}, {"Ç", 'c'}, {"ğ", 'g'}, {"Ğ", 'g'}, {"ı", 'i'}, {"İ", 'i'},
        {"ö", 'o'}, {"Ö", 'o'}, {"ş", 's'}, {"Ş", 's'}, {"ü", 'u'}, {"Ü", 'u'},
        {"\xC2\xA0", '\0'}};  // a no-break space, dropped like a space
    bool matched = false;
    for (const auto& [letter, ascii] : kLetters) {
      if (text.substr(i, letter.size()) == letter) {
        if (ascii != '\0') folded += ascii;
        i += letter.size() - 1;
        matched = true;
        break;
      }
    }
    if (!matched) folded += static_cast<char>(c);
  }
  return folded;
}

std::variant<Layout, std::string> FindLayout(const std::vector<Row>& sample,
                                             const std::optional<std::string>& dateColumn) {
  if (sample.empty() || std::all_of(sample.begin(), sample.end(), IsBlank)) {
    return std::string("Dosyada hiç satır yok.");
  }
  // Blank lines before the first record do not make the header.
  std::size_t first = 0;
  while (IsBlank(sample[first])) ++first;
  const Row& top = sample[first];

  Layout layout;
  std::optional<std::size_t> column;
  std::optional<bool> header;
  if (dateColumn) {
    if ((column = ColumnNumber(*dateColumn))) {
      header = !CellLooksLikeDate(top, *column);
    } else {
      const std::string wanted = FoldHeader(*dateColumn);
      for (std::size_t c = 0; c < top.size() && !column; ++c) {
        if (FoldHeader(top[c].text) == wanted) column = c;
      }
      if (!column) {
        return "İlk satırda “" + *dateColumn + "” adlı bir sütun yok.";
      }
      header = true;
    }
  } else {
    for (std::string_view name : kDateHeaders) {
      for (std::size_t c = 0; c < top.size() && !column; ++c) {
        if (FoldHeader(top[c].text) == name) column = c;
      }
      if (column) break;
    }
    if (column) {
      header = true;
    } else {
      const std::vector<Row> rest(sample.begin() + static_cast<std::ptrdiff_t>(first), sample.end());
      column = DateColumnByContent(rest);
      if (!column) {
        return std::string(
            "Doğum tarihi sütunu bulunamadı: başlığı “Doğum Tarihi” olan ya da hücreleri "
            "tarih olan bir sütun yok. Sütunu --date-column ile belirtin.");
      }
      header = !CellLooksLikeDate(top, *column);
    }
  }

  layout.hasHeader = *header;
  layout.dateColumn = *column;
  for (const Row& row : sample) layout.width = std::max(layout.width, row.size());
  layout.width = std::max(layout.width, *column + 1);
  for (std::size_t c = 0; c < layout.width; ++c) {
    const bool named = layout.hasHeader && c < top.size() && !top[c].text.empty();
    layout.header.push_back(named ? top[c].text : "Sütun " + std::to_string(c + 1));
  }
  layout.header.insert(layout.header.end(), {kMonthsColumn, kStatusColumn, kExplanationColumn});
  return layout;
}

std::vector<formats::StatusInfo> Statuses(const enrolment::RuleSet& rules) {
  std::vector<formats::StatusInfo> statuses;
  for (auto band = rules.bands.rbegin(); band != rules.bands.rend(); ++band) {
    statuses.push_back({band->code, band->label});
  }
  statuses.push_back({std::string(enrolment::kErrorCode), "Hatalı satır"});
  return statuses;
}

std::size_t StatusIndex(const enrolment::RuleSet& rules, std::size_t band) {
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
  return {SchoolYearTitle(schoolYear), rules.name, rules.regulation, layout.header,
          Statuses(rules)};
}

RowResult EvaluateBirthDate(const BirthDate& birth, std::string_view text,
                            const enrolment::RuleSet& rules, int schoolYear) {
  RowResult result;
  if (const auto* fault = std::get_if<DateFault>(&birth)) {
    result.kind = RowResult::Kind::Error;
    result.error = DescribeFault(*fault, text);
    return result;
  }
  const sys_days day = std::get<sys_days>(birth);
  if (const auto evaluation = enrolment::Evaluate(rules, schoolYear, day)) {
    result.kind = RowResult::Kind::Evaluated;
    result.evaluation = *evaluation;
    result.birth = day;
  } else {
    result.kind = RowResult::Kind::Error;
    result.error = "Doğum tarihi (" + formats::DayText(day) + ") sayım günü olan " +
                   formats::DayText(sys_days{enrolment::ReferenceDay(rules, schoolYear)}) +
                   " tarihinden sonra.";
  }
  return result;
}

RowResult EvaluateRow(const Row& row, const Layout& layout, const enrolment::RuleSet& rules,
                      int schoolYear) {
  if (IsBlank(row)) return {};
  static const Cell kEmpty;
  const Cell& cell = layout.dateColumn < row.size() ? row[layout.dateColumn] : kEmpty;
  return EvaluateBirthDate(ReadBirthDate(cell), cell.text, rules, schoolYear);
}

std::optional<std::size_t> MakeOutputRow(const Row& input, const RowResult& result,
                                         const Layout& layout, const enrolment::RuleSet& rules,
                                         Row& output) {
  const std::size_t kept = std::min(input.size(), layout.width);
  output.resize(layout.width + 3 + (input.size() - kept));
  for (std::size_t c = 0; c < layout.width; ++c) {
    if (c < kept) output[c] = input[c]; else output[c] = Cell{};
  }
  Cell& months = output[layout.width];
  Cell& status = output[layout.width + 1];
  Cell& text = output[layout.width + 2];
  months = status = text = Cell{};
  std::optional<std::size_t> index;
  switch (result.kind) {
    case RowResult::Kind::Blank:
      break;
    case RowResult::Kind::Error:
      status.text = enrolment::kErrorCode;
      text.text = result.error;
      index = ErrorStatusIndex(rules);
      break;
    case RowResult::Kind::Evaluated: {
      const enrolment::Band& band = rules.bands[result.evaluation.band];
      months.text = std::to_string(result.evaluation.months);
      months.number = result.evaluation.months;
      status.text = band.code;
      text.text = band.text;
      index = StatusIndex(rules, result.evaluation.band);
      if (layout.dateColumn < kept && !output[layout.dateColumn].date) {
        output[layout.dateColumn].date = result.birth;
      }
      break;
    }
  }
  for (std::size_t c = kept; c < input.size(); ++c) output[layout.width + 3 + (c - kept)] = input[c];
  return index;
}

std::variant<ListSummary, ListFailure> ProcessList(formats::RowReader& reader,
                                                   formats::ListWriter& writer,
                                                   const enrolment::RuleSet& rules,
                                                   const ListOptions& options) {
  std::vector<Row> sample;
  Row row;
  while (sample.size() < kSampleRows && reader.Next(row)) sample.push_back(row);
  if (reader.error()) return ListFailure{reader.error()->message};

  auto found = FindLayout(sample, options.dateColumn);
  if (auto* why = std::get_if<std::string>(&found)) return ListFailure{std::move(*why)};
  const Layout& layout = std::get<Layout>(found);

  writer.Begin(MakeReportInfo(rules, options.schoolYear, layout));
  ListSummary summary;
  summary.counts.assign(Statuses(rules).size(), 0);
  Row output;
  bool headerSkipped = !layout.hasHeader;
  const auto handle = [&](const Row& input) {
    if (!headerSkipped) {
      // The header is the first record that is not blank.
      if (IsBlank(input)) return;
      headerSkipped = true;
      return;
    }
    ++summary.rows;
    const RowResult result = EvaluateRow(input, layout, rules, options.schoolYear);
    const std::optional<std::size_t> index = MakeOutputRow(input, result, layout, rules, output);
    if (index) {
      ++summary.counts[*index];
      if (*index == ErrorStatusIndex(rules)) ++summary.errors;
    }
    writer.Add(output, index.value_or(formats::kNoStatus));
  };
  for (const Row& r : sample) handle(r);
  sample.clear();
  sample.shrink_to_fit();
  while (reader.Next(row)) handle(row);
  if (reader.error()) return ListFailure{reader.error()->message};
  if (auto failure = writer.Finish(summary.counts)) return ListFailure{failure->message};
  return summary;
}

std::vector<std::string> RangeColumns() {
  return {"Durum", "En az ay", "En çok ay", "İlk doğum tarihi", "Son doğum tarihi", "Açıklama"};
}

std::vector<Row> RangeRows(const enrolment::RuleSet& rules, int schoolYear) {
  std::vector<Row> rows;
  const std::vector<enrolment::BirthRange> ranges = enrolment::BirthRanges(rules, schoolYear);
  for (auto range = ranges.rbegin(); range != ranges.rend(); ++range) {
    const enrolment::Band& band = rules.bands[range->band];
    const auto day = [](const std::optional<sys_days>& d) {
      return d ? formats::DateCell(*d) : Cell{};
    };
    const auto text = [](std::string t) { return Cell{std::move(t), std::nullopt, std::nullopt}; };
    const auto months = [](int m) { return Cell{std::to_string(m), std::nullopt, m}; };
    rows.push_back({text(band.code), months(band.from), band.to ? months(*band.to) : Cell{},
                    day(range->first), day(range->last), text(band.text)});
  }
  return rows;
}

}  // namespace yas::classlist
