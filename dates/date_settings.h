// The regional date settings, and dates turned into text and back by them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dates/date_value.h"

namespace yas {

// Formats use Qt's date pattern letters: d dd ddd dddd, M MM MMM MMMM, yy yyyy, and
// text in single quotes ('' is a quote). Every other character stands for itself.
// The names and digits are UTF-8; the defaults are those of the C locale.
struct DateSettings {
  std::string shortFormat = "d MMM yyyy";
  std::string longFormat = "dddd, d MMMM yyyy";
  std::array<std::string, 12> shortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::array<std::string, 12> longMonthNames{"January", "February", "March",     "April",
                                             "May",     "June",     "July",      "August",
                                             "September", "October", "November", "December"};
  // Monday first, as ISO and std::chrono::weekday's iso_encoding count.
  std::array<std::string, 7> shortDayNames{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  std::array<std::string, 7> longDayNames{"Monday", "Tuesday",  "Wednesday", "Thursday",
                                          "Friday", "Saturday", "Sunday"};
  std::array<std::string, 10> digits{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
};

// The date text that a pattern gives; the time of day is ignored.
std::string FormatDate(DateValue value, std::string_view pattern, const DateSettings& settings);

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
// separator: the text between its first two fields.
struct DateOrder {
  enum Field : std::uint8_t { Day, Month, Year };
  std::array<Field, 3> fields;
  std::string separator;
};

std::optional<DateOrder> ShortDateOrder(std::string_view shortFormat);

// Reads three numbers in the short format's order, joined by its separator, with
// optional spaces around the whole. Day and month take one or two digits; the year
// takes one to four, and one or two digits fall in the hundred years from
// currentYear - 50 on. Digits are ASCII or the settings' own.
DateParseResult ShortDateParse(std::string_view text, const DateSettings& settings,
                               std::uint16_t currentYear);

}  // namespace yas
