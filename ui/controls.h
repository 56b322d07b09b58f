// The window's own kinds of control: a self-sizing label, a bevelled panel, a bevel
// frame, the status bar, and the date picker.
#pragma once

#include <QDateEdit>
#include <QLabel>
#include <QProxyStyle>
#include <QWidget>
#include <array>

#include "calendars/display.h"

namespace yas {

// A caption that sizes the label to its longest line and its number of lines; every
// carriage return in it shows as a line break. The caption is kept as it was given.
// A label hidden by hide() is sized when it is shown again.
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
  void FitCaption();

  QString caption_;
  bool fitPending_ = false;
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
// reads their texts.
class StatusBar final : public QWidget {
 public:
  static constexpr int kPanel0Width = 250;
  StatusBar(QWidget* parent, QRect geometry);

  QLabel* Panel(int index) const { return panels_.at(static_cast<std::size_t>(index)); }
  QString PanelText(int index) const { return Panel(index)->text(); }
  void SetPanelText(int index, const QString& text) { Panel(index)->setText(text); }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Arrange();
  std::array<QLabel*, 2> panels_;
};

// A date picker with spin buttons and no drop-down calendar. Tab leaves it at once; the
// arrow keys, not Tab, move between its day, month and year.
class DatePicker final : public QDateEdit {
 public:
  explicit DatePicker(QWidget* parent);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

// Check boxes and radio buttons with the classic 13-pixel indicator and 4 pixels before
// their text, so that the form's texts fit the form's sizes.
class ClassicIndicatorStyle final : public QProxyStyle {
 public:
  int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr) const override;
};

}  // namespace yas
