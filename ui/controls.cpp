// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/controls.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>

#include "ui/application.h"

namespace yas {
namespace {

// The 3-D colours of the classic look.
constexpr QRgb kHighlight = qRgb(255, 255, 255);
constexpr QRgb kLight = qRgb(192, 192, 192);
constexpr QRgb kShadow = qRgb(128, 128, 128);
constexpr QRgb kDarkShadow = qRgb(64, 64, 64);

// A one-pixel ring just inside `rect`: `topLeft` along the top and left, `bottomRight`
// along the bottom and right.
void DrawRing(QPainter& painter, const QRect& rect, QColor topLeft, QColor bottomRight) {
  painter.setPen(topLeft);
  painter.drawLine(rect.topLeft(), rect.topRight());
  painter.drawLine(rect.topLeft(), rect.bottomLeft());
  painter.setPen(bottomRight);
  painter.drawLine(rect.bottomLeft(), rect.bottomRight());
  painter.drawLine(rect.topRight(), rect.bottomRight());
}

// True when the part of a control being painted lies wholly inside its frame of
// `width` pixels: the frame's lines would all be clipped away. The marquee's title
// moves across the bottom panel ten times a second and only ever exposes its middle.
bool InsideFrame(const QWidget& control, const QPaintEvent& event, int width) {
  return control.rect().adjusted(width, width, -width, -width).contains(event.rect());
}

// Draws a one-pixel bevel and returns the rectangle inside it.
QRect DrawBevel(QPainter& painter, const QRect& rect, BevelCut cut) {
  if (cut == BevelCut::None) return rect;
  const bool raised = cut == BevelCut::Raised;
  DrawRing(painter, rect, QColor(raised ? kHighlight : kShadow),
           QColor(raised ? kShadow : kHighlight));
  return rect.adjusted(1, 1, -1, -1);
}

class PanelClient final : public QWidget {
 public:
  PanelClient(QWidget* parent, BevelCut outer, BevelCut inner, int borderWidth, QColor color)
      : QWidget(parent), outer_{outer}, inner_{inner}, borderWidth_{borderWidth}, color_{color} {}

 protected:
  void paintEvent(QPaintEvent* event) override {
    if (InsideFrame(*this, *event, FrameWidth())) return;
    QPainter painter(this);
    QRect rect = DrawBevel(painter, this->rect(), outer_);
    for (int i = 0; i < borderWidth_; ++i) {
      DrawRing(painter, rect, color_, color_);
      rect.adjust(1, 1, -1, -1);
    }
    DrawBevel(painter, rect, inner_);
  }

 private:
  int FrameWidth() const {
    return (outer_ != BevelCut::None ? 1 : 0) + borderWidth_ + (inner_ != BevelCut::None ? 1 : 0);
  }

  BevelCut outer_, inner_;
  int borderWidth_;
  QColor color_;
};

// The sunken 3-D edge round a panel is two pixels wide on every side.
constexpr int kEdge = 2;

}  // namespace

Label::Label(const QString& caption, QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  SetCaption(caption);
}

void Label::SetCaption(const QString& caption) {
  caption_ = caption;
  // The readout beside the marquee changes ten times a second while hidden; a hidden
  // label waits until it is shown, which also spares the dearest part, measuring.
  if (isHidden()) {
    captionPending_ = true;
  } else {
    ShowCaption();
  }
}

void Label::SetCaption(const std::string& caption) { SetCaption(QString::fromStdString(caption)); }

void Label::setVisible(bool visible) {
  QLabel::setVisible(visible);
  if (visible && captionPending_) ShowCaption();
}

void Label::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange && !isHidden()) adjustSize();
}

void Label::ShowCaption() {
  captionPending_ = false;
  setText(WithLineBreaks(caption_));
  adjustSize();
}

Panel::Panel(QWidget* parent, QRect geometry, BevelCut outer, BevelCut inner, int borderWidth,
             QColor color)
    : QWidget(parent), client_{new PanelClient(this, outer, inner, borderWidth, color)} {
  setGeometry(geometry);
  Arrange();
}

void Panel::paintEvent(QPaintEvent* event) {
  if (InsideFrame(*this, *event, kEdge)) return;
  QPainter painter(this);
  DrawRing(painter, rect(), QColor(kShadow), QColor(kHighlight));
  DrawRing(painter, rect().adjusted(1, 1, -1, -1), QColor(kDarkShadow), QColor(kLight));
}

void Panel::resizeEvent(QResizeEvent*) { Arrange(); }

void Panel::Arrange() {
  client_->setGeometry(rect().adjusted(kEdge, kEdge, -kEdge, -kEdge));
}

Bevel::Bevel(QWidget* parent) : QWidget(parent) {}

void Bevel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(QColor(kShadow));
  painter.drawRect(rect().adjusted(1, 1, -1, -1));
  painter.setPen(QColor(kHighlight));
  painter.drawRect(rect().adjusted(0, 0, -2, -2));
}

namespace {

class StatusPanel final : public QLabel {
 public:
  StatusPanel(QWidget* parent, BevelCut cut) : QLabel(parent), cut_{cut} {
    setTextFormat(Qt::PlainText);
    setContentsMargins(3, 0, 2, 0);
  }

