// SPDX-License-Identifier: GPL-3.0-or-later
// Turkish text as the class-list window searches and sorts it, by ICU's Turkish rules
// (through QLocale and QCollator): case folded with I to ı and İ to i, names in the
// Turkish alphabet's order (c < ç < d, g < ğ < h, ı < i, o < ö < p, s < ş < t, u < ü < v).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace yas::listwindow {

// A text as a search compares it: lower case by the Turkish rules (an I with a combining
// dot above, as some files decompose İ, is an i), the six Turkish letters kept apart from
// c, g, i, o, s, u, and every other accent dropped: "Âdem" folds as "adem", "José" as
// "jose", "Işık" as "ışık". Malformed UTF-8 bytes are kept as they are.
std::string FoldForSearch(std::string_view text);

// Whether `text` holds `foldedQuery` (FoldForSearch's) once folded itself.
bool ContainsFolded(std::string_view text, std::string_view foldedQuery);

// Each text's place in ICU's Turkish collation with numbers in texts by value ("2/A"
// before "10/A"): a text's rank is below another's when it sorts first; texts that
// collate equal share a rank. Sort keys are made once per text, not per comparison.
std::vector<std::uint32_t> TurkishRanks(const std::vector<std::string_view>& texts);

}  // namespace yas::listwindow
