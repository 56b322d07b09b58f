// SPDX-License-Identifier: GPL-3.0-or-later
// A birth date as class lists write it: d.M.yyyy, dd.MM.yyyy, d/M/yyyy or yyyy-MM-dd,
// or a real date cell of a workbook.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <variant>

#include "formats/table.h"

namespace yas::classlist {

enum class DateFault {
  Missing,       // the cell is empty
  Unreadable,    // not a date in any of the forms
  Impossible,    // date-shaped, but no such day (31.02.2019, 0.3.2018)
  TwoDigitYear,  // date-shaped with a year of one or two digits (5.3.18)
  OutOfRange,    // a real day before 1601 or after 9999
  BareNumber,    // a number cell, not a date cell: a day count nobody reading the list sees
  Formula,       // a formula whose result the file does not store
};

using BirthDate = std::variant<std::chrono::sys_days, DateFault>;

// A time of day after the date ("15.03.2018 00:00:00"), as some exports add, is
// allowed and ignored; so is white space around the text, no-break and other Unicode
// spaces included (text pasted from a web page).
BirthDate ParseBirthDate(std::string_view text);
BirthDate ReadBirthDate(const formats::Cell& cell);
// A cell that gives the place and the date of birth together ("Çorum 15.03.2019",
// "15.03.2019 - ÇORUM"): the one date-shaped word in it.
BirthDate ReadPlaceAndBirthDate(const formats::Cell& cell);

// White space around the text trimmed, Unicode spaces (U+00A0, U+2000–U+200B, U+202F,
// U+205F, U+3000, U+FEFF) included.
std::string_view TrimSpaces(std::string_view text);

// Whether the text has the shape of a date, right or wrong: used to tell a date column
// and a header row apart.
bool LooksLikeDate(const BirthDate& date);

// The Turkish explanation written into a row whose birth date cannot be used.
std::string DescribeFault(DateFault fault, std::string_view text);
std::string DescribeFault(DateFault fault, const formats::Cell& cell);

}  // namespace yas::classlist
