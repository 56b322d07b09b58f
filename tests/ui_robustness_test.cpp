// SPDX-License-Identifier: GPL-3.0-or-later
// The window under a recurring failure and at the ends of its date range: a handler
// that fails at every tick opens one error box at a time; the clock on a leap day, the
// last day and the first day gives the program's results and messages.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <climits>
#include <stdexcept>

#include "tests/window_test_support.h"
#include "ui/Unit1.h"
#include "ui/application.h"
#include "ui/controls.h"

namespace yas {
namespace {

using namespace std::chrono;
using namespace Qt::StringLiterals;

std::string Std(const QString& text) { return text.toStdString(); }

// A clock that fails a given number of times before it reads again: a failure in the
// middle of the handlers that ask for today's date.
class FailingClock final : public Clock {
 public:
  explicit FailingClock(year_month_day today) : today_{today} {}
  sys_days Today() const override {
    if (failures_ > 0) {
      --failures_;
      throw std::runtime_error("Saat okunamadı");
    }
    return today_;
  }
  void Fail(int times) { failures_ = times; }

 private:
  sys_days today_;
  mutable int failures_ = 0;
};

class FailingWindowTest : public WindowTest {
 protected:
  FailingClock failingClock{2024y / June / 10};

  void OpenWithFailingClock() {
    window = std::make_unique<TF1>(failingClock, Turkish());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->Timer1->stop();
    window->HicriTime->stop();
  }

  // An ordinary calculation: 15 March 2018 to 10 June 2024, no box.
  void ExpectACalculationWorks() {
    window->DateTimePicker1->setDate({2018, 3, 15});
    const auto boxes = AnswerBoxes([&] { QTest::mouseClick(window->Button1, Qt::LeftButton); });
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Std(window->Label1->text()), "6 Yıl 2 Ay 26  Gün Yaşadınız");
  }
};

// A failure that recurs at every tick opens one box, not one more every 100 ms: the box
// is open within the failing tick, and Qt fires no timer again while its last tick is
// still running. (A box shown later, outside the tick, would pile up ten a second.)
TEST_F(FailingWindowTest, RecurringFailureShowsOneBoxAtATime) {
  OpenWithFailingClock();
  const ExpectedBoxes answeredHere;
  failingClock.Fail(INT_MAX);
  int mostBoxes = 0;
  bool over = false;
  QTimer counter;
  QObject::connect(&counter, &QTimer::timeout, [&] {
    int open = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (qobject_cast<QMessageBox*>(widget) && widget->isVisible()) ++open;
    }
    mostBoxes = std::max(mostBoxes, open);
  });
  counter.start(20);
  // After a second (ten ticks) the clock reads again and the boxes are answered.
  QTimer::singleShot(1000, [&] {
    failingClock.Fail(0);
    window->Timer1->stop();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
        box->button(QMessageBox::Ok)->click();
      }
    }
    over = true;
  });
  window->Timer1->start();
  EXPECT_TRUE(QTest::qWaitFor([&] { return over && !QApplication::activeModalWidget(); }));
  EXPECT_EQ(mostBoxes, 1);
  window->Timer1Timer();
  EXPECT_EQ(Std(window->StatusBar1->PanelText(1)), " 10.06.2024 tarihi için değerlendirilir");
  ExpectACalculationWorks();
}

// The clock on 29 February 2024, 31 December 9999 (the picker's last day) and 1 January
// 1601 (its first), born that day: "Hesapla" plain, with the 30-September option and
// with each calendar; then both timers. The ages follow the breakdown's rules worked
// by hand; the Hijri dates come from the tabular Islamic calendar of Reingold and
// Dershowitz's "Calendrical Calculations" (civil epoch), the Rumi ones from the Julian
// date by Julian Day Number (9999-12-31 Gregorian is 9999-10-19 Julian, 1601-01-01 is
// 1600-12-22).
struct PinnedRow {
  const char* name;
  year_month_day today;
  bool option;
  enum Calendar { None, Hicri, Rumi } calendar;
  std::vector<std::string> boxes;
  const char *label1, *label4;
  const char* label5;  // null: the start caption stays
  bool optionAfter;
  const char *panel1Before, *panel1After;  // the date in status panel 1 at a tick
  friend void PrintTo(const PinnedRow& row, std::ostream* os) { *os << row.name; }
};

const char* const kZero = "0 Yıl 0 Ay 0  Gün Yaşadınız";
const char* const kRefused =
    "Eylül ve Sonrası için **30 Eylül tarihi için\nhesapla** seçeneğini KULLANAMAZSINIZ.";

