// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendars/rumi.h"

#include <array>
#include <string>

namespace yas {
namespace {

// By Julian month, January first.
constexpr std::array<std::string_view, 12> kMonthNames{
    "KanunuSani", "Şubat",  "Mart",  "Nisan",        "Mayıs",       "Haziran",
    "Temmuz",     "Ağustos", "Eylül", "TeşriniEvvel", "TeşriniSani", "KanunuEvvel"};

}  // namespace

std::string_view RumiMonthName(unsigned julianMonth) noexcept {
  // Zero is ruled out before the subtraction, which would wrap in unsigned arithmetic.
  return julianMonth >= 1 && julianMonth <= kMonthNames.size() ? kMonthNames[julianMonth - 1]
                                                               : std::string_view{};
}

// 15 March 2019 is Julian 2 March 2019, and 2019 - 584 gives "2 Mart 1435". The name is looked up
// by the Julian month number, although the Rumi year begins in March.
void ShowRumiDate(CaptionLabel& label, MessageSink& messages, DateValue date) {
  const RumiDate rumi = ToRumi(date);
  AnnounceDate(label, messages, messages::kRumiCaption, rumi.day, RumiMonthName(rumi.month),
               rumi.year);
}

}  // namespace yas
