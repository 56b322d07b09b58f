// SPDX-License-Identifier: GPL-3.0-or-later
// The main window TF1, driven offscreen with a pinned clock and pinned date settings.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QFile>
#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <stdexcept>
#include <utility>

#include "tests/built_icon_check.h"
#include "tests/window_test_support.h"
#include "ui/Unit1.h"
#include "ui/application.h"
#include "ui/controls.h"
#include "ui/qt_dates.h"

namespace yas {
namespace {

using namespace std::chrono;
using namespace std::string_view_literals;
using namespace Qt::StringLiterals;

DateSettings WithShortFormat(DateSettings settings, const char* format) {
  settings.shortFormat = format;
  return settings;
}

std::string Std(const QString& text) { return text.toStdString(); }

// The text a control shows: a button's or label's caption, the picker's date, status panel 0.
QString TextOf(QWidget* control) {
  if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->text();
  if (auto* label = dynamic_cast<Label*>(control)) return label->Caption();
  if (auto* picker = qobject_cast<QDateEdit*>(control)) return picker->text();
  if (auto* bar = dynamic_cast<StatusBar*>(control)) return bar->PanelText(0);
  return {};
}

// At start: today in the picker, empty results, the three zeros in status panel 0.
TEST_F(WindowTest, StartState) {
  Open();
  EXPECT_EQ(window->DateTimePicker1->date(), QDate(2024, 3, 5));
  EXPECT_EQ(Std(window->DateTimePicker1->text()), "5 Mart 2024 Salı");
  EXPECT_EQ(window->DateTimePicker1->displayFormat(), u"d MMMM yyyy dddd"_s);
  EXPECT_EQ(window->DateTimePicker1->minimumDate(), QDate(1601, 1, 1));
  EXPECT_EQ(window->DateTimePicker1->maximumDate(), QDate(9999, 12, 31));
  EXPECT_FALSE(window->DateTimePicker1->calendarPopup());
  EXPECT_EQ(window->DateTimePicker1->buttonSymbols(), QAbstractSpinBox::UpDownArrows);
  for (Label* result : {window->Label1, window->Label2, window->Label4}) {
    EXPECT_TRUE(result->text().isEmpty()) << Std(result->objectName());
  }
  EXPECT_EQ(Std(window->StatusBar1->PanelText(0)), "0 Yıl. 0 Ay. 0 Gün");
  EXPECT_EQ(window->StatusBar1->PanelText(1), u""_s);
  EXPECT_FALSE(window->CheckBox1->isChecked());
  EXPECT_FALSE(window->HicriBtn->isChecked());
  EXPECT_FALSE(window->RumiBtn->isChecked());
  for (QTimer* timer : {window->Timer1, window->HicriTime}) {
    EXPECT_TRUE(timer->isActive()) << Std(timer->objectName());
    EXPECT_EQ(timer->interval(), 100);
  }

  EXPECT_EQ(Std(window->windowTitle()), "  Orvak Yaş Hesaplamaları 1.0.0.1");
  EXPECT_EQ(window->size(), QSize(642, 354));
  EXPECT_EQ(window->minimumSize(), window->maximumSize());
  EXPECT_TRUE(CentredIn(window->frameGeometry(), window->screen()->availableGeometry()))
      << "window at " << window->x() << ", " << window->y();
  const Qt::WindowFlags flags = window->windowFlags();
  EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
  EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
  for (const auto button : {Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint,
                            Qt::WindowMaximizeButtonHint, Qt::WindowCloseButtonHint}) {
    EXPECT_FALSE(flags.testFlag(button)) << button;
  }
  // The icon is the program's, for the window and the hidden button alike.
  EXPECT_EQ(window->windowIcon().availableSizes(),
            (QList<QSize>{{16, 16}, {32, 32}, {64, 64}, {128, 128}}));
  EXPECT_EQ(window->SpeedButton1->icon().availableSizes(), (QList<QSize>{{24, 24}, {48, 48}}));
}

TEST(WindowIcon, DrawnAtBuildTimeAsTheSvgDraws) {
  ExpectBuiltIconIsSvg(u"yashesap"_s, QStringLiteral(YAS_SOURCE_DIR "/ui/icons/yashesap.svg"),
                       {16, 24, 32, 48, 64, 128});
}

// Every control of the form: the window's field of that name, its parent, place, size,
// visibility, text and font. Rows are the form's table; a label's size is its text's.
TEST_F(WindowTest, FormLayout) {
  Open();
  enum Parent { Window, InPanel1, InPanel2, InCalendarChoice };
  enum : int { Plain = 0, Bold = 1, Italic = 2 };
  struct Row {
    QWidget* field;
    const char* name;
    Parent parent;
    QRect geometry;  // width and height 0: sized to its text
    bool visible;
    const char* text;
    const char* font;  // family; null: none of its own
    int pixels, style;
  };
  TF1& w = *window;
  const Row rows[] = {
      {w.Button1, "Button1", Window, {392, 57, 105, 44}, true, "Hesapla", "Times New Roman", 21, Bold | Italic},
      {w.DateTimePicker1, "DateTimePicker1", Window, {8, 56, 377, 45}, true, "5 Mart 2024 Salı", "Arial Narrow", 32, Bold},
      {w.Label4, "Label4", Window, {24, 120, 0, 0}, true, "", "Times New Roman", 37, Bold | Italic},
      {w.Label2, "Label2", Window, {16, 210, 0, 0}, true, "", "Times New Roman", 13, Bold | Italic},
      {w.Label1, "Label1", Window, {16, 172, 0, 0}, true, "", "Times New Roman", 29, Bold | Italic},
      {w.StatusBar1, "StatusBar1", Window, {0, 335, 642, 19}, true, "0 Yıl. 0 Ay. 0 Gün", nullptr, 0, 0},
      {w.Panel1, "Panel1", Window, {0, 0, 642, 41}, true, "", "MS Sans Serif", 11, Plain},
      {w.CheckBox1, "CheckBox1", InPanel1, {12, 11, 285, 17}, true, "30 Eylül tarihi için hesapla", "Times New Roman", 13, Bold | Italic},
      {w.Button2, "Button2", InPanel1, {555, 9, 75, 20}, true, "Çıkış", "MS Sans Serif", 11, Bold},
      {w.Bevel1, "Bevel1", Window, {8, 109, 489, 180}, true, "", "MS Sans Serif", 11, Plain},
      {w.Label3, "Label3", Window, {12, 40, 0, 0}, true, "Doğum Tarihiniz", "Times New Roman", 15, Bold | Italic},
      {w.Panel2, "Panel2", Window, {0, 296, 642, 39}, true, "", "Times New Roman", 19, Bold | Italic},
      {w.Label6, "Label6", Window, {440, 264, 0, 0}, false, "Label6", "MS Sans Serif", 11, Plain},
      {w.Label5, "Label5", InPanel2, {280, 8, 0, 0}, true, "Orvak Yaş Hesaplama Programı", "Times New Roman", 19, Bold | Italic},
      {w.HicriBtn, "HicriBtn", InCalendarChoice, {512, 112, 113, 17}, true, "Hicri Takvime Çevir", "MS Sans Serif", 11, Plain},
      {w.RumiBtn, "RumiBtn", InCalendarChoice, {512, 136, 113, 17}, true, "Rumi Takvime Çevir", "MS Sans Serif", 11, Plain},
      {w.SpeedButton1, "SpeedButton1", Window, {600, 264, 31, 30}, false, "", "MS Sans Serif", 11, Plain},
  };
  // A panel's controls count their places from inside its two-pixel sunken edge.
  EXPECT_EQ(w.StatusBar1->Panel(0)->geometry(), QRect(0, 2, 250, 17));
  EXPECT_EQ(w.StatusBar1->Panel(1)->geometry(), QRect(252, 2, 390, 17));
  EXPECT_EQ(w.Panel1->ClientArea()->geometry(), QRect(2, 2, 638, 37));
  EXPECT_EQ(w.Panel2->ClientArea()->geometry(), QRect(2, 2, 638, 35));
  // The radio buttons' box adds nothing to their places on the window.
  EXPECT_EQ(w.CalendarChoice->parentWidget(), &w);
  EXPECT_EQ(w.CalendarChoice->geometry(), QRect(512, 112, 113, 41));
  const QWidget* parents[] = {&w, w.Panel1->ClientArea(), w.Panel2->ClientArea(), w.CalendarChoice};

  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QWidget* control = row.field;
    EXPECT_EQ(control->objectName(), QString::fromLatin1(row.name));
    EXPECT_EQ(control->parentWidget(), parents[row.parent]);
    const QPoint place = row.parent == InCalendarChoice
                             ? control->mapTo(&w, QPoint(0, 0))
                             : control->pos();
    if (row.geometry.isEmpty()) {
      EXPECT_EQ(place, row.geometry.topLeft());
      EXPECT_EQ(control->size(), control->sizeHint());
    } else {
      EXPECT_EQ(QRect(place, control->size()), row.geometry);
    }
    EXPECT_EQ(control->isVisibleTo(&w), row.visible);
    EXPECT_EQ(Std(TextOf(control)), row.text);
    if (row.font != nullptr) {
      const QFont font = control->font();
      // The face drawn is the form's face, or the stand-in fontconfig gives for it where
      // it is not installed; MS Sans Serif has no stand-in of its widths, so Arial's.
      QFont form(QString::fromLatin1(row.font == "MS Sans Serif"sv ? "Arial" : row.font));
      form.setPixelSize(row.pixels);
      form.setBold((row.style & Bold) != 0);
      form.setItalic((row.style & Italic) != 0);
      EXPECT_EQ(Std(QFontInfo(font).family()), Std(QFontInfo(form).family()));
      EXPECT_EQ(QFontInfo(font).styleName(), QFontInfo(form).styleName());
      EXPECT_EQ(font.pixelSize(), row.pixels);
      EXPECT_EQ(font.bold(), (row.style & Bold) != 0);
      EXPECT_EQ(font.italic(), (row.style & Italic) != 0);
    }
  }
  EXPECT_NE(w.StatusBar1->font().family(), w.font().family()) << "the status bar keeps the system's font";
  EXPECT_EQ(Std(w.CheckBox1->toolTip()), "Bu seçenek Anaokulları ve  İlkokullar için kullanılmalıdır.");
}

// The form's colours, by the palette role each control paints them with.
TEST_F(WindowTest, FormColours) {
  Open();
  struct Row { QWidget* control; QPalette::ColorRole role; QRgb rgb; };
  TF1& w = *window;
  const Row rows[] = {
      {&w, QPalette::Window, qRgb(160, 160, 164)},
      {w.Button1, QPalette::ButtonText, qRgb(128, 0, 0)},
      {w.DateTimePicker1, QPalette::Base, qRgb(0, 255, 0)},
      {w.DateTimePicker1, QPalette::Text, qRgb(128, 128, 128)},
      {w.Label4, QPalette::WindowText, qRgb(0, 0, 128)},
      {w.Label2, QPalette::WindowText, qRgb(255, 255, 0)},
      {w.Label1, QPalette::WindowText, qRgb(0, 0, 128)},
      {w.StatusBar1, QPalette::Window, qRgb(192, 192, 192)},
      {w.CheckBox1, QPalette::WindowText, qRgb(0, 0, 0)},
      {w.Label3, QPalette::WindowText, qRgb(0, 255, 0)},
      {w.Label5, QPalette::WindowText, qRgb(255, 255, 0)},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(row.control->palette().color(row.role).rgb(), row.rgb)
        << Std(row.control->objectName()) << " role " << row.role;
  }
}

// Screen readers: buttons by their texts, the picker and the hidden button by short
// Turkish names, labels by their own (changing) texts.
TEST_F(WindowTest, AccessibleNames) {
  Open();
  auto nameOf = [](QWidget* control) {
    return Std(QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name));
  };
  TF1& w = *window;
  EXPECT_EQ(nameOf(w.Button1), "Hesapla");
  EXPECT_EQ(nameOf(w.Button2), "Çıkış");
  EXPECT_EQ(nameOf(w.CheckBox1), "30 Eylül tarihi için hesapla");
  EXPECT_EQ(nameOf(w.HicriBtn), "Hicri Takvime Çevir");
  EXPECT_EQ(nameOf(w.RumiBtn), "Rumi Takvime Çevir");
  EXPECT_EQ(nameOf(w.DateTimePicker1), "Doğum tarihi");
  EXPECT_EQ(nameOf(w.SpeedButton1), "Program simgesi");
  w.Label4->SetCaption(u"7 YAŞINDASINIZ.."_s);
  for (Label* label : {w.Label1, w.Label2, w.Label3, w.Label4, w.Label5, w.Label6}) {
    EXPECT_TRUE(label->accessibleName().isEmpty()) << Std(label->objectName());
    EXPECT_EQ(nameOf(label), Std(label->text()));
  }
  EXPECT_EQ(nameOf(w.Label4), "7 YAŞINDASINIZ..");
}

