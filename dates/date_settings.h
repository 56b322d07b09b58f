// SPDX-License-Identifier: GPL-3.0-or-later
// The short date format as the regional settings give it, and a date read back from text.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dates/date_value.h"

namespace yas {

// A short date format is written in Qt's date pattern letters: d dd ddd dddd, M MM MMM
// MMMM, yy yyyy, and text in single quotes ('' is a quote); every other character stands
// for itself. The parse needs only the order of its fields and its separator; the date
// texts themselves are the window's, written by QLocale.

enum class DateParseError {
  None,
  UnusableFormat,  // the short format lacks a day, month or year field, or a separator
  TextMismatch,    // the text is not three numbers joined by the separator
  InvalidDate,     // the numbers name no day between 1 January 1601 and 31 December 9999
};

struct DateParseResult {
  std::optional<DateValue> date;
  DateParseError error = DateParseError::None;
  explicit operator bool() const { return date.has_value(); }
};

// The order of day, month and year as the short format gives them, and the
// separator: the text between its first two fields. None where the format lacks a day,
// month or year field, or a separator.
struct DateOrder {
  enum Field : std::uint8_t { Day, Month, Year };
  std::array<Field, 3> fields;
  std::string separator;
};

std::optional<DateOrder> ShortDateOrder(std::string_view shortFormat);

// Reads three numbers in the short format's order, joined by its separator, with
// optional spaces around the whole. Day and month take one or two ASCII digits; the
// year takes one to four, and one or two digits fall in the hundred years from
// currentYear - 50 on.
DateParseResult ShortDateParse(std::string_view text, const std::optional<DateOrder>& order,
                               std::uint16_t currentYear);

}  // namespace yas
