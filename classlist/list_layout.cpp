// SPDX-License-Identifier: GPL-3.0-or-later
// Where a class list is: the sheet, the header row below any title rows, and the birth-date
// column, found from the first records of a sheet.
#include <algorithm>

#include "classlist/cell_words.h"
#include "classlist/class_list.h"

namespace yas::classlist {

using namespace std::chrono;
using formats::Cell;
using formats::Row;

namespace {

// The ways a header writes "birth date", folded; and the words that may stand before
// ("Öğrencinin Doğum Tarihi") and after ("Doğum Tarihi gg.aa.yyyy").
constexpr std::string_view kBirthWords[] = {"dogumtarihi", "dogumtarih", "dogumtar", "dogumt",
                                            "dogtarihi",   "dogtarih",   "dogtar",   "dtarihi",
                                            "dtarih",      "dtar"};
// The empty entry lets the birth words stand with nothing before them; kFormatWords has one for
// the same reason.
constexpr std::string_view kChildWords[] = {"", "ogrencinin", "ogrenci", "ogr", "cocugun", "cocuk"};
constexpr std::string_view kFormatWords[] = {"", "ggaayyyy", "ggaayy", "gunayyil", "ddmmyyyy"};

// Tries every split of the folded header into a child word, a birth word and a format word that
// together use it up. "ogrencinindogumtarihiggaayyyy" is "ogrencinin" + "dogumtarihi" + "ggaayyyy"
// (10 + 11 + 8 = 29 characters). "annedogumtarihi" fails, since no child word accounts for "anne".
bool IsBirthWords(std::string_view folded) {
  for (std::string_view before : kChildWords) {
    if (!folded.starts_with(before)) continue;
    const std::string_view rest = folded.substr(before.size());
    for (std::string_view words : kBirthWords) {
      for (std::string_view after : kFormatWords) {
        // The size test makes the two ends meet exactly, so nothing is left between them and they
        // cannot overlap.
        if (rest.size() == words.size() + after.size() && rest.starts_with(words) && rest.ends_with(after)) {
          return true;
        }
      }
    }
  }
  return false;
}

// The columns holding dates in at least half of their filled cells from `from` on.
std::vector<std::size_t> DateColumnsByContent(const std::vector<Row>& sample, std::size_t from) {
  std::vector<std::size_t> dates, filled;
  for (std::size_t r = from; r < sample.size(); ++r) {
    const Row& row = sample[r];
    // Rows may differ in length: the counters grow to the widest row so far, and a short row adds
    // nothing to the columns it lacks.
    if (dates.size() < row.size()) {
      dates.resize(row.size());
      filled.resize(row.size());
    }
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (!Filled(row[c])) continue;
      ++filled[c];
      if (LooksLikeDate(ReadBirthDate(row[c]))) ++dates[c];
    }
  }
  std::vector<std::size_t> columns;
  for (std::size_t c = 0; c < dates.size(); ++c) {
    // Without the first test a column with no filled cell would pass, as 0 >= 0. Three dates in
    // six filled cells are enough (6 >= 6); three in seven are not (6 < 7).
    if (dates[c] > 0 && 2 * dates[c] >= filled[c]) columns.push_back(c);
  }
  return columns;
}

LayoutFailure Failure(LayoutFailure::Kind kind, std::string message,
                      WhereToSay::What what = WhereToSay::What::Nothing, std::string example = {}) {
  return {kind, std::move(message), {what, std::move(example)}};
}

constexpr const char* kNotFound =
    "Doğum tarihi sütunu bulunamadı: başlığı “Doğum Tarihi” olan ya da hücreleri tarih olan bir "
    "sütun yok.";

}  // namespace

// A row without cells is blank too.
bool IsBlank(const Row& row) {
  return std::none_of(row.begin(), row.end(), Filled);
}