const char* const kAdvice74 = "74  Aylıksınız..\nOkul veya öğrenme çağındasınız!";
const char* const kAdvice67 =
    "67  Aylıksınız..ve du duruma göre : \n"
    "İlkokulların birinci sınıfına kayıt edilebilir.Ayrıca,\n"
    "velinin vereceği dilekçe ile okul öncesi eğitime yönlendirebilir\n"
    "veya kayıtlarını bir yıl erteleyebilirler.";
const char* const kAdvice48 =
    "48  Aylıksınız..ve du duruma göre : \nAna sınıflarına, \n"
    "Anaokulu ve uygulama sınıflarına KAYIT yaptırabilirsiniz";
const char* const kRefusedText =
    "Eylül ve Sonrası için **30 Eylül tarihi için\nhesapla** seçeneğini KULLANAMAZSINIZ.";
const char* const kFutureText = "Gelecek zamana ait yaş hesaplaması yapamazsınız!..";

// "Hesapla" clicked with the mouse, the boxes answered. Rows: worked examples of the
// calculation (to today, to 30 September before September, the option refused on the
// 30th of September itself) and a birth date after today.
struct ClickRow {
  const char* name;
  year_month_day today;
  QDate birth;
  bool option;
  std::vector<std::string> boxes;
  const char *label1, *label4, *label2;
  bool optionAfter;
  bool pickerFocused;
  friend void PrintTo(const ClickRow& row, std::ostream* os) { *os << row.name; }
};

