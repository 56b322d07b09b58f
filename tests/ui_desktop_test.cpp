// SPDX-License-Identifier: GPL-3.0-or-later
// The window on other desktops: its place on small or scaled screens, the signature
// where windows cannot be shaped, and its texts under a dark palette and a large font.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <cmath>
#include <map>

#include "tests/window_test_support.h"
#include "ui/Unit1.h"
#include "ui/application.h"
#include "ui/controls.h"
#include "ui/desktop_signature.h"

namespace yas {
namespace {

using namespace std::chrono;
using namespace Qt::StringLiterals;

// Where a window goes. Rows: the form's window on a 1024 x 768 screen (centred, as at
// 96 dpi), the same at scale factor 2 (512 x 384 logical: too wide, so at the top-left
// corner), a screen just as wide as the window, a panel that takes the top of the
// screen, a screen too short only, and a second screen too small.
TEST(PlaceOnScreen, CentresWhatFitsAndShowsTheTopLeftOfWhatDoesNot) {
  struct Row {
    const char* name;
    QSize size;
    QRect available;
    QPoint corner;
  };
  const Row rows[] = {
      {"fits", {642, 354}, {0, 0, 1024, 768}, {191, 207}},
      {"scale 2", {642, 354}, {0, 0, 512, 384}, {0, 0}},
      {"exactly as wide", {642, 354}, {0, 0, 642, 400}, {0, 23}},
      {"below a panel", {642, 354}, {0, 30, 1024, 738}, {191, 222}},
      {"too short only", {642, 354}, {100, 20, 1024, 300}, {100, 20}},
      {"on a second screen", {642, 354}, {1024, 0, 512, 384}, {1024, 0}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(PlaceOnScreen(row.size, row.available), row.corner) << row.name;
  }
}

// Where windows cannot be shaped, the signature is its red letters on a transparent
// window: no box, whatever lies beneath shows between the letters.
TEST(DesktopSignatureCutout, TransparencyShowsOnlyTheLetters) {
  DesktopSignature signature({50, 200}, u"Kemrit ORVAK"_s, SignatureFont(), QColor(Qt::red),
                             DesktopSignature::Cutout::Transparency);
  EXPECT_TRUE(signature.testAttribute(Qt::WA_TranslucentBackground));
  EXPECT_TRUE(signature.mask().isEmpty()) << "not shaped";
  EXPECT_EQ(signature.pos(), QPoint(50, 200));

  QImage picture(signature.size(), QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  signature.render(&picture, {}, {}, QWidget::DrawChildren);
  int red = 0, clear = 0, other = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const QColor pixel = picture.pixelColor(x, y);
      if (pixel.alpha() == 0) {
        ++clear;
      } else if (pixel == QColor(Qt::red)) {
        ++red;
      } else {
        ++other;
      }
    }
  }
  EXPECT_GT(red, 100) << "the letters";
  EXPECT_GT(clear, 2 * red) << "the space between them";
  EXPECT_EQ(other, 0) << "one-bit glyph edges, no box colour";
}

// The WCAG contrast ratio of two colours, 1 to 21.
double Contrast(QColor a, QColor b) {
  const auto luminance = [](QColor c) {
    const auto channel = [](double v) {
      return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of a text as drawn: in the part of the window's picture where the text
// lies, the most frequent colour is the background, and the colour that stands out
// from it most is the text's.
double DrawnContrast(const QImage& window, const QRect& part) {
  std::map<QRgb, int> counts;
  for (int y = part.top(); y <= part.bottom(); ++y) {
    for (int x = part.left(); x <= part.right(); ++x) ++counts[window.pixel(x, y)];
  }
  QRgb background = 0;
  int most = 0;
  for (const auto& [rgb, count] : counts) {
    if (count > most) std::tie(background, most) = std::tie(rgb, count);
  }
  double best = 1;
  for (const auto& [rgb, count] : counts) best = std::max(best, Contrast(rgb, background));
  return best;
}

// Every text of the window, each within the part of the window where only it and its
// background are drawn (inside a button's frame, right of a box's indicator, inside a
// status panel's bevel).
std::map<std::string, double> TextContrasts(TF1& w) {
  w.Timer1->stop();
  w.HicriTime->stop();
  w.Timer1Timer();
  w.DateTimePicker1->setDate({2018, 3, 15});
  AnswerBoxes([&] { w.Button1->click(); });
  QCoreApplication::processEvents();
  const QImage picture = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const auto inWindow = [&](QWidget* control, QRect part) {
    return QRect(control->mapTo(&w, part.topLeft()), part.size());
  };
  const auto inset = [](QWidget* control, int dx, int dy) {
    return control->rect().adjusted(dx, dy, -dx, -dy);
  };
  const auto textPart = [](QWidget* box) { return box->rect().adjusted(18, 0, 0, 0); };
  std::map<std::string, double> contrasts;
  const std::pair<const char*, QRect> parts[] = {
      {"Hesapla", inWindow(w.Button1, inset(w.Button1, 12, 10))},
      {"Çıkış", inWindow(w.Button2, inset(w.Button2, 14, 4))},
      {"CheckBox1", inWindow(w.CheckBox1, textPart(w.CheckBox1))},
      {"HicriBtn", inWindow(w.HicriBtn, textPart(w.HicriBtn))},
      {"RumiBtn", inWindow(w.RumiBtn, textPart(w.RumiBtn))},
      {"picker", inWindow(w.DateTimePicker1, inset(w.DateTimePicker1, 6, 6).adjusted(0, 0, -20, 0))},
      {"Label1", inWindow(w.Label1, w.Label1->rect())},
      {"Label2", inWindow(w.Label2, w.Label2->rect())},
      {"Label3", inWindow(w.Label3, w.Label3->rect())},
      {"Label4", inWindow(w.Label4, w.Label4->rect())},
      {"status panel 0", inWindow(w.StatusBar1->Panel(0), inset(w.StatusBar1->Panel(0), 2, 2))},
      {"status panel 1", inWindow(w.StatusBar1->Panel(1), inset(w.StatusBar1->Panel(1), 2, 2))},
  };
  for (const auto& [name, part] : parts) contrasts[name] = DrawnContrast(picture, part);
  return contrasts;
}

// A dark system palette (as qt6ct's "darker" scheme gives) and an 11-point system font.
class DarkDesktop : public WindowTest {
 protected:
  void TearDown() override {
    WindowTest::TearDown();
    QApplication::setPalette(savedPalette_);
    QApplication::setFont(savedFont_);
  }
  void GoDark() {
    QApplication::setPalette(QPalette(QColor(53, 53, 53), QColor(53, 53, 53)));
    QFont font = QApplication::font();
    font.setPointSize(11);
    QApplication::setFont(font);
  }

 private:
  QPalette savedPalette_ = QApplication::palette();
  QFont savedFont_ = QApplication::font();
};

// Every text keeps at least the contrast it has in the light palette, and each status
// panel's text fits inside its bevel, at the system's size or smaller.
TEST_F(DarkDesktop, TextsKeepTheirContrastAndFit) {
  clock.Set(2024y / June / 10);
  OpenAndShow();
  const auto light = TextContrasts(*window);
  window.reset();

  GoDark();
  ASSERT_LT(QApplication::palette().color(QPalette::Button).lightness(), 80);
  OpenAndShow();
  const auto dark = TextContrasts(*window);
  for (const auto& [name, contrast] : light) {
    SCOPED_TRACE(name);
    EXPECT_GE(contrast, 2.0) << "a text is drawn";
    EXPECT_GE(dark.at(name), contrast - 0.05) << "light " << contrast << ", dark " << dark.at(name);
  }

  StatusBar& bar = *window->StatusBar1;
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    QLabel* panel = bar.Panel(i);
    const QFontMetrics metrics(panel->font());
    const QRect room = panel->contentsRect().adjusted(0, 1, 0, -1);
    EXPECT_LE(metrics.height(), room.height());
    EXPECT_LE(metrics.horizontalAdvance(panel->text()), room.width());
    EXPECT_LE(panel->font().pointSizeF(), 11.0);
  }
  // The widest text is made smaller; no text is left larger than the system's size.
  EXPECT_LT(bar.Panel(0)->font().pointSizeF(), 11.0);
}

}  // namespace
}  // namespace yas