  // The bar's font, or a smaller one where the text would not fit inside the bevel.
  void FitFont() {
    const QRect room = contentsRect().adjusted(0, 1, 0, -1);
    QFont font = parentWidget()->font();
    const auto fits = [&](const QFont& candidate) {
      const QFontMetrics metrics(candidate);
      return metrics.height() <= room.height() && metrics.horizontalAdvance(text()) <= room.width();
    };
    // Half a point at a time, down to a size that is still legible.
    constexpr double kSmallest = 6;
    while (!fits(font) && font.pointSizeF() - 0.5 >= kSmallest) {
      font.setPointSizeF(font.pointSizeF() - 0.5);
    }
    if (font != this->font()) setFont(font);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QLabel::paintEvent(event);
    QPainter painter(this);
    DrawBevel(painter, rect(), cut_);
  }

 private:
  BevelCut cut_;
};

}  // namespace

StatusBar::StatusBar(QWidget* parent, QRect geometry)
    : QWidget(parent),
      panels_{new StatusPanel(this, BevelCut::Lowered), new StatusPanel(this, BevelCut::Raised)} {
  // The system's font (the application's, which the platform's theme sets), not the
  // window's: setting its face and size marks them as the bar's own, so the window's
  // font does not replace them.
  QFont font = QGuiApplication::font();
  font.setFamily(font.family());
  font.setPointSizeF(font.pointSizeF());
  setFont(font);
  setAutoFillBackground(true);
  setGeometry(geometry);
  Arrange();
}

void StatusBar::SetPanelText(int index, const QString& text) {
  QLabel* panel = Panel(index);
  if (panel->text() == text) return;
  panel->setText(text);
  static_cast<StatusPanel*>(panel)->FitFont();
}

void StatusBar::resizeEvent(QResizeEvent*) { Arrange(); }

void StatusBar::Arrange() {
  // Panels leave two pixels above them and between them.
  constexpr int kGap = 2;
  panels_[0]->setGeometry(0, kGap, kPanel0Width, height() - kGap);
  panels_[1]->setGeometry(kPanel0Width + kGap, kGap, width() - kPanel0Width - kGap, height() - kGap);
  for (QLabel* panel : panels_) static_cast<StatusPanel*>(panel)->FitFont();
}

ChoiceGroup::ChoiceGroup(QWidget* parent, QRect geometry) : QWidget(parent) {
  setGeometry(geometry);
}

DatePicker::DatePicker(QWidget* parent) : QDateEdit(parent) {
  setCalendarPopup(false);
  setButtonSymbols(QAbstractSpinBox::UpDownArrows);
}

bool DatePicker::event(QEvent* event) {
  // QDateEdit moves between its fields on Tab; here Tab moves to the next control. Typing
  // a field's separator still moves on to the next field.
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
    if (tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
      const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
      QWidget::focusNextPrevChild(forward);
      return true;
    }
  }
  return QDateEdit::event(event);
}

bool DatePicker::EnterText(const QString& text) {
  // The text read in the picker's format and written back the picker's way must give
  // the text again: a reading settles a contradicting weekday or an impossible day by
  // changing the date. The editor's own parser is no use here: it searches for a date a
  // half-typed text could still become, which takes time exponential in the text. A
  // text longer than any the picker writes is refused before it is read at all.
  // Spaces around the date are no part of it.
  const QString date = text.trimmed();
  bool exact = false;
  if (date.size() <= LongestText()) {
    const QDate read = locale().toDate(date, displayFormat(), calendar());
    exact = read.isValid() && read >= minimumDate() && read <= maximumDate() &&
            textFromDateTime(QDateTime(read, QTime(0, 0))) == date;
    if (exact) setDate(read);
  }
  const QString shown = textFromDateTime(dateTime());
  if (lineEdit()->text() != shown) lineEdit()->setText(shown);
  return exact;
}

qsizetype DatePicker::LongestText() const {
  if (longestFor_ != displayFormat() || longestLocale_ != locale()) {
    longestFor_ = displayFormat();
    longestLocale_ = locale();
    longest_ = 0;
    // Every month, every weekday, two-digit days, four-digit years.
    for (int month = 1; month <= 12; ++month) {
      for (int day = 22; day <= 28; ++day) {
        const QDateTime sample(QDate(2024, month, day), QTime(0, 0));
        longest_ = std::max(longest_, textFromDateTime(sample).size());
      }
    }
  }
  return longest_;
}

void DatePicker::Settle() {
  if (lineEdit()->text() != textFromDateTime(dateTime())) EnterText(lineEdit()->text());
}

void DatePicker::paintEvent(QPaintEvent* event) {
  QDateEdit::paintEvent(event);
  // A soft bevel over the style's frame: raised outside, lowered inside.
  QPainter painter(this);
  const QRect inner = DrawBevel(painter, rect(), BevelCut::Raised);
  DrawBevel(painter, inner, BevelCut::Lowered);
}

void KeepLightFace(QWidget* control) {
  const QPalette light = control->style()->standardPalette();
  QPalette palette = control->palette();
  for (const auto role : {QPalette::Button, QPalette::Light, QPalette::Midlight, QPalette::Mid,
                          QPalette::Dark, QPalette::Shadow, QPalette::Base}) {
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
      palette.setColor(group, role, light.color(group, role));
    }
  }
  control->setPalette(palette);
}

}  // namespace yas

namespace yas {

int ClassicIndicatorStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                       const QWidget* widget) const {
  switch (metric) {
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
      return 13;
    case PM_CheckBoxLabelSpacing:
    case PM_RadioButtonLabelSpacing:
      return 4;
    default:
      return QProxyStyle::pixelMetric(metric, option, widget);
  }
}

}  // namespace yas