const ClickRow kClicks[] = {
    {"ToToday", 2024y / June / 10, {2018, 3, 15}, false, {},
     "6 Yıl 2 Ay 26  Gün Yaşadınız", "7 YAŞINDASINIZ..", kAdvice74, false, false},
    {"ToSeptember30", 2024y / August / 15, {2019, 2, 28}, true, {},
     "5 Yıl 7 Ay 0  Gün Yaşadınız", "5 YAŞINDASINIZ..", kAdvice67, true, false},
    {"OptionRefusedOnSeptember30", 2024y / September / 30, {2020, 9, 30}, true, {kRefusedText},
     "4 Yıl 0 Ay 0  Gün Yaşadınız", "4 YAŞINDASINIZ..", kAdvice48, false, false},
    {"FutureBirth", 2024y / March / 5, {2024, 3, 6}, false, {kFutureText}, "", "", "", false, true},
};

class ClickHesapla : public WindowTest, public testing::WithParamInterface<ClickRow> {};

TEST_P(ClickHesapla, ShowsTheAge) {
  const ClickRow& row = GetParam();
  clock.Set(row.today);
  OpenAndShow();
  window->DateTimePicker1->setDate(row.birth);
  window->CheckBox1->setChecked(row.option);

  const auto boxes = AnswerBoxes([&] { QTest::mouseClick(window->Button1, Qt::LeftButton); });

  ASSERT_EQ(boxes.size(), row.boxes.size());
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    EXPECT_EQ(Std(boxes[i].text), row.boxes[i]);
    EXPECT_EQ(boxes[i].title, ProgramTitle());
    EXPECT_EQ(boxes[i].icon, QMessageBox::NoIcon);
    EXPECT_EQ(boxes[i].buttons, QStringList{u"Tamam"_s});
    EXPECT_TRUE(CentredIn(boxes[i].frame, boxes[i].available))
        << "box at " << boxes[i].frame.x() << ", " << boxes[i].frame.y();
  }
  EXPECT_EQ(Std(window->Label1->text()), row.label1);
  EXPECT_EQ(Std(window->Label4->text()), row.label4);
  EXPECT_EQ(Std(window->Label2->text()), row.label2);
  for (Label* result : {window->Label1, window->Label2, window->Label4}) {
    EXPECT_EQ(result->size(), result->sizeHint()) << Std(result->objectName());
  }
  EXPECT_EQ(window->CheckBox1->isChecked(), row.optionAfter);
  // The window's focus child: the offscreen platform does not activate it again itself.
  EXPECT_EQ(window->focusWidget() == window->DateTimePicker1, row.pickerFocused);
}

