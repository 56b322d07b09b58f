// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the date-format reader and the short-date parse: any input
// must end in a date within the program's range or a clean failure.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "dates/date_settings.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

// Input: a short format, a NUL byte, the text to parse. Without a NUL, the whole
// input is the text, read under a day.month.year format.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view format = "d.MM.yyyy";
  std::string_view text = input;
  if (const auto nul = input.find('\0'); nul != std::string_view::npos) {
    format = input.substr(0, nul);
    text = input.substr(nul + 1);
  }
  const std::uint16_t currentYear = size > 0 ? static_cast<std::uint16_t>(1601 + data[0] * 33) : 2024;

  const auto order = yas::ShortDateOrder(format);
  const yas::DateParseResult result = yas::ShortDateParse(text, order, currentYear);
  if (result) {
    Check(result.error == yas::DateParseError::None);
    Check(*result.date >= yas::FromYmd(yas::kFirstDate) && *result.date <= yas::FromYmd(yas::kLastDate));
    Check(order.has_value());
  } else {
    Check(result.error != yas::DateParseError::None);
    Check(order.has_value() || result.error == yas::DateParseError::UnusableFormat);
  }
  // Reading any text as a format must not fail either.
  (void)yas::ShortDateOrder(text);
  return 0;
}
