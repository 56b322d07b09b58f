// SPDX-License-Identifier: GPL-3.0-or-later
// Unit1: the main window TF1, its controls and its event handlers.
#pragma once

#include <QWidget>
#include <memory>

#include "age/calculate.h"
#include "dates/date_services.h"
#include "ui/qt_dates.h"

class QCheckBox;
class QPushButton;
class QRadioButton;
class QTimer;
class QToolButton;

namespace yas {

class Announcer;
class Bevel;
class ChoiceGroup;
class DatePicker;
class DesktopSignature;
class Label;
class Panel;
class StatusBar;

// The maker's address in the status bar.
inline constexpr const char* ContactAddress = "orvak@example.org";

class TF1 final : public QWidget {
 public:
  // The window reads today's date from `clock` and turns dates into text by `settings`;
  // the clock must outlive the window.
  TF1(const Clock& clock, DateSettings settings, QWidget* parent = nullptr);
  ~TF1() override;

  // The controls, in the order of the form. The window owns them all.
  QPushButton* Button1;
  DatePicker* DateTimePicker1;
  Label* Label4;
  Label* Label2;
  Label* Label1;
  QTimer* Timer1;
  StatusBar* StatusBar1;
  Panel* Panel1;
  QCheckBox* CheckBox1;
  QPushButton* Button2;
  Bevel* Bevel1;
  Label* Label3;
  Panel* Panel2;
  Label* Label6;
  Label* Label5;
  QTimer* HicriTime;
  QRadioButton* HicriBtn;
  QRadioButton* RumiBtn;
  QToolButton* SpeedButton1;
  // Holds HicriBtn and RumiBtn, so that screen readers hear them as one choice.
  ChoiceGroup* CalendarChoice;

  // Event handlers.
  void FormCreate();
  void FormClick();
  void Button1Click();
  void Button2Click();
  void Timer1Timer();
  void HicriTimeTimer();
  void SpeedButton1Click();

  // Shows `text` in red Tahoma 30 pt with its top-left corner at (x, y) on the screen,
  // outside this window, until the window is destroyed.
  void PaintDesktopSignature(int x, int y, const QString& text);

 protected:
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  class Controls;

  // A point of the window's own surface: outside every visible control and Bevel1.
  bool IsOwnSurface(QPoint point) const;
  // Unchecked radio buttons are no tab stops; the checked one is.
  void UpdateRadioTabStops();
  // Tells screen readers the new results, in the order the window shows them.
  void AnnounceResults();

  DateSettings settings_;
  DateServices dates_;
  std::unique_ptr<Controls> controls_;
  std::unique_ptr<DesktopSignature> signature_;
  Announcer* announcer_;
  bool pressedOnSurface_ = false;
  // Set while "Hesapla" runs: its message boxes let events through, a press among them.
  bool calculating_ = false;
};

// The program's one window, set by the program entry.
extern TF1* F1;

}  // namespace yas