INSTANTIATE_TEST_SUITE_P(TF1, ClickHesapla, testing::ValuesIn(kClicks),
                         [](const auto& row) { return std::string(row.param.name); });

// The advice keeps its carriage returns as the caption and shows them as line breaks.
TEST_F(WindowTest, LabelsBreakLinesAtCarriageReturns) {
  Open();
  window->Label2->SetCaption(std::string("one\rtwo\r\nthree, the longest"));
  EXPECT_EQ(Std(window->Label2->Caption()), "one\rtwo\r\nthree, the longest");
  EXPECT_EQ(Std(window->Label2->text()), "one\ntwo\nthree, the longest");
  const QFontMetrics metrics(window->Label2->font());
  EXPECT_GE(window->Label2->height(), 3 * metrics.height());
  EXPECT_GE(window->Label2->width(), metrics.horizontalAdvance(u"three, the longest"_s));
}

// The timers go on while a box is open: the marquee's readout changes behind it.
TEST_F(WindowTest, TimersRunWhileABoxIsOpen) {
  OpenAndShow();
  window->DateTimePicker1->setDate({2024, 3, 6});
  QString readoutAtOpen;
  bool moved = false;
  const auto boxes = AnswerBoxes([&] { QTest::mouseClick(window->Button1, Qt::LeftButton); },
                                 [&] {
                                   if (readoutAtOpen.isEmpty()) readoutAtOpen = window->Label6->Caption();
                                   moved = window->Label6->Caption() != readoutAtOpen;
                                   return moved;
                                 });
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(moved);
}

