// SPDX-License-Identifier: GPL-3.0-or-later
// Turkish text as people search and sort it: case folded the Turkish way (I with ı, İ
// with i) and names ordered by the Turkish alphabet (c < ç < d, g < ğ < h, ı < i,
// o < ö < p, s < ş < t, u < ü < v).
#pragma once

#include <string>
#include <string_view>

namespace yas::classlist {

// Lower case, Turkish rules: "IŞIK" and "ışık" fold alike, "İLAYDA" and "ilayda" alike.
// Other bytes (and malformed UTF-8) are kept as they are.
std::string FoldTurkishCase(std::string_view text);

// Whether `text` holds `query`, Turkish case folded; `foldedQuery` is FoldTurkishCase's.
bool ContainsFolded(std::string_view text, std::string_view foldedQuery);

// <0, 0, >0 as `a` sorts before, with or after `b`: letters by the Turkish alphabet
// regardless of case (â, î, û with a, i, u), digits before letters, anything else after
// them by code point; texts equal so far are ordered by their bytes, so that no two
// different texts compare equal.
int CompareTurkish(std::string_view a, std::string_view b);

}  // namespace yas::classlist