// Brings spellings of one header to the same key by dropping separators, lowering ASCII capitals
// and turning Turkish letters into ASCII ones: "Doğum Tarihi:" and "DOĞUM_TARİHİ" both give
// "dogumtarihi". Other punctuation, such as brackets, stays in the key.
std::string FoldHeader(std::string_view text) {
  std::string folded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Unsigned, so that the bytes of a multi-byte character are 0x80 or more even where char is
    // signed.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == ' ' || c == '.' || c == '-' || c == '_' || c == '\t' || c == ':' || c == '\n' || c == '\r') {
      continue;
    }
    if (c < 0x80) {
      folded += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      continue;
    }
    // The Turkish letters; spaces a web page or a wrapped cell leaves, and the combining
    // dot of a decomposed İ, dropped; anything else kept as it is.
    static constexpr std::pair<std::string_view, char> kLetters[] = {
        {"ç", 'c'}, {"Ç", 'c'}, {"ğ", 'g'}, {"Ğ", 'g'}, {"ı", 'i'}, {"İ", 'i'},
        {"ö", 'o'}, {"Ö", 'o'}, {"ş", 's'}, {"Ş", 's'}, {"ü", 'u'}, {"Ü", 'u'},
        {"\xC2\xA0", '\0'}, {"\xE2\x80\xAF", '\0'}, {"\xCC\x87", '\0'}};
    bool matched = false;
    for (const auto& [letter, ascii] : kLetters) {
      if (text.substr(i, letter.size()) == letter) {
        // '\0' in the table marks a sequence to be dropped, not a character to add.
        if (ascii != '\0') folded += ascii;
        // The loop's own ++i takes the last byte: for the two-byte "ğ" i moves on by 1 here and by
        // 1 there.
        i += letter.size() - 1;
        matched = true;
        break;
      }
    }
    // One byte is copied at a time, so an unlisted character comes through whole over several
    // turns.
    if (!matched) folded += static_cast<char>(c);
  }
  return folded;
}

// The order of the tests matters: an exact birth-date header is settled first, then the bare
// "dogum", and only then the looser searches for parts of words. "Doğum Yeri" has a place but no
// date and ends as None; "Kayıt Tarihi" ends as OtherDate.
DateHeader ClassifyDateHeader(std::string_view text) {
  const std::string f = FoldWords(text);
  if (f.empty()) return DateHeader::None;
  if (IsBirthWords(f)) return DateHeader::Birth;
  if (f == "dogum") return DateHeader::Loose;
  const bool birth = f.find("dogum") != std::string::npos || f.find("dog") == 0;
  const bool place = f.find("yeri") != std::string::npos;
  const bool date = f.find("tar") != std::string::npos;
  if (birth && place && date) {
    // "Doğum Yeri ve Tarihi", unless it is a parent's.
    for (std::string_view other : {"veli", "anne", "baba"}) {
      if (f.starts_with(other)) return DateHeader::OtherDate;
    }
    return DateHeader::PlaceAndDate;
  }
  // A date with words of its own: an application's, a registration's, a parent's birth.
  if (f.find("tarih") != std::string::npos && f != "tarih" && f != "tarihi") return DateHeader::OtherDate;
  // A bare "Tarih" or "Tarihi" also ends here. It does not name the birth date, but as it is not
  // OtherDate, ColumnByContent() may still choose its column.
  return DateHeader::None;
}

namespace {

using Kind = LayoutFailure::Kind;

// The search for the header row and the birth-date column in a sheet's first records.
struct LayoutSearch {
  // Both are references: the caller's sample and options must outlive the search.
  const std::vector<Row>& sample;
  const LayoutOptions& options;
  std::size_t first = 0;                // the first filled record
  std::optional<std::size_t> headerAt;  // the header's index in the sample
  // The search steps leave their answer in headerAt, column and placeAndDate; what they return is
  // only a failure. No failure does not by itself mean that a column was found: ColumnByHeader()
  // may leave it unset.
  std::optional<std::size_t> column;
  bool placeAndDate = false;