// Status panel 0 names the contact address; panel 1 the date the age is counted to, as
// the box stands at the tick: this year's 30 September when ticked (even from September
// on, when "Hesapla" would refuse it), otherwise today in the short date format.
TEST_F(WindowTest, StatusBarTexts) {
  struct Row {
    const char* shortFormat;
    year_month_day today;
    bool option;
    const char* panel1;
  };
  const Row rows[] = {
      {"dd.MM.yyyy", 2024y / March / 5, false, " 05.03.2024 tarihi için değerlendirilir"},
      {"dd.MM.yyyy", 2024y / March / 5, true, " 30.09.2024 tarihi için değerlendirilir"},
      {"d.MM.yyyy", 2024y / March / 5, false, " 5.03.2024 tarihi için değerlendirilir"},
      {"d.MM.yyyy", 2025y / October / 15, true, " 30.09.2025 tarihi için değerlendirilir"},
      {"M/d/yy", 2024y / March / 5, false, " 3/5/24 tarihi için değerlendirilir"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.panel1);
    clock.Set(row.today);
    Open(WithShortFormat(Turkish(), row.shortFormat));
    window->Timer1->stop();
    window->CheckBox1->setChecked(row.option);
    window->Timer1Timer();
    EXPECT_EQ(Std(window->StatusBar1->PanelText(0)), "......!!..orvak@example.org..!......");
    EXPECT_EQ(Std(window->StatusBar1->PanelText(1)), row.panel1);
  }
}

// The option's panel text follows the box at the next tick, before "Hesapla".
TEST_F(WindowTest, StatusFollowsTheBox) {
  OpenAndShow(WithShortFormat(Turkish(), "dd.MM.yyyy"));
  window->Timer1->stop();
  window->Timer1Timer();
  EXPECT_EQ(Std(window->StatusBar1->PanelText(1)), " 05.03.2024 tarihi için değerlendirilir");
  QTest::mouseClick(window->CheckBox1, Qt::LeftButton);
  window->Timer1Timer();
  EXPECT_EQ(Std(window->StatusBar1->PanelText(1)), " 30.09.2024 tarihi için değerlendirilir");
}

// The marquee: 2 px left per tick; the readout shows the place before the move; at or
// beyond -10 px per caption character the title goes back to 635. Rows: the start caption
// (28 characters) from 280 to -280 and back to 635, and from there to -281 and back.
TEST_F(WindowTest, MarqueeStepsAndWraps) {
  Open();
  window->HicriTime->stop();
  struct Checkpoint { int ticks; int left; const char* readout; };
  const Checkpoint checkpoints[] = {
      {1, 278, "Left = 280"},    {2, 276, "Left = 278"},    {279, -278, "Left = -276"},
      {280, 635, "Left = -278"}, {281, 633, "Left = 635"},  {737, -279, "Left = -277"},
      {738, 635, "Left = -279"}, {739, 633, "Left = 635"},
  };
  int ticks = 0;
  for (const Checkpoint& checkpoint : checkpoints) {
    while (ticks < checkpoint.ticks) {
      window->HicriTimeTimer();
      ++ticks;
      ASSERT_GT(window->Label5->x(), -280) << "tick " << ticks;
    }
    EXPECT_EQ(window->Label5->x(), checkpoint.left) << "tick " << ticks;
    EXPECT_EQ(window->Label5->y(), 8);
    EXPECT_EQ(Std(window->Label6->Caption()), checkpoint.readout) << "tick " << ticks;
  }
  EXPECT_FALSE(window->Label6->isVisible()) << "the readout changes while hidden";
}

