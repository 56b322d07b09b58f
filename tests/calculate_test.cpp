// SPDX-License-Identifier: GPL-3.0-or-later
// The calculate command, driven through a substitute of the window's controls.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "age/calculate.h"
#include "tests/iso_date.h"

namespace yas {
namespace {

using namespace std::chrono;

// Records what the command does to the window.
class FakeWindow : public CalculateControls, public CaptionLabel {
 public:
  DateValue picker = 0;
  bool checkBox = false;
  bool hicri = false;
  bool rumi = false;
  std::string label1 = "old 1", label2 = "old 2", label4 = "old 4", label5 = "title";
  std::vector<std::string> messages;
  std::vector<std::string> log;  // boxes and caption writes, in order
  bool pickerFocused = false;

  DateValue DateTimePicker1Date() const override { return picker; }
  void FocusDateTimePicker1() override { pickerFocused = true; }
  bool CheckBox1Checked() const override { return checkBox; }
  void SetCheckBox1Checked(bool checked) override { checkBox = checked; }
  bool HicriBtnChecked() const override { return hicri; }
  bool RumiBtnChecked() const override { return rumi; }
  void SetLabel1Caption(const std::string& text) override { Write(label1, "Label1", text); }
  void SetLabel2Caption(const std::string& text) override { Write(label2, "Label2", text); }
  void SetLabel4Caption(const std::string& text) override { Write(label4, "Label4", text); }
  CaptionLabel& Label5() override { return *this; }
  void SetCaption(const std::string& text) override { Write(label5, "Label5", text); }
  void ShowMessage(const std::string& text) override {
    messages.push_back(text);
    log.push_back("box: " + text);
  }