  std::optional<LayoutFailure> HeaderRowGiven();
  std::optional<LayoutFailure> ColumnByName();
  std::optional<LayoutFailure> ColumnByHeader();
  std::optional<LayoutFailure> ColumnByNumber(std::size_t number);
  std::optional<LayoutFailure> ColumnByContent();
  Layout Make() const;
};

std::optional<LayoutFailure> LayoutSearch::HeaderRowGiven() {
  // The option counts rows from 1, the sample from 0. A 0 wraps round to the largest std::size_t,
  // so it must be refused below before `at` is used as an index.
  const std::size_t at = *options.headerRow - 1;
  if (*options.headerRow == 0 || at >= sample.size() || IsBlank(sample[at])) {
    return Failure(Kind::BadOption, std::to_string(*options.headerRow) +
                                        ". satır başlık satırı olamaz: boş ya da listenin ilk " +
                                        std::to_string(sample.size()) + " satırı dışında.");
  }
  headerAt = at;
  return std::nullopt;
}

// A column named by its header, in the header row given or in the first that has it.
std::optional<LayoutFailure> LayoutSearch::ColumnByName() {
  // A name that folds to nothing, such as "-", must match no cell; otherwise it would equal the
  // first blank one.
  const std::string wanted = FoldWords(*options.dateColumn);
  for (std::size_t r = headerAt.value_or(first); r < sample.size() && !column; ++r) {
    for (std::size_t c = 0; c < sample[r].size() && !column; ++c) {
      if (!wanted.empty() && FoldWords(sample[r][c].text) == wanted) {
        // Setting the column ends both loops, so of two columns with the same name the leftmost in
        // the first matching row is taken.
        column = c;
        headerAt = r;
      }
    }
    // With a header row given, the loop began at that row and must not go on into the pupils'
    // records.
    if (options.headerRow) break;
  }
  if (!column) {
    return Failure(Kind::BadOption, (options.headerRow ? "Başlık satırında" : "Listenin başlık satırlarında") +
                                        std::string(" “") + *options.dateColumn + "” adlı bir sütun yok.");
  }
  // Even a column asked for by name may hold the place together with the date, so its header is
  // classified again.
  placeAndDate = ClassifyDateHeader(sample[*headerAt][*column].text) == DateHeader::PlaceAndDate;
  return std::nullopt;
}

// The first row that names the child's birth date is the header.
std::optional<LayoutFailure> LayoutSearch::ColumnByHeader() {
  // Finding nothing is no failure here: column stays unset, and FindListLayout() then turns to the
  // cells' content.
  for (std::size_t r = headerAt.value_or(first); r < sample.size() && !column; ++r) {
    const Row& row = sample[r];
    std::vector<std::size_t> birth, combined, loose;
    for (std::size_t c = 0; c < row.size(); ++c) {
      switch (ClassifyDateHeader(row[c].text)) {
        case DateHeader::Birth: birth.push_back(c); break;
        case DateHeader::PlaceAndDate: combined.push_back(c); break;
        case DateHeader::Loose: loose.push_back(c); break;
        default: break;
      }
    }
    // Only the strongest kind in the row competes: beside "Doğum Tarihi", a "Doğum Yeri ve Tarihi"
    // or a bare "Doğum" is passed over and causes no ambiguity.
    const std::vector<std::size_t>& best = !birth.empty() ? birth : !combined.empty() ? combined : loose;
    // A header names more than one column (a title cell alone does not make one),
    // unless the list has but one column.
    if (!best.empty() && (FilledCount(row) >= 2 || row.size() == 1)) {
      if (best.size() > 1) {
        std::string names;
        for (std::size_t c : best) names += (names.empty() ? "" : ", ") + ColumnLabel(&row, c);
        return Failure(Kind::Ambiguous, "Birden çok doğum tarihi sütunu var: " + names + ".",
                       WhereToSay::What::DateColumn);
      }
      column = best.front();
      // `best` is a reference to one of the three vectors, not a copy, so comparing addresses
      // tells which kind was chosen.
      placeAndDate = &best == &combined;
      headerAt = r;
    }
    if (options.headerRow) break;
  }
  return std::nullopt;
}

// A column given by its number: refused beyond the widest record; the header row is the
// one that names a birth date, if any row does, else the first row, unless it holds a
// date in that column.
std::optional<LayoutFailure> LayoutSearch::ColumnByNumber(std::size_t number) {
  std::size_t widest = 0;
  for (const Row& row : sample) widest = std::max(widest, row.size());
  // `number` counts from 0 while the message counts from 1: with 4 columns at most, number 4 is
  // refused as column 5.
  if (number >= widest) {
    return Failure(Kind::BadOption, std::to_string(number + 1) + ". sütun yok: listenin en geniş satırında " +
                                        std::to_string(widest) + " sütun var.");
  }
  column = number;
  // Skipped when the header row was given. A row with a single filled cell is taken for a title
  // and passed over, even if it speaks of birth dates.
  for (std::size_t r = first; r < sample.size() && !headerAt; ++r) {
    const Row& row = sample[r];
    if (FilledCount(row) < 2) continue;
    for (const Cell& cell : row) {
      const DateHeader kind = ClassifyDateHeader(cell.text);
      // The birth date may be named in any column of the row, not just the chosen one: the aim
      // here is to find the header row, and the column is already settled. A bare "Doğum" is too
      // weak to count.
      if (kind == DateHeader::Birth || kind == DateHeader::PlaceAndDate) headerAt = r;
    }
  }
  // If the first filled row already has a date in the column, headerAt stays empty and the list is
  // taken to have no header.
  if (!headerAt && !CellLooksLikeDate(sample[first], number)) headerAt = first;
  // The header row may be shorter than the widest record, so the column is checked against its
  // size before it is read.
  placeAndDate = headerAt && number < sample[*headerAt].size() &&
                 ClassifyDateHeader(sample[*headerAt][number].text) == DateHeader::PlaceAndDate;
  return std::nullopt;
}

// By content: the columns of dates below the header, where the header, if any, is the
// last filled row above the first date.
std::optional<LayoutFailure> LayoutSearch::ColumnByContent() {
  // A given header row limits the count to the records below it; otherwise title rows are counted
  // as well for now.
  std::vector<std::size_t> candidates = DateColumnsByContent(sample, headerAt ? *headerAt + 1 : first);
  if (!headerAt && !candidates.empty()) {
    // sample.size() stands for "no date found yet" and also keeps the loop going.
    std::size_t firstDate = sample.size();
    for (std::size_t r = first; r < sample.size() && firstDate == sample.size(); ++r) {
      for (std::size_t c : candidates) {
        if (CellLooksLikeDate(sample[r], c)) firstDate = r;
      }
    }
    // The test comes before the decrement, so this visits firstDate - 1 down to first: with first
    // 0 and firstDate 3, rows 2, 1 and 0. If the first filled row already has a date, no row is
    // visited and there is no header.
    for (std::size_t r = firstDate; r-- > first;) {
      if (!IsBlank(sample[r])) {
        headerAt = r;
        break;
      }
    }
    // Counted again without the titles and the header, which weighed as filled cells that are no
    // dates. A column with a title, a header and one date had 1 of 3 and failed; now it has 1 of 1
    // and joins the candidates.
    if (headerAt) candidates = DateColumnsByContent(sample, *headerAt + 1);
  }
  const Row* header = headerAt ? &sample[*headerAt] : nullptr;
  std::vector<std::size_t> others;
  // Columns whose header names another date are taken out before the candidates are counted, so a
  // registration date beside an unnamed column of dates does not make the choice ambiguous. They
  // are kept in `others` for the message.
  std::erase_if(candidates, [&](std::size_t c) {
    const bool other = header && c < header->size() &&
                       ClassifyDateHeader((*header)[c].text) == DateHeader::OtherDate;
    if (other) others.push_back(c);
    return other;
  });
  const auto names = [&](const std::vector<std::size_t>& columns) {
    std::string text;
    for (std::size_t c : columns) text += (text.empty() ? "" : ", ") + ColumnLabel(header, c);
    return text;
  };
  if (candidates.size() > 1) {
    // The first candidate's header goes along as the example of what could be given as the date
    // column.
    return Failure(Kind::Ambiguous,
                   "Doğum tarihi sütunu hangisi, anlaşılamadı: " + names(candidates) + " sütunlarında tarih var.",
                   WhereToSay::What::DateColumn, HeaderName(header, candidates.front()));
  }
  // Dates were found, but each under a header of another kind, so the message names those columns
  // rather than say there are none.
  if (candidates.empty() && !others.empty()) {
    return Failure(Kind::NotFound, "Doğum tarihi sütunu bulunamadı: " + names(others) + " başka bir tarih.",
                   WhereToSay::What::DateColumn);
  }
  if (candidates.empty()) return Failure(Kind::NotFound, kNotFound, WhereToSay::What::DateColumn);
  column = candidates.front();
  return std::nullopt;
}

// Needs `column` to be set. Each path through FindListLayout() that gets here without a failure
// has set it.
Layout LayoutSearch::Make() const {
  Layout layout;
  layout.hasHeader = headerAt.has_value();
  // Without a header this is 0, which is also a real index: hasHeader has to be read first.
  layout.headerRecord = headerAt.value_or(0);
  layout.dateColumn = *column;
  layout.placeAndDate = placeAndDate;
  const Row* header = headerAt ? &sample[*headerAt] : nullptr;
  layout.dateColumnName = HeaderName(header, *column);
  for (const Row& row : sample) {
    // Trailing empty cells of a formatted row do not widen the list.
    std::size_t width = row.size();
    while (width > 0 && !Filled(row[width - 1])) --width;
    layout.width = std::max(layout.width, width);
  }
  // A column chosen by number may be empty in the whole sample and so lie beyond the trimmed
  // width. With filled cells up to the fourth column and number 5, the width becomes 6.
  layout.width = std::max(layout.width, *column + 1);
  // The header row counts in full, its empty trailing cells included, unlike the records above.
  if (header) layout.width = std::max(layout.width, header->size());
  for (std::size_t c = 0; c < layout.width; ++c) {
    const bool named = header && c < header->size() && Filled((*header)[c]);
    // Each column gets a name: an empty header cell in the third column becomes "Sütun 3".
    layout.header.push_back(named ? (*header)[c].text : "Sütun " + std::to_string(c + 1));
    // The leftmost column with such a header is kept; later ones do not replace it.
    if (named && !layout.numberColumn) {
      const std::string f = FoldWords((*header)[c].text);
      if (f == "sno" || f == "sn" || f == "sira" || f == "sirano" || f == "siranumarasi") {
        layout.numberColumn = c;
      }
    }
  }
  if (options.sectionColumn) {
    layout.sections = std::any_of(sample.begin(), sample.end(),
                                  [](const Row& row) { return SectionOfTitle(row).has_value(); });
  }
  // From here on the header grows past layout.width: the added columns follow the list's own, with
  // the section, if any, before the other three. Width keeps counting the list's columns alone.
  if (layout.sections) layout.header.push_back(kSectionColumn);
  layout.header.insert(layout.header.end(), {kMonthsColumn, kStatusColumn, kExplanationColumn});
  return layout;
}

}  // namespace

