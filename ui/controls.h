// SPDX-License-Identifier: GPL-3.0-or-later
// The window's own kinds of control: a self-sizing label, a bevelled panel, a bevel
// frame, the status bar, and the date picker.
#pragma once

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QWidget>
#include <array>

#include "calendars/display.h"

namespace yas {

// A caption that sizes the label to its longest line and its number of lines; every
// carriage return in it shows as a line break. The caption is kept as it was given.
// A label hidden by hide() takes its caption's text, and its size, when it is shown
// again: a hidden label whose caption changes ten times a second would otherwise tell
// every screen reader of each change.
class Label final : public QLabel, public CaptionLabel {
 public:
  Label(const QString& caption, QWidget* parent);

  const QString& Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  void SetCaption(const std::string& caption) override;  // UTF-8
  void setVisible(bool visible) override;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void ShowCaption();

  QString caption_;
  bool captionPending_ = false;
};

enum class BevelCut { None, Lowered, Raised };

// Panel and StatusBar take their geometry when built and arrange their insides at once:
// a hidden widget gets no resize event until it is shown.
//
// A panel with a sunken 3-D edge round it and, inside that, an outer bevel, a border
// ring of the panel's colour and an inner bevel. Its controls sit in ClientArea(),
// inside the edge, where their positions count from. With the system's visual style
// the panel shows the window's colour within its bevels, as here.
class Panel final : public QWidget {
 public:
  Panel(QWidget* parent, QRect geometry, BevelCut outer, BevelCut inner, int borderWidth,
        QColor color);
  QWidget* ClientArea() const { return client_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Arrange();
  QWidget* client_;
};

// A raised frame, drawn over the controls beneath it.
class Bevel final : public QWidget {
 public:
  explicit Bevel(QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A status bar with two panels: panel 0 of a fixed width with a lowered bevel, and
// panel 1, raised, to the bar's right end. The panels are labels, so a screen reader
// reads their texts. They write in the system's font, made smaller where a text would
// not fit its panel at the system's size.
class StatusBar final : public QWidget {
 public:
  static constexpr int kPanel0Width = 250;
  StatusBar(QWidget* parent, QRect geometry);

  QLabel* Panel(int index) const { return panels_.at(static_cast<std::size_t>(index)); }
  QString PanelText(int index) const { return Panel(index)->text(); }
  void SetPanelText(int index, const QString& text);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Arrange();
  std::array<QLabel*, 2> panels_;
};

// A box without border or background that holds radio buttons, which then exclude each
// other; screen readers see it as a group named by its accessible name. It takes no
// clicks of its own: a click between its buttons reaches the window beneath.
class ChoiceGroup final : public QWidget {
 public:
  ChoiceGroup(QWidget* parent, QRect geometry);
};

// A date picker with spin buttons and no drop-down calendar. Tab leaves it at once; the
// arrow keys, not Tab, move between its day, month and year.
//
// What it shows and the date it holds never differ once a text is settled: a whole text
// handed to it (by a screen reader or a dictation tool) is taken only when it is a date
// of its range written exactly as the picker writes it (spaces around it aside), so
// "31.02.2024", a weekday that does not match the day, or any other text is refused and
// the picker shows its date again. Keys typed into it may leave a half-written text for
// a while, as in any date field; Settle() decides it the same way.
class DatePicker final : public QDateEdit {
 public:
  explicit DatePicker(QWidget* parent);

  // Takes `text` as the new date and returns true, or refuses it, shows the date again
  // and returns false.
  bool EnterText(const QString& text);
  // Decides a text left half-written by typing, as EnterText does.
  void Settle();
  // The editor's text, which EnterText replaces; for the picker's accessible face.
  QLineEdit* Editor() const { return lineEdit(); }

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // The length of the longest text the picker writes in its format and locale.
  qsizetype LongestText() const;

  mutable QString longestFor_;
  mutable QLocale longestLocale_;
  mutable qsizetype longest_ = 0;
};

// Gives a control whose text colour the form fixes the light faces of the style it is
// drawn with (button face, bevel shades, the field behind a check mark), so that a dark
// system palette cannot put the fixed text on a face of about the same brightness. In a
// light palette the colours are the ones it already has.
void KeepLightFace(QWidget* control);

// Check boxes and radio buttons with the classic 13-pixel indicator and 4 pixels before
// their text, so that the form's texts fit the form's sizes.
class ClassicIndicatorStyle final : public QProxyStyle {
 public:
  int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr) const override;
};

}  // namespace yas
