// SPDX-License-Identifier: GPL-3.0-or-later
// The window as screen readers and dictation tools reach it: the roles of the window,
// the status bar and the calendar group; results announced without moving the focus; a
// hidden label that stays silent; a picker whose text is always its date; and "Hesapla"
// not run again from inside its own message box.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "tests/window_test_support.h"
#include "ui/Unit1.h"
#include "ui/accessibility.h"
#include "ui/controls.h"

namespace yas {
namespace {

using namespace std::chrono;
using namespace Qt::StringLiterals;

std::string Std(const QString& text) { return text.toStdString(); }

QAccessibleInterface* Face(QObject* object) { return QAccessible::queryAccessibleInterface(object); }

// The roles a screen reader needs: the window a frame (so it can find the window's
// status bar), the status bar with its two panels as labels, the two calendars one
// group of two radio buttons, and a notification for announcements among the window's
// children, silent until the first result.
TEST_F(WindowTest, ScreenReaderRoles) {
  Open();
  TF1& w = *window;
  QAccessibleInterface* frame = Face(&w);
  EXPECT_EQ(frame->role(), QAccessible::Window);
  EXPECT_EQ(Std(frame->text(QAccessible::Name)), "  Orvak Yaş Hesaplamaları 1.0.0.1");

  QAccessibleInterface* bar = Face(w.StatusBar1);
  EXPECT_EQ(bar->role(), QAccessible::StatusBar);
  EXPECT_EQ(bar->parent()->object(), &w);
  ASSERT_EQ(bar->childCount(), 2);
  w.Timer1Timer();
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(bar->child(i)->role(), QAccessible::StaticText);
    EXPECT_EQ(bar->child(i)->text(QAccessible::Name), w.StatusBar1->PanelText(i));
  }

  QAccessibleInterface* group = Face(w.CalendarChoice);
  EXPECT_EQ(group->role(), QAccessible::Grouping);
  EXPECT_EQ(Std(group->text(QAccessible::Name)), "Takvim");
  ASSERT_EQ(group->childCount(), 2);
  EXPECT_EQ(group->child(0)->object(), w.HicriBtn);
  EXPECT_EQ(group->child(1)->object(), w.RumiBtn);
  EXPECT_EQ(Face(w.HicriBtn)->parent()->object(), w.CalendarChoice);