std::variant<Layout, LayoutFailure> FindListLayout(const std::vector<Row>& sample,
                                                   const LayoutOptions& options) {
  // This also guards the search for the first filled record below, which has no bound of its own
  // and would run off the end of a wholly blank sample.
  if (sample.empty() || std::all_of(sample.begin(), sample.end(), IsBlank)) {
    return Failure(Kind::Empty, "Dosyada hiç satır yok.");
  }
  LayoutSearch search{sample, options};
  while (IsBlank(sample[search.first])) ++search.first;
  // Text that ColumnNumber() can read as a number is used as one, and ColumnByName() is then not
  // tried, even if a header has that same text.
  const std::optional<std::size_t> numbered = options.dateColumn ? ColumnNumber(*options.dateColumn) : std::nullopt;
  std::optional<LayoutFailure> failure;
  // Has to come first: the other steps start from headerAt when it is set.
  if (options.headerRow) failure = search.HeaderRowGiven();
  if (!failure && numbered) {
    failure = search.ColumnByNumber(*numbered);
  } else if (!failure && options.dateColumn) {
    failure = search.ColumnByName();
  } else if (!failure) {
    failure = search.ColumnByHeader();
    // Content is the last resort, used only when no header named a birth date. An ambiguous header
    // is a failure and is not settled by content.
    if (!failure && !search.column) failure = search.ColumnByContent();
  }
  if (failure) return *std::move(failure);
  return search.Make();
}

