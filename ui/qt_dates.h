// The edge where Qt's clock, locale and dates meet the program's own date types.
#pragma once

#include <QDate>
#include <QLocale>

#include "dates/date_services.h"
#include "dates/date_settings.h"
#include "dates/date_value.h"

namespace yas {

// The system's local date.
class QtClock final : public Clock {
 public:
  std::chrono::sys_days Today() const override;
};

// The short and long date formats, month and day names and digits of a locale.
DateSettings DateSettingsFrom(const QLocale& locale);

// The one conversion between QDate and DateValue; the time of day is dropped.
QDate ToQDate(DateValue value);
DateValue FromQDate(QDate date);

}  // namespace yas