 private:
  void Write(std::string& label, const char* name, const std::string& text) {
    label = text;
    log.push_back(std::string(name) + ": " + text);
  }
};

std::optional<DateOrder> ShortFormat(const char* format) { return ShortDateOrder(format); }

struct CommandRow {
  const char* name;
  year_month_day birth;
  year_month_day today;
  bool option;
  const char* shortFormat;
  // What the window shows afterwards.
  std::vector<std::string> messages;
  std::string label1, label4, label2;
  bool optionAfter;
  bool pickerFocused;
  friend void PrintTo(const CommandRow& row, std::ostream* os) { *os << row.name; }
};

const std::string kAdvice74 = "74  Aylıksınız..\rOkul veya öğrenme çağındasınız!";
const std::string kAdvice48 =
    "48  Aylıksınız..ve du duruma göre : \rAna sınıflarına, \r"
    "Anaokulu ve uygulama sınıflarına KAYIT yaptırabilirsiniz";
const std::string kAdvice67 =
    "67  Aylıksınız..ve du duruma göre : \r"
    "İlkokulların birinci sınıfına kayıt edilebilir.Ayrıca,\r"
    "velinin vereceği dilekçe ile okul öncesi eğitime yönlendirebilir\r"
    "veya kayıtlarını bir yıl erteleyebilirler.";
const std::string kRefused =
    "Eylül ve Sonrası için **30 Eylül tarihi için\r\nhesapla** seçeneğini KULLANAMAZSINIZ.";
const std::string kBadDate = "Lütfen TARİHİ doğru girin...";
const std::string kFuture = "Gelecek zamana ait yaş hesaplaması yapamazsınız!..";

// Rows: the worked examples of the command, counted to today or (option ticked before
// September, day.month.year settings) to 30 September; refusals; unusable settings.
const CommandRow kCommands[] = {
    {"BornToday", 2024y / June / 10, 2024y / June / 10, false, "d.MM.yyyy",
     {}, "0 Yıl 0 Ay 0  Gün Yaşadınız", "0 YAŞINDASINIZ..", "", false, false},
    {"SixYearsTwoMonthsDays", 2018y / March / 15, 2024y / June / 10, false, "d.MM.yyyy",
     {}, "6 Yıl 2 Ay 26  Gün Yaşadınız", "7 YAŞINDASINIZ..", kAdvice74, false, false},
    {"ToSeptember30", 2019y / February / 28, 2024y / August / 15, true, "dd.MM.yyyy",
     {}, "5 Yıl 7 Ay 0  Gün Yaşadınız", "5 YAŞINDASINIZ..", kAdvice67, true, false},
    {"WholeYearsToSeptember30", 2020y / September / 30, 2024y / March / 5, true, "d.MM.yyyy",
     {}, "4 Yıl 0 Ay 0  Gün Yaşadınız", "4 YAŞINDASINIZ..", kAdvice48, true, false},
    {"RefusedOnSeptember1", 2018y / March / 15, 2024y / September / 1, true, "d.MM.yyyy",
     {kRefused}, "6 Yıl 5 Ay 17  Gün Yaşadınız", "7 YAŞINDASINIZ..",
     "77  Aylıksınız..\rOkul veya öğrenme çağındasınız!", false, false},
    {"RefusedOnSeptember30", 2020y / September / 30, 2024y / September / 30, true, "d.MM.yyyy",
     {kRefused}, "4 Yıl 0 Ay 0  Gün Yaşadınız", "4 YAŞINDASINIZ..", kAdvice48, false, false},
    {"FutureBeforeTheCutOff", 2024y / September / 15, 2024y / August / 20, true, "d.MM.yyyy",
     {kFuture}, "old 1", "old 4", "", true, true},
    {"BornTomorrow", 2024y / June / 11, 2024y / June / 10, false, "d.MM.yyyy",
     {kFuture}, "old 1", "old 4", "", false, true},
    // The cut-off does not form: the command stops after saying so, leaving the age
    // labels as they were, rather than counting the age to 30 December 1899.
    {"MonthFirstSettings", 2018y / March / 15, 2024y / March / 5, true, "M/d/yy",
     {kBadDate}, "old 1", "old 4", "", true, false},
    {"SlashSettings", 2018y / March / 15, 2024y / March / 5, true, "dd/MM/yyyy",
     {kBadDate}, "old 1", "old 4", "", true, false},
    {"IsoSettings", 2018y / March / 15, 2024y / March / 5, true, "yyyy-MM-dd",
     {kBadDate}, "old 1", "old 4", "", true, false},
    {"BadSettingsWithFutureBirth", 2025y / March / 15, 2024y / March / 5, true, "M/d/yy",
     {kBadDate}, "old 1", "old 4", "", true, false},
};

class Command : public testing::TestWithParam<CommandRow> {};

TEST_P(Command, WritesTheWindow) {
  const CommandRow& row = GetParam();
  FixedClock clock{row.today};
  const DateServices dates{clock, ShortFormat(row.shortFormat)};
  FakeWindow window;
  window.picker = FromYmd(row.birth);
  window.checkBox = row.option;

  Button1Click(window, dates);

  EXPECT_EQ(window.messages, row.messages);
  EXPECT_EQ(window.label1, row.label1);
  EXPECT_EQ(window.label4, row.label4);
  EXPECT_EQ(window.label2, row.label2);
  EXPECT_EQ(window.checkBox, row.optionAfter);
  EXPECT_EQ(window.pickerFocused, row.pickerFocused);
  EXPECT_EQ(window.label5, "title");
}

INSTANTIATE_TEST_SUITE_P(Button1Click, Command, testing::ValuesIn(kCommands),
                         [](const auto& row) { return std::string(row.param.name); });

// From 1 September to 31 December the option is refused every day and the age is
// counted to today, as if the box had not been ticked.
TEST(Button1Click, OptionRefusedEveryDayFromSeptember) {
  const auto settings = ShortFormat("d.MM.yyyy");
  for (sys_days day = 2024y / September / 1; day <= sys_days{2024y / December / 31}; day += days{1}) {
    FixedClock clock{year_month_day{day}};
    const DateServices dates{clock, settings};
    FakeWindow ticked, plain;
    ticked.picker = plain.picker = FromYmd(2019y / February / 28);
    ticked.checkBox = true;

    Button1Click(ticked, dates);
    Button1Click(plain, dates);

    EXPECT_EQ(ticked.messages, std::vector<std::string>{kRefused}) << Iso(day);
    EXPECT_FALSE(ticked.checkBox);
    EXPECT_EQ(ticked.label1, plain.label1) << Iso(day);
    EXPECT_EQ(ticked.label4, plain.label4);
    EXPECT_EQ(ticked.label2, plain.label2);
  }
}

// In August (and before) the test for a future birth is against today, not against the
// cut-off: every birth date from tomorrow to 30 September is refused.
TEST(Button1Click, AugustRefusesBirthsUpToTheCutOff) {
  const auto settings = ShortFormat("dd.MM.yyyy");
  for (sys_days today = 2024y / August / 1; today <= sys_days{2024y / August / 31}; today += days{1}) {
    FixedClock clock{year_month_day{today}};
    const DateServices dates{clock, settings};
    for (sys_days birth = today + days{1}; birth <= sys_days{2024y / September / 30};
         birth += days{1}) {
      FakeWindow window;
      window.picker = FromSysDays(birth);
      window.checkBox = true;
      Button1Click(window, dates);
      ASSERT_EQ(window.messages, std::vector<std::string>{kFuture})
          << "today " << Iso(today) << ", birth " << Iso(birth);
      EXPECT_EQ(window.label1, "old 1");
    }
    // Born today is no future birth: the age is counted to the cut-off.
    FakeWindow window;
    window.picker = FromSysDays(today);
    window.checkBox = true;
    Button1Click(window, dates);
    EXPECT_TRUE(window.messages.empty()) << Iso(today);
    EXPECT_NE(window.label1, "old 1") << Iso(today);
  }
}

// Advice from an earlier press is cleared even when the command ends early.
TEST(Button1Click, ClearsOldAdviceBeforeRefusing) {
  FixedClock clock{2024y / June / 10};
  const DateServices dates{clock, ShortFormat("d.MM.yyyy")};
  FakeWindow window;
  window.picker = FromYmd(2018y / March / 15);
  Button1Click(window, dates);
  ASSERT_EQ(window.label2, kAdvice74);

  window.picker = FromYmd(2024y / June / 11);
  Button1Click(window, dates);
  EXPECT_EQ(window.label2, "");
  EXPECT_EQ(window.label1, "6 Yıl 2 Ay 26  Gün Yaşadınız");
  EXPECT_EQ(window.messages, std::vector<std::string>{kFuture});
}

// A clock that reads a given number of times and then fails.
class FailingClock final : public Clock {
 public:
  FailingClock(year_month_day today, int goodReads) : today_{today}, goodReads_{goodReads} {}
  sys_days Today() const override {
    if (goodReads_-- <= 0) throw std::runtime_error("clock unavailable");
    return today_;
  }

