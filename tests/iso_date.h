// SPDX-License-Identifier: GPL-3.0-or-later
// ISO text of a date, for test failure messages (this standard library has no
// operator<< for the calendar types yet).
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

inline std::string Iso(std::chrono::year_month_day ymd) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
  return text;
}
inline std::string Iso(std::chrono::sys_days day) { return Iso(std::chrono::year_month_day{day}); }
