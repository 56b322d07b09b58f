// SPDX-License-Identifier: GPL-3.0-or-later
// Cells as every spreadsheet reader makes them: numbers in their shortest exact text, and
// dates and date-times shown dd.MM.yyyy and dd.MM.yyyy HH:mm(:ss).
#pragma once

#include <charconv>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "formats/table.h"

namespace yas::formats {

// The shortest decimal that reads back as `value` ("1", "0.5", "12345678901"). A whole
// number is written out in full, as a list shows a student number or a T.C. number:
// the shortest form of 2000000 would be "2e+06".
inline std::string NumberText(double value) {
  char text[400];
  const bool whole = value > -1e15 && value < 1e15 && value == std::trunc(value);
  const auto result = whole ? std::to_chars(text, text + sizeof text, value, std::chars_format::fixed)
                            : std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

inline Cell NumberCell(double value, std::string format = {}) {
  Cell cell{NumberText(value), std::nullopt, value};
  cell.format = std::move(format);
  return cell;
}

// A date, with its time of day where it has one: "02.06.2025", "02.06.2025 09:30",
// "02.06.2025 09:30:15". `time` is whole seconds in [0, 86400).
inline Cell DateTimeCell(std::chrono::sys_days day, std::chrono::seconds time,
                         std::string format = {}) {
  Cell cell = DateCell(day);
  cell.time = time;
  cell.format = std::move(format);
  if (time.count() > 0) {
    const auto s = time.count();  // [1, 86399]
    char shown[16];
    if (s % 60 == 0) {
      std::snprintf(shown, sizeof shown, " %02d:%02d", int(s / 3600), int(s / 60 % 60));
    } else {
      std::snprintf(shown, sizeof shown, " %02d:%02d:%02d", int(s / 3600), int(s / 60 % 60),
                    int(s % 60));
    }
    cell.text += shown;
  }
  return cell;
}

}  // namespace yas::formats