// A calendar display's caption changes the wrap: 46 characters (52 bytes in UTF-8) wrap
// at -460, from 280 after 370 ticks.
TEST_F(WindowTest, MarqueeWrapFollowsTheCaption) {
  Open();
  window->HicriTime->stop();
  CaptionLabel& title = *window->Label5;
  title.SetCaption(std::string("Hicri: 26 Şaban 1445 günü doğdunuz. İyi günler"));
  for (int tick = 1; tick <= 369; ++tick) window->HicriTimeTimer();
  EXPECT_EQ(window->Label5->x(), -458);
  window->HicriTimeTimer();
  EXPECT_EQ(window->Label5->x(), 635);
}

// What the screen shows after the marquee's partial repaints is what a full repaint of
// the window draws: the panels' frames and the title survive its steps and its wrap.
TEST_F(WindowTest, MarqueeRepaintsMatchAFullPaint) {
  OpenAndShow();
  window->Timer1->stop();
  window->HicriTime->stop();
  for (int tick = 1; tick <= 290; ++tick) {  // through the wrap at tick 280
    window->HicriTimeTimer();
    if (tick % 7 == 0 || tick >= 278) QCoreApplication::processEvents();
  }
  QCoreApplication::processEvents();
  const QImage shown = window->screen()->grabWindow(window->winId()).toImage();
  const QImage painted = window->grab().toImage();
  ASSERT_EQ(shown.size(), painted.size());
  EXPECT_TRUE(shown.convertToFormat(QImage::Format_RGB32) ==
              painted.convertToFormat(QImage::Format_RGB32));
}

// Label6 appears on a click on the window's own surface, never on a click on a visible
// control: Qt hands the window the clicks that labels and panels ignore.
TEST_F(WindowTest, OnlyClicksOnTheSurfaceShowLabel6) {
  OpenAndShow();
  TF1& w = *window;
  w.HicriTime->stop();
  struct Row { const char* name; QWidget* target; QPoint point; };
  const Row notSurface[] = {
      {"label", w.Label3, w.Label3->rect().center()},
      {"title label", w.Label5, w.Label5->rect().center()},
      {"top panel", w.Panel1, {400, 20}},
      {"bottom panel", w.Panel2, {100, 20}},
      {"panel edge", w.Panel2, {0, 0}},
      {"status bar", w.StatusBar1, {100, 10}},
      {"inside the bevel", w.Bevel1, {300, 100}},
      {"the bevel's frame", &w, {8, 109}},
      {"hidden Label6 inside the bevel", &w, {450, 270}},
      {"button", w.Button1, w.Button1->rect().center()},
      {"radio button", w.HicriBtn, w.HicriBtn->rect().center()},
  };
  for (const Row& row : notSurface) {
    QTest::mouseClick(row.target, Qt::LeftButton, {}, row.point);
    EXPECT_FALSE(w.Label6->isVisible()) << row.name;
  }

  w.HicriTimeTimer();
  w.HicriTimeTimer();
  QTest::mouseClick(&w, Qt::LeftButton, {}, {610, 275});  // where the hidden SpeedButton1 lies
  EXPECT_TRUE(w.Label6->isVisible());
  EXPECT_EQ(Std(w.Label6->text()), "Left = 278");
  EXPECT_EQ(w.Label6->size(), w.Label6->sizeHint()) << "sized to the readout it shows";
}

TEST_F(WindowTest, ClickOnTheSurfaceBetweenControls) {
  OpenAndShow();
  QTest::mouseClick(window.get(), Qt::LeftButton, {}, {560, 230});
  EXPECT_TRUE(window->Label6->isVisible());
}

