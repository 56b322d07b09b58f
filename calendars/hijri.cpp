// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendars/hijri.h"

#include <array>
#include <string>

namespace yas {
namespace {

// Where Turkish writes an apostrophe these names have the ASCII double quote, and the
// names of months 3 to 6 a space after the hyphen: the texts as the program shows them.
constexpr std::array<std::string_view, 12> kMonthNames{
    "Muharrem",          "Safer",            "Rebiü\"l- Evvel", "Rebiü\"l- Ahir",
    "Cemaziye\"l- Evvel", "Cemaziye\"l- Ahir", "Recep",           "Saban",
    "Ramazan",           "Sevval",           "Zi\"l-ka\"de",    "Zi\"l-Hicce"};

}  // namespace

std::string_view HijriMonthName(unsigned month) noexcept {
  return month >= 1 && month <= kMonthNames.size() ? kMonthNames[month - 1] : std::string_view{};
}

std::optional<std::string_view> HijriHolidayNotice(HijriDate date) noexcept {
  // By the month's name, as the program has always decided; the names are distinct,
  // so this is month 10 and month 12.
  const std::string_view name = HijriMonthName(date.month);
  if (name == "Sevval" && date.day >= 1 && date.day <= 3) return messages::kRamazanBayrami;
  if (name == "Zi\"l-Hicce" && date.day >= 10 && date.day <= 14) return messages::kKurbanBayrami;
  return std::nullopt;
}

void ShowHicriDate(CaptionLabel& label, MessageSink& messages, DateValue date) {
  const HijriDate hijri = ToHijri(date);
  if (const auto notice = HijriHolidayNotice(hijri)) messages.ShowMessage(std::string(*notice));
  AnnounceDate(label, messages, messages::kHicriCaption, hijri.day, HijriMonthName(hijri.month),
               hijri.year);
}

}  // namespace yas
