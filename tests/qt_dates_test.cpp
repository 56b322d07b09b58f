// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's dates and locales at the program's edge: the settings read from a locale give the
// texts Qt itself gives and the parse reads them back, and QDate and DateValue convert
// both ways.
#include <gtest/gtest.h>

#include <QLocale>

#include "ui/application.h"
#include "dates/date_settings.h"
#include "ui/qt_dates.h"

namespace yas {
namespace {

using namespace std::chrono;

// Locales with other orders, separators, names, scripts and digits (Arabic-Indic in
// ar_SA, Persian in fa_IR); Qt's own short date text is the reference.
TEST(DateSettingsFrom, ShortTextIsTheLocales) {
  const QDate dates[] = {{2024, 3, 5}, {2024, 2, 29}, {1601, 1, 1}, {1999, 12, 31}, {9999, 12, 31}};
  for (const char* name : {"tr_TR", "de_DE", "en_US", "fr_FR", "ja_JP", "ar_SA", "fa_IR", "C"}) {
    const QLocale locale(QString::fromLatin1(name));
    const DateSettings settings = DateSettingsFrom(locale);
    EXPECT_EQ(QString::fromStdString(settings.longFormat), locale.dateFormat(QLocale::LongFormat))
        << name;
    for (const QDate date : dates) {
      EXPECT_EQ(ShortDateText(settings, FromQDate(date)), locale.toString(date, QLocale::ShortFormat))
          << name << " " << date.toString(Qt::ISODate).toStdString();
    }
  }
  // A format of the settings' own, in the locale's names.
  DateSettings turkish = DateSettingsFrom(QLocale(QLocale::Turkish, QLocale::Turkey));
  turkish.shortFormat = "d MMMM yyyy dddd";
  EXPECT_EQ(ShortDateText(turkish, FromQDate({2024, 3, 5})).toStdString(), "5 Mart 2024 Salı");
}

// The parse reads back the short date texts that locales with ASCII digits and numeric
// fields write; two-digit years within fifty years of the current one.
TEST(DateSettingsFrom, ParseReadsTheLocalesShortTextBack) {
  const QDate dates[] = {{2024, 3, 5}, {2024, 2, 29}, {1999, 12, 31}, {2073, 12, 31}};
  for (const char* name : {"tr_TR", "de_DE", "en_US", "fr_FR", "ja_JP"}) {
    const DateSettings settings = DateSettingsFrom(QLocale(QString::fromLatin1(name)));
    for (const QDate date : dates) {
      const QString text = ShortDateText(settings, FromQDate(date));
      EXPECT_EQ(ShortDateParse(text.toStdString(), ShortDateOrder(settings.shortFormat), 2024).date,
                FromQDate(date))
          << name << " " << text.toStdString();
    }
  }
}

// Every day of the picker's range converts to a DateValue and back, one day apart.
TEST(QtDates, RoundTripOverThePickerRange) {
  EXPECT_EQ(FromQDate({1899, 12, 30}), 0);
  EXPECT_EQ(FromQDate({2024, 3, 5}), 45356);
  EXPECT_EQ(ToQDate(45356.75), QDate(2024, 3, 5));
  EXPECT_EQ(ToQDate(-1.25), QDate(1899, 12, 29));

  const QDate last{9999, 12, 31};
  DateValue previous = FromQDate(QDate{1601, 1, 1}) - 1;
  for (QDate date{1601, 1, 1}; date <= last; date = date.addDays(1)) {
    const DateValue value = FromQDate(date);
    ASSERT_EQ(value, previous + 1) << date.toString(Qt::ISODate).toStdString();
    ASSERT_EQ(ToQDate(value), date);
    previous = value;
  }
}

TEST(QtClock, IsTheSystemsDate) {
  const QDate before = QDate::currentDate();
  const DateValue today = FromSysDays(QtClock{}.Today());
  const QDate after = QDate::currentDate();
  EXPECT_TRUE(today == FromQDate(before) || today == FromQDate(after));
}

// The message boxes' title: the file name without folder and extension, every character
// after the first in lower case.
TEST(ProgramTitle, FromTheExecutablesName) {
  struct Row { const char* path; const char* title; };
  const Row rows[] = {
      {"/usr/bin/YasHesap", "Yashesap"},
      {"/opt/yas/YASHESAP.EXE", "Yashesap"},
      {"yasHesap", "yashesap"},
      {"/home/u/Orvak.Yas.Hesap.bin", "Orvak.yas.hesap"},
      {"/tmp/ÇIKIŞ", "Çikiş"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ProgramTitleFor(QString::fromUtf8(row.path)).toStdString(), row.title) << row.path;
  }
  EXPECT_EQ(ProgramTitle().toStdString(), "ui_test");
}

}  // namespace
}  // namespace yas
