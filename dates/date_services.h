// SPDX-License-Identifier: GPL-3.0-or-later
// The date services the program's logic uses: today, the current year, and the
// short-date parse under the regional settings.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "dates/date_settings.h"
#include "dates/date_value.h"

namespace yas {

// The local date. The window supplies the system's; tests pin one.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::chrono::sys_days Today() const = 0;
};

class FixedClock final : public Clock {
 public:
  explicit FixedClock(std::chrono::year_month_day today) : today_{today} {}
  std::chrono::sys_days Today() const override { return today_; }
  void Set(std::chrono::year_month_day today) { today_ = today; }

 private:
  std::chrono::sys_days today_;
};

class DateServices {
 public:
  // `shortDateOrder` is what the parse needs of the regional short date format
  // (ShortDateOrder); none where that format cannot be read back.
  DateServices(const Clock& clock, std::optional<DateOrder> shortDateOrder)
      : clock_{&clock}, shortDateOrder_{std::move(shortDateOrder)} {}

  DateValue Today() const { return FromSysDays(clock_->Today()); }
  std::uint16_t CurrentYear() const { return DecodeGregorian(Today()).year; }

  DateParseResult ShortDateParse(std::string_view text) const {
    return yas::ShortDateParse(text, shortDateOrder_, CurrentYear());
  }

 private:
  const Clock* clock_;
  std::optional<DateOrder> shortDateOrder_;
};

}  // namespace yas
