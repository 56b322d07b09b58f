// SPDX-License-Identifier: GPL-3.0-or-later
// The edge where Qt's clock, locale and dates meet the program's own date types.
#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <string>

#include "dates/date_services.h"
#include "dates/date_value.h"

namespace yas {

// The system's local date.
class QtClock final : public Clock {
 public:
  std::chrono::sys_days Today() const override;
};

// The regional date settings as the window uses them: the locale writes the month and
// day names and the digits; the two formats (Qt's date pattern letters) are the
// locale's own unless a test sets others.
struct DateSettings {
  QLocale locale;
  std::string shortFormat;
  std::string longFormat;
};

DateSettings DateSettingsFrom(const QLocale& locale);

// A date in the short format, as the locale writes it.
QString ShortDateText(const DateSettings& settings, DateValue value);

// The one conversion between QDate and DateValue; the time of day is dropped.
QDate ToQDate(DateValue value);
DateValue FromQDate(QDate date);

}  // namespace yas