const PinnedRow kPinned[] = {
    {"LeapDay", 2024y / February / 29, false, PinnedRow::None, {}, kZero, "0 YAŞINDASINIZ..",
     nullptr, false, "29.02.2024", "29.02.2024"},
    // 214 days to 30 September: 7 months of 30.4375 days; back 7 calendar months from
    // 30 September is 30 February, which becomes the 29th: 0 days.
    {"LeapDayToSeptember30", 2024y / February / 29, true, PinnedRow::None, {},
     "0 Yıl 7 Ay 0  Gün Yaşadınız", "0 YAŞINDASINIZ..", nullptr, true, "30.09.2024", "30.09.2024"},
    {"LeapDayHicri", 2024y / February / 29, false, PinnedRow::Hicri, {"19 Saban 1445"}, kZero,
     "0 YAŞINDASINIZ..", "Hicri Doğum Tarihiniz  : 19 Saban 1445", false, "29.02.2024",
     "29.02.2024"},
    {"LeapDayRumi", 2024y / February / 29, false, PinnedRow::Rumi, {"16 Şubat 1439"}, kZero,
     "0 YAŞINDASINIZ..", "Rumi Doğum Tarihiniz  : 16 Şubat 1439", false, "29.02.2024",
     "29.02.2024"},
    {"LastDay", 9999y / December / 31, false, PinnedRow::None, {}, kZero, "0 YAŞINDASINIZ..",
     nullptr, false, "31.12.9999", "31.12.9999"},
    {"LastDayOptionRefused", 9999y / December / 31, true, PinnedRow::None, {kRefused}, kZero,
     "0 YAŞINDASINIZ..", nullptr, false, "30.09.9999", "31.12.9999"},
    {"LastDayHicri", 9999y / December / 31, false, PinnedRow::Hicri, {"2 Rebiü\"l- Ahir 9666"},
     kZero, "0 YAŞINDASINIZ..", "Hicri Doğum Tarihiniz  : 2 Rebiü\"l- Ahir 9666", false,
     "31.12.9999", "31.12.9999"},
    {"LastDayRumiOptionRefused", 9999y / December / 31, true, PinnedRow::Rumi,
     {kRefused, "19 TeşriniEvvel 9415"}, kZero, "0 YAŞINDASINIZ..",
     "Rumi Doğum Tarihiniz  : 19 TeşriniEvvel 9415", false, "30.09.9999", "31.12.9999"},
    {"FirstDay", 1601y / January / 1, false, PinnedRow::None, {}, kZero, "0 YAŞINDASINIZ..",
     nullptr, false, "1.01.1601", "1.01.1601"},
    // 272 days to 30 September 1601: 8 months; back 8 calendar months is 30 January,
    // 29 days from the birth date, so the age shown is the next year's.
    {"FirstDayToSeptember30", 1601y / January / 1, true, PinnedRow::None, {},
     "0 Yıl 8 Ay 29  Gün Yaşadınız", "1 YAŞINDASINIZ..", nullptr, true, "30.09.1601",
     "30.09.1601"},
    {"FirstDayHicri", 1601y / January / 1, false, PinnedRow::Hicri, {"25 Cemaziye\"l- Ahir 1009"},
     kZero, "0 YAŞINDASINIZ..", "Hicri Doğum Tarihiniz  : 25 Cemaziye\"l- Ahir 1009", false,
     "1.01.1601", "1.01.1601"},
    {"FirstDayRumi", 1601y / January / 1, false, PinnedRow::Rumi, {"22 KanunuEvvel 1016"}, kZero,
     "0 YAŞINDASINIZ..", "Rumi Doğum Tarihiniz  : 22 KanunuEvvel 1016", false, "1.01.1601",
     "1.01.1601"},
};

class PinnedClock : public WindowTest, public testing::WithParamInterface<PinnedRow> {};

TEST_P(PinnedClock, BornToday) {
  const PinnedRow& row = GetParam();
  clock.Set(row.today);
  OpenAndShow();
  TF1& w = *window;
  w.Timer1->stop();
  w.HicriTime->stop();
  const auto panel1 = [](const char* date) {
    return " " + std::string(date) + " tarihi için değerlendirilir";
  };
  const QString startCaption = w.Label5->Caption();
  ASSERT_EQ(FromQDate(w.DateTimePicker1->date()), FromSysDays(row.today));

  w.CheckBox1->setChecked(row.option);
  if (row.calendar != PinnedRow::None) {
    (row.calendar == PinnedRow::Hicri ? w.HicriBtn : w.RumiBtn)->setChecked(true);
  }
  w.Timer1Timer();
  EXPECT_EQ(Std(w.StatusBar1->PanelText(1)), panel1(row.panel1Before));

  const auto boxes = AnswerBoxes([&] { QTest::mouseClick(w.Button1, Qt::LeftButton); });
  std::vector<std::string> texts;
  for (const SeenBox& box : boxes) texts.push_back(Std(box.text));
  EXPECT_EQ(texts, row.boxes);
  EXPECT_EQ(Std(w.Label1->text()), row.label1);
  EXPECT_EQ(Std(w.Label4->text()), row.label4);
  EXPECT_TRUE(w.Label2->text().isEmpty()) << "no advice under 36 months";
  EXPECT_EQ(Std(w.Label5->Caption()), row.label5 ? row.label5 : Std(startCaption));
  EXPECT_EQ(w.CheckBox1->isChecked(), row.optionAfter);

  w.Timer1Timer();
  EXPECT_EQ(Std(w.StatusBar1->PanelText(0)), "......!!..orvak@example.org..!......");
  EXPECT_EQ(Std(w.StatusBar1->PanelText(1)), panel1(row.panel1After));
  const int left = w.Label5->x();
  w.HicriTimeTimer();
  EXPECT_EQ(w.Label5->x(), left - 2);
  EXPECT_EQ(Std(w.Label6->Caption()), "Left = " + std::to_string(left));
}

INSTANTIATE_TEST_SUITE_P(TF1, PinnedClock, testing::ValuesIn(kPinned),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace yas
