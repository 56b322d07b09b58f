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
};

using BirthDate = std::variant<std::chrono::sys_days, DateFault>;

// A time of day after the date ("15.03.2018 00:00:00"), as some exports add, is
// allowed and ignored; so is white space around the text.
BirthDate ParseBirthDate(std::string_view text);
BirthDate ReadBirthDate(const formats::Cell& cell);

// Whether the text has the shape of a date, right or wrong: used to tell a date column
// and a header row apart.
bool LooksLikeDate(const BirthDate& date);

// The Turkish explanation written into a row whose birth date cannot be used.
std::string DescribeFault(DateFault fault, std::string_view text);

}  // namespace yas::classlist
