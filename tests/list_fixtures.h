// SPDX-License-Identifier: GPL-3.0-or-later
// A class list as the list writers get it, for the writers' tests and benchmarks: cells
// by kind, and a report with the title, the columns and four statuses.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <utility>

#include "formats/report.h"

namespace yas::testing_lists {

inline formats::Cell Text(std::string text) { return formats::Cell{std::move(text), {}, {}}; }

inline formats::Cell Date(int y, unsigned m, unsigned d) {
  using namespace std::chrono;
  char shown[16];
  std::snprintf(shown, sizeof shown, "%02u.%02u.%04d", d, m, y);
  return formats::Cell{shown, sys_days{year{y} / month{m} / day{d}}, {}};
}

inline formats::ReportInfo ClassListReport(std::string rulesName = {}, std::string regulation = {}) {
  formats::ReportInfo info;
  info.title = "2025–2026 Eğitim Öğretim Yılı";
  info.rulesName = std::move(rulesName);
  info.regulation = std::move(regulation);
  info.header = {"Sıra No", "Adı Soyadı", "Doğum Tarihi", "Ay", "Durum", "Açıklama"};
  info.statuses = {{"ILKOKUL_ZORUNLU", "İlkokul, zorunlu"},
                   {"ILKOKUL", "İlkokul (veli dilekçesiyle okul öncesi ya da erteleme)"},
                   {"OKUL_ONCESI", "Okul öncesi, öncelikli"},
                   {"HATA", "Hatalı satır"}};
  return info;
}

}  // namespace yas::testing_lists
