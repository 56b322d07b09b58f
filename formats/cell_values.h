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

// A spreadsheet's date serial as a date cell, its time of day kept (a fraction that
// rounds up to a whole day is the next midnight). The 1900 system counts as Lotus 1-2-3
// did: serial 1 is 1 January 1900 and 60 a 29 February 1900 that never was, so from
// serial 61 on the days fall one earlier than a plain count from 31 December 1899;
// serials 0 and 60, no real days, come out as the text Excel shows. The 1904 system
// counts from 1 January 1904. Serials below 0 or after 31 December 9999 stay numbers.
inline Cell SerialDateCell(double serial, bool date1904, std::string format = {}) {
  using namespace std::chrono;
  double whole = std::floor(serial);
  const sys_days epoch = date1904 ? sys_days{1904y / January / 1} : sys_days{1899y / December / 30};
  const double last = static_cast<double>((sys_days{9999y / December / 31} - epoch).count());
  if (!(whole >= 0 && whole <= last)) return NumberCell(serial, std::move(format));
  auto time = std::llround((serial - whole) * 86400);  // [0, 86400]
  if (time == 86400) {
    if (whole < last) {
      whole += 1;
      time = 0;
    } else {
      time = 86399;
    }
  }
  const int count = static_cast<int>(whole);  // [0, 2958465]
  if (date1904) return DateTimeCell(epoch + days{count}, seconds{time}, std::move(format));
  if (count == 0) return Cell{"00.01.1900"};
  if (count == 60) return Cell{"29.02.1900"};
  return DateTimeCell(epoch + days{count < 60 ? count + 1 : count}, seconds{time}, std::move(format));
}

}  // namespace yas::formats
