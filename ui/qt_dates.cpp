// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/qt_dates.h"

namespace yas {

using namespace std::chrono;

namespace {

// `date` must be valid: a null QDate reports 0 for year, month and day, and no defined day count
// comes of that.
sys_days ToSysDays(QDate date) {
  return sys_days{year{date.year()} / month{static_cast<unsigned>(date.month())} /
                  day{static_cast<unsigned>(date.day())}};
}

}  // namespace

sys_days QtClock::Today() const { return ToSysDays(QDate::currentDate()); }

DateSettings DateSettingsFrom(const QLocale& locale) {
  // Both patterns are held as UTF-8, which ShortDateText() turns back with fromStdString().
  return {locale, locale.dateFormat(QLocale::ShortFormat).toStdString(),
          locale.dateFormat(QLocale::LongFormat).toStdString()};
}

QString ShortDateText(const DateSettings& settings, DateValue value) {
  return settings.locale.toString(ToQDate(value), QString::fromStdString(settings.shortFormat));
}

QDate ToQDate(DateValue value) {
  const year_month_day ymd{yas::ToSysDays(value)};
  // A chrono month or day converts only to unsigned, and only explicitly, hence the two casts.
  return QDate{static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
               static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

DateValue FromQDate(QDate date) { return FromSysDays(ToSysDays(date)); }

}  // namespace yas