// The short form: no header row given, no section column, and of a failure only its message.
std::variant<Layout, std::string> FindLayout(const std::vector<Row>& sample,
                                             const std::optional<std::string>& dateColumn) {
  auto found = FindListLayout(sample, {dateColumn, std::nullopt, false});
  if (auto* failure = std::get_if<LayoutFailure>(&found)) {
    return failure->message;
  }
  return std::get<Layout>(std::move(found));
}


// Works in two ways. A sheet that was asked for is the only one tried, and its failure is final;
// otherwise the sheets are tried in order and the first with a clear layout is taken. Either way
// the records read to find the layout are returned in `sample`, because the reader has already
// moved past them.
std::variant<SheetLayout, ListFailure> ChooseSheet(formats::RowReader& reader, const ListOptions& options) {
  const std::vector<std::string> sheets = reader.Sheets();
  const LayoutOptions layoutOptions{options.dateColumn, options.headerRow, true};
  const auto sampleOf = [&](SheetLayout& chosen) -> std::optional<ListFailure> {
    Row row;
    while (chosen.sample.size() < kSampleRows && reader.Next(row)) chosen.sample.push_back(row);
    // Next() also ends the loop when reading fails, so the error has to be asked for; otherwise a
    // damaged sheet would pass for a short one.
    if (reader.error()) return ListFailure{reader.error()->message};
    return std::nullopt;
  };
  const auto select = [&](std::size_t index) -> std::optional<ListFailure> {
    // The first sheet is never selected: the reader is expected to stand there on arrival. With no
    // sheet names, 0 is the only index that gets here, so sheets[index] below is not reached with
    // an empty list.
    if (index == 0 || reader.SelectSheet(index)) return std::nullopt;
    return ListFailure{reader.error() ? reader.error()->message
                                      : "“" + sheets[index] + "” sayfası okunamadı."};
  };

  if (options.sheet) {
    std::optional<std::size_t> index;
    // Names are compared before numbers: "2" means a sheet called "2" if there is one, else the
    // second sheet.
    for (std::size_t i = 0; i < sheets.size() && !index; ++i) {
      if (sheets[i] == *options.sheet) index = i;
    }
    // The lower bound of 1 lets a file that lists no sheets accept its only sheet by number.
    if (const auto n = ColumnNumber(*options.sheet); !index && n && *n < std::max<std::size_t>(sheets.size(), 1)) {
      index = *n;
    }
    if (!index) {
      std::string names;
      for (const std::string& name : sheets) names += (names.empty() ? "“" : ", “") + name + "”";
      return ListFailure{"“" + *options.sheet + "” adlı ya da numaralı bir sayfa yok" +
                             (names.empty() ? std::string(": dosyada tek sayfa var.")
                                            : " (sayfalar: " + names + ")."),
                         {}, true, sheets};
    }
    if (auto failure = select(*index)) return *failure;
    SheetLayout chosen;
    chosen.sheet = sheets.empty() ? std::string() : sheets[*index];
    if (auto failure = sampleOf(chosen)) return *failure;
    auto found = FindListLayout(chosen.sample, layoutOptions);
    if (auto* why = std::get_if<LayoutFailure>(&found)) {
      return ListFailure{(chosen.sheet.empty() ? "" : "“" + chosen.sheet + "” sayfası: ") + why->message,
                         why->say, why->kind != LayoutFailure::Kind::Empty, sheets};
    }
    chosen.layout = std::get<Layout>(std::move(found));
    return chosen;
  }

  std::vector<std::string> looked;
  // A file that lists no sheets still gets one turn, with an empty sheet name.
  const std::size_t count = std::max<std::size_t>(sheets.size(), 1);
  for (std::size_t i = 0; i < count; ++i) {
    if (auto failure = select(i)) return *failure;
    SheetLayout chosen;
    chosen.sheet = sheets.empty() ? std::string() : sheets[i];
    if (auto failure = sampleOf(chosen)) return *failure;
    auto found = FindListLayout(chosen.sample, layoutOptions);
    // The sheets after this one are not looked at, even if they hold lists too.
    if (auto* layout = std::get_if<Layout>(&found)) {
      chosen.layout = std::move(*layout);
      return chosen;
    }
    // Of the reasons for failure, Empty and NotFound let the search go on to the next sheet, so a
    // cover page does not stop it.
    const LayoutFailure& why = std::get<LayoutFailure>(found);
    // One sheet only, or a sheet that holds a list but not a clear one: its own reason.
    if (count == 1 || why.kind == LayoutFailure::Kind::Ambiguous || why.kind == LayoutFailure::Kind::BadOption) {
      return ListFailure{(chosen.sheet.empty() ? "" : "“" + chosen.sheet + "” sayfası: ") + why.message, why.say,
                         why.kind != LayoutFailure::Kind::Empty, sheets};
    }
    looked.push_back("“" + chosen.sheet + "”");
  }
  // Reached only with two or more sheets, each empty or without a birth-date column: a single
  // sheet has already returned its own reason.
  std::string names;
  for (const std::string& name : looked) names += (names.empty() ? "" : ", ") + name;
  return ListFailure{"Hiçbir sayfada doğum tarihi sütunu bulunamadı (bakılan sayfalar: " + names + ").",
                     {WhereToSay::What::SheetAndDateColumn}, true, sheets};
}

}  // namespace yas::classlist
