// The date services the program's logic uses: today, the current year, and the
// short-date text and parse under the regional settings.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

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
  DateServices(const Clock& clock, DateSettings settings)
      : clock_{&clock}, settings_{std::move(settings)} {}

  DateValue Today() const { return FromSysDays(clock_->Today()); }
  std::uint16_t CurrentYear() const { return DecodeGregorian(Today()).year; }

  std::string ShortDateText(DateValue value) const {
    return FormatDate(value, settings_.shortFormat, settings_);
  }
  DateParseResult ShortDateParse(std::string_view text) const {
    return yas::ShortDateParse(text, settings_, CurrentYear());
  }

  const DateSettings& Settings() const { return settings_; }
  void SetSettings(DateSettings settings) { settings_ = std::move(settings); }

 private:
  const Clock* clock_;
  DateSettings settings_;
};

}  // namespace yas