  // The announcer is the frame's last child, found both ways round.
  const int last = frame->childCount() - 1;
  QAccessibleInterface* announcer = frame->child(last);
  ASSERT_NE(announcer, nullptr);
  EXPECT_EQ(announcer->role(), QAccessible::Notification);
  EXPECT_EQ(frame->indexOfChild(announcer), last);
  EXPECT_EQ(announcer->parent()->object(), &w);
  EXPECT_TRUE(announcer->state().invisible) << "nothing announced yet";
  EXPECT_TRUE(announcer->text(QAccessible::Name).isEmpty());
  for (int i = 0; i < last; ++i) EXPECT_EQ(frame->indexOfChild(frame->child(i)), i);
}

// After "Hesapla" the notification holds the three results in the order the window
// shows them (age, time lived, advice; line breaks as spaces) and shows, and the focus
// stays where it was. A refused birth date writes no age and announces nothing new.
// (The offscreen platform has no accessibility bridge to carry the events; the Orca
// script beside the end-to-end suite hears them.)
TEST_F(WindowTest, ResultsAreAnnounced) {
  clock.Set(2024y / June / 10);
  OpenAndShow();
  TF1& w = *window;
  w.Timer1->stop();
  w.HicriTime->stop();
  QAccessibleInterface* frame = Face(&w);
  QAccessibleInterface* announcer = frame->child(frame->childCount() - 1);
  const auto announced = [&] {
    return announcer->state().invisible ? std::string("(hidden)")
                                        : Std(announcer->text(QAccessible::Name));
  };

  w.Button1->setFocus();
  w.DateTimePicker1->setDate({2018, 3, 15});
  EXPECT_TRUE(AnswerBoxes([&] { w.Button1->click(); }).empty());
  EXPECT_EQ(announced(),
            "7 YAŞINDASINIZ.. 6 Yıl 2 Ay 26  Gün Yaşadınız 74  Aylıksınız.. Okul veya öğrenme "
            "çağındasınız!");
  EXPECT_EQ(QApplication::focusWidget(), w.Button1);

  // No advice under 36 months: two results.
  w.DateTimePicker1->setDate({2024, 5, 1});
  AnswerBoxes([&] { w.Button1->click(); });
  EXPECT_EQ(announced(), "1 YAŞINDASINIZ.. 0 Yıl 1 Ay 9  Gün Yaşadınız");

  w.DateTimePicker1->setDate({2024, 6, 11});
  const auto boxes = AnswerBoxes([&] { w.Button1->click(); });
  EXPECT_EQ(boxes.size(), 1u) << "the future birth date's message";
  EXPECT_EQ(announced(), "1 YAŞINDASINIZ.. 0 Yıl 1 Ay 9  Gün Yaşadınız");
}

// The hidden readout beside the marquee changes ten times a second without touching
// the text a screen reader reads (whose every change Qt reports to it); shown, it reads
// the latest position and follows the marquee.
TEST_F(WindowTest, HiddenReadoutIsSilent) {
  OpenAndShow();
  TF1& w = *window;
  w.HicriTime->stop();
  QAccessibleInterface* readout = Face(w.Label6);
  const QString atStart = readout->text(QAccessible::Name);
  for (int tick = 0; tick < 20; ++tick) {
    w.HicriTimeTimer();
    ASSERT_EQ(w.Label6->text(), atStart) << "tick " << tick;
  }
  EXPECT_EQ(Std(w.Label6->Caption()), "Left = 242");

  QTest::mouseClick(&w, Qt::LeftButton, {}, {560, 230});
  ASSERT_TRUE(w.Label6->isVisible());
  EXPECT_EQ(Std(readout->text(QAccessible::Name)), "Left = 242");
  w.HicriTimeTimer();
  EXPECT_EQ(Std(readout->text(QAccessible::Name)), "Left = 240");
}

// Texts entered through the picker's accessible editable text, as a screen reader or a
// dictation tool enters them. Rows: the long format's own texts (taken), and texts that
// are not a whole date of it (refused; the picker keeps 5 March 2024 and shows it).
TEST_F(WindowTest, PickerTakesOnlyWholeDates) {
  Open();
  DatePicker* picker = window->DateTimePicker1;
  QAccessibleInterface* face = Face(picker);
  ASSERT_EQ(face->role(), QAccessible::SpinBox);
  EXPECT_TRUE(face->state().editable);
  EXPECT_EQ(face->childCount(), 0) << "the editor is part of the picker";
  QAccessibleEditableTextInterface* editable = face->editableTextInterface();
  QAccessibleTextInterface* text = face->textInterface();
  ASSERT_NE(editable, nullptr);
  ASSERT_NE(text, nullptr);

  struct Row {
    const char* name;
    QString entered;
    QDate date;  // invalid: refused
  };
  const QString longText(5000, u'X');
  const Row rows[] = {
      {"a date", u"15 Mart 2018 Perşembe"_s, {2018, 3, 15}},
      {"spaces around it", u"  29 Şubat 2024 Perşembe "_s, {2024, 2, 29}},
      {"the first day", u"1 Ocak 1601 Pazartesi"_s, {1601, 1, 1}},
      {"the last day", u"31 Aralık 9999 Cuma"_s, {9999, 12, 31}},
      {"letters", u"abc"_s, {}},
      {"nothing", u""_s, {}},
      {"a weekday that contradicts the day", u"15 Mart 2018 Salı"_s, {}},
      {"a day the month lacks", u"31 Şubat 2024 Cumartesi"_s, {}},
      {"29 February of a common year", u"29 Şubat 2023 Çarşamba"_s, {}},
      {"the short format", u"15.03.2018"_s, {}},
      {"no weekday", u"15 Mart 2018"_s, {}},
      {"another case", u"15 MART 2018 PERŞEMBE"_s, {}},
      {"before the range", u"31 Aralık 1600 Pazar"_s, {}},
      {"5000 letters", longText, {}},
      {"as long as the longest date, in digits", QString(25, u'9'), {}},
      {"letters where the numbers go", u"XX Mart XXXX Perşembe XXXX"_s, {}},
      {"a date and more", u"15 Mart 2018 Perşembe 1"_s, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    picker->setDate({2024, 3, 5});
    editable->replaceText(0, text->characterCount(), row.entered);
    const QDate expected = row.date.isValid() ? row.date : QDate(2024, 3, 5);
    EXPECT_EQ(picker->date(), expected);
    EXPECT_EQ(picker->text(), QLocale(QLocale::Turkish).toString(expected, picker->displayFormat()));
    EXPECT_EQ(text->text(0, text->characterCount()), picker->text());
  }

  // Piecemeal edits must leave a whole date too: one character in, one out.
  picker->setDate({2024, 3, 5});
  editable->insertText(0, u"1"_s);
  EXPECT_EQ(Std(picker->text()), "5 Mart 2024 Salı");
  editable->deleteText(0, 1);
  EXPECT_EQ(Std(picker->text()), "5 Mart 2024 Salı");
  editable->replaceText(0, 1, u"6"_s);  // "6 Mart 2024 Salı": 6 March is a Wednesday
  EXPECT_EQ(picker->date(), QDate(2024, 3, 5));
}

// "Hesapla" pressed with a half-typed text in the picker (the press of a screen reader
// leaves the focus where it is) counts from the date the picker then shows.
TEST_F(WindowTest, HesaplaCountsFromTheShownDate) {
  clock.Set(2024y / June / 10);
  OpenAndShow();
  TF1& w = *window;
  w.DateTimePicker1->setDate({2018, 3, 15});
  w.DateTimePicker1->setFocus();
  w.DateTimePicker1->setSelectedSection(QDateTimeEdit::DaySection);
  QTest::keyClick(w.DateTimePicker1, Qt::Key_Backspace);
  ASSERT_NE(Std(w.DateTimePicker1->text()), "15 Mart 2018 Perşembe") << "a half-typed text";

  QAccessibleActionInterface* actions = Face(w.Button1)->actionInterface();
  ASSERT_NE(actions, nullptr);
  AnswerBoxes([&] { actions->doAction(QAccessibleActionInterface::pressAction()); });
  ASSERT_TRUE(QTest::qWaitFor([&] { return !w.Label1->Caption().isEmpty(); }));
  EXPECT_EQ(Std(w.DateTimePicker1->text()),
            QLocale(QLocale::Turkish).toString(w.DateTimePicker1->date(), w.DateTimePicker1->displayFormat()).toStdString());
  EXPECT_EQ(w.DateTimePicker1->date(), QDate(2018, 3, 15));
  EXPECT_EQ(Std(w.Label1->Caption()), "6 Yıl 2 Ay 26  Gün Yaşadınız");
}

// While one of its message boxes is open, "Hesapla" pressed again (by the screen
// reader's press action, which reaches the button past the box, or by a click) does not
// start a second command: one box, and the labels of the one command.
TEST_F(WindowTest, HesaplaDoesNotRunInsideItsBox) {
  clock.Set(2024y / June / 10);
  OpenAndShow();
  TF1& w = *window;
  w.HicriBtn->setChecked(true);
  w.DateTimePicker1->setDate({2018, 3, 15});
  QAccessibleActionInterface* actions = Face(w.Button1)->actionInterface();
  bool pressed = false;
  QElapsedTimer sinceThePress;
  const auto boxes = AnswerBoxes([&] { w.Button1->click(); },
                                 [&] {
                                   if (!pressed) {
                                     pressed = true;
                                     // A different date meanwhile: a second command
                                     // would count from it.
                                     w.DateTimePicker1->setDate({2020, 1, 1});
                                     actions->doAction(QAccessibleActionInterface::pressAction());
                                     w.Button1->click();
                                     sinceThePress.start();
                                   }
                                   return sinceThePress.elapsed() > 400;  // past animateClick
                                 });
  ASSERT_TRUE(pressed);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(Std(boxes[0].text), "27 Cemaziye\"l- Ahir 1439");
  EXPECT_EQ(Std(w.Label1->Caption()), "6 Yıl 2 Ay 26  Gün Yaşadınız");

  // Once the box is answered, "Hesapla" runs again as usual.
  const auto again = AnswerBoxes([&] { w.Button1->click(); });
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(Std(w.Label1->Caption()), "4 Yıl 5 Ay 9  Gün Yaşadınız");
}

}  // namespace
}  // namespace yas