 private:
  sys_days today_;
  mutable int goodReads_;
};

// A window whose picker cannot be read.
class FailingPickerWindow final : public FakeWindow {
 public:
  DateValue DateTimePicker1Date() const override { throw std::runtime_error("picker unavailable"); }
};

// A failure while the command reads the clock (at its first read, or at the second, for
// the current year of the 30-September date) or the picker is told like a date that does
// not form, and ends the command: the age labels keep their texts, the advice is cleared,
// nothing else is shown. Once the clock reads again, the command works.
TEST(Button1Click, FailedReadsShowTheBadDateMessageAndEnd) {
  const auto settings = ShortFormat("d.MM.yyyy");
  struct Row { const char* name; int goodClockReads; bool pickerFails; bool option; };
  const Row rows[] = {
      {"clock fails at once", 0, false, false},
      {"clock fails at once, option ticked", 0, false, true},
      {"clock fails for the current year", 1, false, true},
      {"picker fails", 5, true, false},
      {"picker fails, option ticked", 5, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const FailingClock clock{2024y / March / 5, row.goodClockReads};
    const DateServices dates{clock, settings};
    FakeWindow plain;
    FailingPickerWindow failingPicker;
    FakeWindow& window = row.pickerFails ? failingPicker : plain;
    window.picker = FromYmd(2018y / March / 15);
    window.checkBox = row.option;
    window.hicri = true;

    Button1Click(window, dates);

    EXPECT_EQ(window.messages, std::vector<std::string>{kBadDate});
    EXPECT_EQ(window.label1, "old 1");
    EXPECT_EQ(window.label4, "old 4");
    EXPECT_EQ(window.label2, "");
    EXPECT_EQ(window.label5, "title");
    EXPECT_EQ(window.checkBox, row.option);
    EXPECT_FALSE(window.pickerFocused);
  }

  FixedClock working{2024y / March / 5};
  FakeWindow window;
  window.picker = FromYmd(2018y / March / 15);
  Button1Click(window, DateServices{working, settings});
  EXPECT_TRUE(window.messages.empty());
  EXPECT_EQ(window.label1, "5 Yıl 11 Ay 21  Gün Yaşadınız");
}

struct CalendarRow {
  const char* name;
  year_month_day birth;
  bool hicri, rumi;
  std::vector<std::string> calendarLog;  // what the calendar step adds
  friend void PrintTo(const CalendarRow& row, std::ostream* os) { *os << row.name; }
};

// Rows: worked examples of the two displays (a holiday birth, the first day of a Rumi
// year); both buttons at once, which the window does not allow but the command takes
// in order; and a future birth, refused before the calendar step.
const CalendarRow kCalendarRows[] = {
    {"HicriOnAHoliday", 2023y / June / 29, true, false,
     {"box: Kurban Bayramı Tatili !!!", "box: 10 Zi\"l-Hicce 1444",
      "Label5: Hicri Doğum Tarihiniz  : 10 Zi\"l-Hicce 1444"}},
    {"Rumi", 1990y / March / 14, false, true,
     {"box: 1 Mart 1406", "Label5: Rumi Doğum Tarihiniz  : 1 Mart 1406"}},
    {"HicriThenRumi", 2000y / January / 1, true, true,
     {"box: 24 Ramazan 1420", "Label5: Hicri Doğum Tarihiniz  : 24 Ramazan 1420",
      "box: 19 KanunuEvvel 1415", "Label5: Rumi Doğum Tarihiniz  : 19 KanunuEvvel 1415"}},
    {"FutureBirth", 2024y / June / 11, true, true, {}},
};

class CalendarStep : public testing::TestWithParam<CalendarRow> {};

// The calendar's boxes and caption come after the advice label is cleared and before
// any age label is written, and the age labels read as they do without a calendar.
TEST_P(CalendarStep, RunsBeforeTheAgeAndLeavesItAlone) {
  const CalendarRow& row = GetParam();
  FixedClock clock{2024y / June / 10};
  const DateServices dates{clock, ShortFormat("d.MM.yyyy")};
  FakeWindow plain, chosen;
  plain.picker = chosen.picker = FromYmd(row.birth);
  chosen.hicri = row.hicri;
  chosen.rumi = row.rumi;

  Button1Click(plain, dates);
  Button1Click(chosen, dates);

  ASSERT_FALSE(plain.log.empty());
  ASSERT_EQ(plain.log.front(), "Label2: ");
  std::vector<std::string> expected{plain.log.front()};
  expected.insert(expected.end(), row.calendarLog.begin(), row.calendarLog.end());
  expected.insert(expected.end(), plain.log.begin() + 1, plain.log.end());
  EXPECT_EQ(chosen.log, expected);
  EXPECT_EQ(plain.label5, "title");
}

INSTANTIATE_TEST_SUITE_P(Button1Click, CalendarStep, testing::ValuesIn(kCalendarRows),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace yas