// Focus starts on "Hesapla"; Tab goes through the picker, the option box and "Çıkış" to
// the checked radio button, if any; an unchecked radio button is no stop.
TEST_F(WindowTest, TabOrder) {
  OpenAndShow();
  TF1& w = *window;
  ASSERT_EQ(QApplication::focusWidget(), w.Button1);
  auto walk = [](Qt::Key key, int steps) {
    QStringList names;
    for (int i = 0; i < steps; ++i) {
      QTest::keyClick(QApplication::focusWidget(), key);
      names << QApplication::focusWidget()->objectName();
    }
    return names.join(u' ');
  };
  EXPECT_EQ(Std(walk(Qt::Key_Tab, 5)), "DateTimePicker1 CheckBox1 Button2 Button1 DateTimePicker1");

  w.Button1->setFocus();
  QTest::mouseClick(w.HicriBtn, Qt::LeftButton);
  w.Button1->setFocus();
  EXPECT_EQ(Std(walk(Qt::Key_Tab, 5)), "DateTimePicker1 CheckBox1 Button2 HicriBtn Button1");

  QTest::mouseClick(w.RumiBtn, Qt::LeftButton);
  EXPECT_FALSE(w.HicriBtn->isChecked()) << "the two radio buttons exclude each other";
  QTest::mouseClick(w.RumiBtn, Qt::LeftButton);
  EXPECT_TRUE(w.RumiBtn->isChecked()) << "a chosen calendar cannot be cleared";
  w.Button1->setFocus();
  EXPECT_EQ(Std(walk(Qt::Key_Tab, 5)), "DateTimePicker1 CheckBox1 Button2 RumiBtn Button1");
  EXPECT_EQ(Std(walk(Qt::Key_Backtab, 2)), "RumiBtn Button2");
}

// Within the picker the fields' own separators move between day, month and year.
TEST_F(WindowTest, PickerTakesTypedDates) {
  OpenAndShow();
  QTest::keyClick(window->Button1, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), window->DateTimePicker1);
  QTest::keyClicks(window->DateTimePicker1, u"15 2018"_s);
  EXPECT_EQ(window->DateTimePicker1->date(), QDate(2018, 3, 15));
  EXPECT_EQ(QApplication::focusWidget(), window->DateTimePicker1);
}

// "Çıkış" closes the window, and the message loop ends with it.
TEST_F(WindowTest, CikisEndsTheProgram) {
  OpenAndShow();
  bool timedOut = false;
  QTimer::singleShot(0, window.get(), [this] { QTest::mouseClick(window->Button2, Qt::LeftButton); });
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [&] {
    timedOut = true;
    QApplication::exit(1);
  });
  guard.start(10'000);
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_FALSE(timedOut);
  EXPECT_FALSE(window->isVisible());
}

// Runs a timer until `done` holds and no box is open, then stops it.
void RunTimerUntil(QTimer* timer, const std::function<bool()>& done) {
  timer->start();
  EXPECT_TRUE(QTest::qWaitFor([&] { return done() && !QApplication::activeModalWidget(); }))
      << Std(timer->objectName());
  timer->stop();
}

