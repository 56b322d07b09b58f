// SPDX-License-Identifier: GPL-3.0-or-later
// A day of the window's two timers: the status bar and the marquee through 864,000
// ticks, the title's caption rewritten by calculations in between, in memory that
// does not grow.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QRadioButton>
#include <cstdio>
#include <optional>

#include "tests/window_test_support.h"
#include "ui/Unit1.h"
#include "ui/controls.h"

namespace yas {
namespace {

using namespace std::chrono;
using namespace Qt::StringLiterals;

// The process's resident set in kilobytes (VmRSS), or -1 where /proc does not give it.
long ResidentKilobytes() {
  QFile status(u"/proc/self/status"_s);
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  }
  return -1;
}

int Characters(const QString& text) { return static_cast<int>(text.toUcs4().size()); }

// What happens between two stretches of ticks: a calculation with a calendar chosen
// (its boxes answered), or the start caption put back; and the option box set, which
// the status bar follows. The birth dates give Hijri and Rumi month names of different
// lengths, so the wrap distance changes, and one of them falls on a holiday, so its
// calculation opens two boxes.
struct Change {
  enum Kind { Hicri, Rumi, StartCaption } kind;
  QDate birth;
  bool option;
};
const Change kChanges[] = {
    {Change::Hicri, {2000, 1, 1}, false},   {Change::Rumi, {1990, 1, 15}, true},
    {Change::Hicri, {1923, 10, 29}, true},  {Change::StartCaption, {}, false},
    {Change::Hicri, {2023, 6, 29}, false},  {Change::Rumi, {1990, 3, 14}, false},
};

// 24 hours of both timers at 100 ms. The day begins at noon, so midnight falls halfway.
constexpr int kTicks = 864'000;
constexpr int kMidnight = kTicks / 2;
// The caption changes every 7,919 ticks (a prime, so changes land all along the
// marquee's path), 109 times in the day.
constexpr int kChangeEvery = 7'919;
constexpr int kPaintEvery = 10;
// Memory is first read after a tenth of the day: every kind of change has happened
// by then, and Qt's caches (glyphs, fonts, the message box's style) are filled.
constexpr int kWarmUp = kTicks / 10;
// RSS counts whole pages and grows when malloc takes a new block from the system
// (in steps of 128 KB and up); a leak of even 3 bytes a tick would be 2.6 MB here.
constexpr long kSlackKilobytes = 2 * 1024;
// AddressSanitizer holds freed memory back for a while (up to 256 MB), so the resident
// set grows with every allocation there; its leak checker watches for leaks instead.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kResidentSetTellsLeaks = false;
#else
constexpr bool kResidentSetTellsLeaks = true;
#endif

TEST_F(WindowTest, DayOfTicks) {
  OpenAndShow();
  TF1& w = *window;
  w.Timer1->stop();
  w.HicriTime->stop();
  const QString startCaption = w.Label5->Caption();
  const auto panelText = [](const char* date) {
    return u" "_s + QString::fromUtf8(date) + u" tarihi için değerlendirilir"_s;
  };
  const QString contact = u"......!!..orvak@example.org..!......"_s;

  int marqueeFaults = 0, statusFaults = 0, overshootWraps = 0, changes = 0;
  std::string firstFault;
  long residentAfterWarmUp = -1;
  const auto fault = [&](int tick, const std::string& what) {
    if (firstFault.empty()) firstFault = "tick " + std::to_string(tick) + ": " + what;
  };

  for (int tick = 1; tick <= kTicks; ++tick) {
    if (tick == kMidnight) clock.Set(2024y / March / 6);
    if (tick % kChangeEvery == 0) {
      const Change& change = kChanges[static_cast<std::size_t>(changes++) % std::size(kChanges)];
      w.CheckBox1->setChecked(change.option);
      if (change.kind == Change::StartCaption) {
        w.Label5->SetCaption(startCaption);
      } else {
        (change.kind == Change::Hicri ? w.HicriBtn : w.RumiBtn)->setChecked(true);
        w.DateTimePicker1->setDate(change.birth);
        AnswerBoxes([&] { w.Button1Click(); });
        const QString prefix = change.kind == Change::Hicri ? u"Hicri Doğum Tarihiniz  : "_s
                                                            : u"Rumi Doğum Tarihiniz  : "_s;
        if (!w.Label5->Caption().startsWith(prefix)) {
          ++marqueeFaults;
          fault(tick, "caption after the calculation: " + w.Label5->Caption().toStdString());
        }
      }
    }

    w.Timer1Timer();
    const QString expectedPanel1 =
        w.CheckBox1->isChecked() ? panelText("30.09.2024")
                                 : panelText(tick < kMidnight ? "5.03.2024" : "6.03.2024");
    if (w.StatusBar1->PanelText(0) != contact || w.StatusBar1->PanelText(1) != expectedPanel1) {
      ++statusFaults;
      fault(tick, "status bar: " + w.StatusBar1->PanelText(1).toStdString());
    }

    // What holds at every tick, whatever the caption (the exact places of the steps and
    // wraps are the worked checkpoints of the window's own tests): the readout gives the
    // place before the tick; the title steps 2 px left or starts again at 635; and it
    // stays on its path, right of its wrap point (-10 px a character of the caption as
    // it stands) and not beyond 635.
    const int before = w.Label5->x();
    const int wrapPoint = -10 * Characters(w.Label5->Caption());
    if (before <= wrapPoint) ++overshootWraps;
    w.HicriTimeTimer();
    const int after = w.Label5->x();
    const bool stepOrRestart = after == before - 2 || after == 635;
    const bool onPath = after > wrapPoint && after <= 635;
    if (!stepOrRestart || !onPath || w.Label5->y() != 8 ||
        w.Label6->Caption() != u"Left = "_s + QString::number(before)) {
      ++marqueeFaults;
      fault(tick, "marquee from " + std::to_string(before) + " to " + std::to_string(after) +
                      ", wrap point " + std::to_string(wrapPoint) + ", readout " +
                      w.Label6->Caption().toStdString());
    }

    // The window paints what the ticks moved, as often as a screen would show it
    // without painting after every tick, which would make the day take minutes.
    if (tick % kPaintEvery == 0) QCoreApplication::processEvents();
    if (tick == kWarmUp) residentAfterWarmUp = ResidentKilobytes();
  }
  const long residentAtEnd = ResidentKilobytes();

  EXPECT_EQ(marqueeFaults, 0) << firstFault;
  EXPECT_EQ(statusFaults, 0) << firstFault;
  EXPECT_EQ(changes, kTicks / kChangeEvery);
  // A shorter caption came while the title stood at or beyond its new wrap point.
  EXPECT_GT(overshootWraps, 0);
  ASSERT_GT(residentAfterWarmUp, 0);
  std::fprintf(stderr, "resident after warm-up %ld KB, at the end %ld KB\n", residentAfterWarmUp,
               residentAtEnd);
  if constexpr (kResidentSetTellsLeaks) {
    EXPECT_LE(residentAtEnd - residentAfterWarmUp, kSlackKilobytes);
  }
}

}  // namespace
}  // namespace yas
