// SPDX-License-Identifier: GPL-3.0-or-later
// How the class-list engine looks at cells and their words: what counts as filled, header
// words folded to ASCII, a column named for a message. Shared by the layout finder and the
// walker; not part of the engine's interface.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/table.h"

namespace yas::classlist {

// "14" gives column 13; anything but a whole number from 1 to 99999 gives none.
std::optional<std::size_t> ColumnNumber(const std::string& text);
bool CellLooksLikeDate(const formats::Row& row, std::size_t column);
// A cell that holds anything but white space (or a formula whose result is unknown).
bool Filled(const formats::Cell& cell);
std::size_t FilledCount(const formats::Row& row);
// Lower case ASCII letters and digits only: Turkish letters as their ASCII twins, a
// decomposed İ's dot dropped, and anything in brackets ("(gg.aa.yyyy)") left out.
std::string FoldWords(std::string_view text);
// The sentence that names a column for the user: the header's text, or "14. sütun".
std::string HeaderName(const formats::Row* header, std::size_t column);
// The column as a message names it: “Doğum Tarihi” (14. sütun), or 14. sütun.
std::string ColumnLabel(const formats::Row* header, std::size_t column);
// The words of a cell, split at white space and slashes, each with its folded form.
std::vector<std::pair<std::string, std::string>> Words(std::string_view text);
// Whether `text` holds `word` (lower-case ASCII) in any case: a cheap look before the
// folding that a header, a title or a footer needs, which most cells of a list fail.
bool HasWord(std::string_view text, std::string_view word);

}  // namespace yas::classlist