// A failure that escapes any handler is shown in the stop box under the program's
// title, and the program goes on: the same event then runs the handler as usual, and
// a calculation works. Each row makes one handler fail once as it starts, through the
// test seam SetHandlerProbe, and triggers it through its own event: a click, a timer's
// tick, a click on the window's surface. "Çıkış" comes last: failing, it leaves the
// window open; run again, it closes it.
TEST_F(WindowTest, EscapedFailureShowsTheErrorBox) {
  clock.Set(2024y / June / 10);
  OpenAndShow();
  TF1& w = *window;
  w.Timer1->stop();
  w.HicriTime->stop();
  const std::function<void()> failing = [] { throw std::runtime_error("Geçersiz işlem"); };
  const std::function<void()> anythingElse = [] { throw 42; };
  const QString today = u" 10.06.2024 tarihi için değerlendirilir"_s;
  int left = 0;
  struct Row {
    const char* handler;
    std::function<void()> fail;
    const char* text;
    std::function<void()> trigger;
    std::function<bool()> ran;  // the handler's effect, after a run without failure
  };
  const auto clickHesapla = [&] { QTest::mouseClick(w.Button1, Qt::LeftButton); };
  const auto aged = [&] { return w.Label4->text() == u"7 YAŞINDASINIZ.."_s; };
  const Row rows[] = {
      {"Button1Click", failing, "Geçersiz işlem", clickHesapla, aged},
      {"Button1Click", anythingElse, "Beklenmeyen bir hata oluştu.", clickHesapla, aged},
      {"Timer1Timer", failing, "Geçersiz işlem",
       [&] { RunTimerUntil(w.Timer1, [&] { return w.StatusBar1->PanelText(1) == today; }); },
       [&] { return w.StatusBar1->PanelText(1) == today; }},
      {"HicriTimeTimer", anythingElse, "Beklenmeyen bir hata oluştu.",
       [&] { RunTimerUntil(w.HicriTime, [&] { return w.Label5->x() != left; }); },
       [&] { return w.Label5->x() != left; }},
      {"FormClick", failing, "Geçersiz işlem",
       [&] { QTest::mouseClick(&w, Qt::LeftButton, {}, {560, 230}); },
       [&] { return w.Label6->isVisible(); }},
      {"SpeedButton1Click", failing, "Geçersiz işlem", [&] { w.SpeedButton1->click(); },
       [] { return true; }},
      {"Button2Click", failing, "Geçersiz işlem",
       [&] { QTest::mouseClick(w.Button2, Qt::LeftButton); }, [&] { return !w.isVisible(); }},
  };
  const Row* failingRow = nullptr;
  SetHandlerProbe([&](std::string_view handler) {
    if (failingRow != nullptr && handler == failingRow->handler) {
      std::exchange(failingRow, nullptr)->fail();
    }
  });
  struct ProbeReset {
    ~ProbeReset() { SetHandlerProbe({}); }
  } probeReset;
  const auto clear = [&] {
    for (Label* label : {w.Label1, w.Label2, w.Label4}) label->SetCaption(u""_s);
    w.StatusBar1->SetPanelText(1, {});
    w.Label6->hide();
    w.DateTimePicker1->setDate({2018, 3, 15});
    left = w.Label5->x();
  };

  for (const Row& row : rows) {
    SCOPED_TRACE(row.handler);
    clear();
    failingRow = &row;
    const auto boxes = AnswerBoxes(row.trigger);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Std(boxes[0].text), row.text);
    EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
    EXPECT_EQ(boxes[0].title, ProgramTitle());
    EXPECT_EQ(boxes[0].buttons, QStringList{u"Tamam"_s});
    EXPECT_TRUE(w.isVisible());

    clear();
    EXPECT_TRUE(AnswerBoxes(row.trigger).empty()) << "the same event again";
    EXPECT_TRUE(row.ran());
    if (!w.isVisible()) break;  // "Çıkış" has closed the window
    clear();
    EXPECT_TRUE(AnswerBoxes(clickHesapla).empty());
    EXPECT_EQ(Std(w.Label1->text()), "6 Yıl 2 Ay 26  Gün Yaşadınız");
  }
  EXPECT_FALSE(w.isVisible());
}

// The signature: red glyphs at (50, 200), in a window shaped to them that takes no focus
// or clicks, keeps the program from nothing, and goes with the main window.
TEST_F(WindowTest, DesktopSignature) {
  Open();
  QPointer<QWidget> signature;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == u"DesktopSignature"_s) signature = widget;
  }
  ASSERT_TRUE(signature);
  EXPECT_TRUE(signature->isVisible());
  EXPECT_EQ(signature->pos(), QPoint(50, 200));

  const QRegion glyphs = signature->mask();
  ASSERT_FALSE(glyphs.isEmpty());
  EXPECT_TRUE(signature->rect().contains(glyphs.boundingRect()));
  EXPECT_NE(glyphs, QRegion(signature->rect())) << "shaped to the letters, not a box";
  const QImage picture = signature->grab().toImage();
  const QPoint inLetter = glyphs.begin()->center();
  EXPECT_EQ(picture.pixelColor(inLetter), QColor(Qt::red));

  const QFont font = signature->font();
  EXPECT_EQ(font.pointSize(), 30);
  if (QFile::exists(u"/usr/share/wine/fonts/tahoma.ttf"_s)) {
    EXPECT_EQ(Std(QFontInfo(font).family()), "Tahoma");
  }
  const Qt::WindowFlags flags = signature->windowFlags();
  for (const auto flag : {Qt::FramelessWindowHint, Qt::WindowTransparentForInput,
                          Qt::WindowDoesNotAcceptFocus, Qt::WindowStaysOnBottomHint}) {
    EXPECT_TRUE(flags.testFlag(flag)) << flag;
  }
  EXPECT_TRUE(signature->testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_FALSE(signature->testAttribute(Qt::WA_QuitOnClose));
  EXPECT_TRUE(window->testAttribute(Qt::WA_QuitOnClose));

  window.reset();
  EXPECT_FALSE(signature) << "the signature goes with the window";
}

}  // namespace
}  // namespace yas
