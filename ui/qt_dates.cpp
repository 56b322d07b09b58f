#include "ui/qt_dates.h"

namespace yas {

using namespace std::chrono;

namespace {

sys_days ToSysDays(QDate date) {
  return sys_days{year{date.year()} / month{static_cast<unsigned>(date.month())} /
                  day{static_cast<unsigned>(date.day())}};
}

}  // namespace

sys_days QtClock::Today() const { return ToSysDays(QDate::currentDate()); }

DateSettings DateSettingsFrom(const QLocale& locale) {
  DateSettings settings;
  settings.shortFormat = locale.dateFormat(QLocale::ShortFormat).toStdString();
  settings.longFormat = locale.dateFormat(QLocale::LongFormat).toStdString();
  for (int m = 1; m <= 12; ++m) {
    const auto i = static_cast<std::size_t>(m - 1);
    settings.shortMonthNames[i] = locale.monthName(m, QLocale::ShortFormat).toStdString();
    settings.longMonthNames[i] = locale.monthName(m, QLocale::LongFormat).toStdString();
  }
  for (int d = 1; d <= 7; ++d) {  // Qt counts Monday as 1, as DateSettings does
    const auto i = static_cast<std::size_t>(d - 1);
    settings.shortDayNames[i] = locale.dayName(d, QLocale::ShortFormat).toStdString();
    settings.longDayNames[i] = locale.dayName(d, QLocale::LongFormat).toStdString();
  }
  // The ten digits follow the zero in Unicode in every numbering system Qt knows.
  const char32_t zero = locale.zeroDigit().toUcs4().value(0, U'0');
  for (char32_t i = 0; i < 10; ++i) {
    const char32_t digit = zero + i;
    settings.digits[i] = QString::fromUcs4(&digit, 1).toStdString();
  }
  return settings;
}

QDate ToQDate(DateValue value) {
  const year_month_day ymd{yas::ToSysDays(value)};
  return QDate{static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
               static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

DateValue FromQDate(QDate date) { return FromSysDays(ToSysDays(date)); }

}  // namespace yas
