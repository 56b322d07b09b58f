// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Unit1.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <span>
#include <string_view>

#include "ui/accessibility.h"
#include "ui/application.h"
#include "ui/built_icon.h"
#include "ui/controls.h"
#include "ui/desktop_signature.h"
#include "ui/qt_dates.h"
#include "ui/window_hints.h"

using namespace Qt::StringLiterals;

namespace yas {

TF1* F1 = nullptr;

namespace {

// The colours the form names.
constexpr QRgb clMedGray = qRgb(160, 160, 164);
constexpr QRgb clLime = qRgb(0, 255, 0);
constexpr QRgb clNavy = qRgb(0, 0, 128);
constexpr QRgb clYellow = qRgb(255, 255, 0);
constexpr QRgb clMaroon = qRgb(128, 0, 0);
constexpr QRgb clGray = qRgb(128, 128, 128);
constexpr QRgb clSilver = qRgb(192, 192, 192);
constexpr QRgb clGreen = qRgb(0, 128, 0);
constexpr QRgb clBlack = qRgb(0, 0, 0);
constexpr QRgb clRed = qRgb(255, 0, 0);

// The form's faces, each with the faces that stand in for it where it is not installed:
// fonts-liberation's twins of the same metrics. MS Sans Serif has no free counterpart;
// Arial's widths are close to its own, where fontconfig's default sans face would not let
// texts fit their controls.
constexpr std::u16string_view kTimes[] = {u"Times New Roman", u"Liberation Serif"};
constexpr std::u16string_view kArialNarrow[] = {u"Arial Narrow", u"Liberation Sans Narrow"};
constexpr std::u16string_view kMsSansSerif[] = {u"MS Sans Serif", u"Arial", u"Liberation Sans"};

// The first of a face and its stand-ins that is installed, or the face's own name for
// fontconfig to map. Qt is asked for an installed name: for a name that only fontconfig's
// aliases know it first sorts every installed face into a fallback list, a few
// milliseconds per face at start-up.
QString InstalledFace(std::span<const std::u16string_view> names) {
  static const QStringList installed = QFontDatabase::families();
  for (const auto name : names) {
    const QString family = QString::fromUtf16(name.data(), qsizetype(name.size()));
    if (installed.contains(family, Qt::CaseInsensitive)) return family;
  }
  return QString::fromUtf16(names.front().data(), qsizetype(names.front().size()));
}

enum class Style { Plain, Bold, BoldItalic };

QFont PixelFont(std::span<const std::u16string_view> face, int pixels, Style style = Style::Plain) {
  QFont font(InstalledFace(face));
  font.setPixelSize(pixels);
  font.setBold(style != Style::Plain);
  font.setItalic(style == Style::BoldItalic);
  return font;
}

// Sets a control's font and the colour of its text.
void SetFont(QWidget* control, const QFont& font, QRgb color) {
  control->setFont(font);
  QPalette palette = control->palette();
  for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
    palette.setColor(role, QColor(color));
  }
  control->setPalette(palette);
}

void SetBackground(QWidget* control, QPalette::ColorRole role, QRgb color) {
  QPalette palette = control->palette();
  palette.setColor(role, QColor(color));
  control->setPalette(palette);
}

// Names a control after its field and puts it at its place within the parent's client area.
template <class Control>
Control* Place(Control* control, const char* name, QRect geometry) {
  control->setObjectName(QString::fromLatin1(name));
  control->setGeometry(geometry);
  return control;
}

template <class Control>
Control* Name(Control* control, const char* name) {
  control->setObjectName(QString::fromLatin1(name));
  return control;
}

// Names a label and puts its top-left corner at `topLeft`; it keeps the size of its text.
Label* PlaceLabel(Label* label, const char* name, QPoint topLeft) {
  label->setObjectName(QString::fromLatin1(name));
  label->move(topLeft);
  return label;
}

QTimer* MakeTimer(QObject* owner, const char* name) {
  auto* timer = new QTimer(owner);
  timer->setObjectName(QString::fromLatin1(name));
  timer->setInterval(100);
  return timer;
}

int CharacterCount(const QString& text) { return static_cast<int>(text.toUcs4().size()); }

// A slot that runs the window's handler `name` through RunHandler.
auto Guarded(TF1* window, std::string_view name, void (TF1::*handler)()) {
  return [window, name, handler] { RunHandler(name, [window, handler] { (window->*handler)(); }); };
}

}  // namespace

// The window's controls as the calculate command sees them.
class TF1::Controls final : public CalculateControls {
 public:
  explicit Controls(TF1& window) : window_{window} {}

  // Whether the command has written the age since the last call.
  bool TakeResultsWritten() { return std::exchange(resultsWritten_, false); }

  DateValue DateTimePicker1Date() const override {
    return FromQDate(window_.DateTimePicker1->date());
  }
  void FocusDateTimePicker1() override { window_.DateTimePicker1->setFocus(Qt::OtherFocusReason); }
  bool CheckBox1Checked() const override { return window_.CheckBox1->isChecked(); }
  void SetCheckBox1Checked(bool checked) override { window_.CheckBox1->setChecked(checked); }
  bool HicriBtnChecked() const override { return window_.HicriBtn->isChecked(); }
  bool RumiBtnChecked() const override { return window_.RumiBtn->isChecked(); }
  void SetLabel1Caption(const std::string& text) override {
    window_.Label1->SetCaption(text);
    resultsWritten_ = true;
  }
  void SetLabel2Caption(const std::string& text) override { window_.Label2->SetCaption(text); }
  void SetLabel4Caption(const std::string& text) override {
    window_.Label4->SetCaption(text);
    resultsWritten_ = true;
  }
  CaptionLabel& Label5() override { return *window_.Label5; }
  void ShowMessage(const std::string& text) override {
    ShowMessageBox(&window_, QString::fromStdString(text));
  }

 private:
  TF1& window_;
  bool resultsWritten_ = false;
};

TF1::TF1(const Clock& clock, DateSettings settings, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      settings_{std::move(settings)},
      dates_{clock, ShortDateOrder(settings_.shortFormat)},
      controls_{std::make_unique<Controls>(*this)},
      announcer_{new Announcer(this)} {
  InstallAccessibleFaces();
  LoadSignatureFace();
  setObjectName(u"F1"_s);
  setWindowTitle(u"  Orvak Yaş Hesaplamaları 1.0.0.1"_s);
  // The sizes an X title bar asks a scalable icon for.
  setWindowIcon(BuiltIcon(u"yashesap"_s, {16, 32, 64, 128}));
  SetFont(this, PixelFont(kMsSansSerif, 11), clBlack);
  SetBackground(this, QPalette::Window, clMedGray);
  setFixedSize(642, 354);
  // A tool window is no main window to Qt; this one is, and closing it ends the program.
  setAttribute(Qt::WA_QuitOnClose);

  // The form: each control with its parent, place, size, font, colours and text.
  Button1 = Place(new QPushButton(u"Hesapla"_s, this), "Button1", {392, 57, 105, 44});
  SetFont(Button1, PixelFont(kTimes, 21, Style::BoldItalic), clMaroon);
  KeepLightFace(Button1);

  DateTimePicker1 = Place(new DatePicker(this), "DateTimePicker1", {8, 56, 377, 45});
  DateTimePicker1->setLocale(settings_.locale);
  DateTimePicker1->setDisplayFormat(QString::fromStdString(settings_.longFormat));
  DateTimePicker1->setDateRange(ToQDate(FromYmd(kFirstDate)), ToQDate(FromYmd(kLastDate)));
  SetFont(DateTimePicker1, PixelFont(kArialNarrow, 32, Style::Bold), clGray);
  KeepLightFace(DateTimePicker1);
  SetBackground(DateTimePicker1, QPalette::Base, clLime);
  DateTimePicker1->setAccessibleName(u"Doğum tarihi"_s);

  Label4 = PlaceLabel(new Label({}, this), "Label4", {24, 120});
  SetFont(Label4, PixelFont(kTimes, 37, Style::BoldItalic), clNavy);
  Label2 = PlaceLabel(new Label({}, this), "Label2", {16, 210});
  SetFont(Label2, PixelFont(kTimes, 13, Style::BoldItalic), clYellow);
  Label1 = PlaceLabel(new Label({}, this), "Label1", {16, 172});
  SetFont(Label1, PixelFont(kTimes, 29, Style::BoldItalic), clNavy);

  Timer1 = MakeTimer(this, "Timer1");

  StatusBar1 = Name(new StatusBar(this, {0, 354 - 19, 642, 19}), "StatusBar1");
  SetBackground(StatusBar1, QPalette::Window, clSilver);

  Panel1 = Name(new Panel(this, {0, 0, 642, 41}, BevelCut::Raised, BevelCut::Raised, 0,
                          QColor(clGray)),
                "Panel1");
  CheckBox1 = Place(new QCheckBox(u"30 Eylül tarihi için hesapla"_s, Panel1->ClientArea()),
                    "CheckBox1", {12, 11, 285, 17});
  SetFont(CheckBox1, PixelFont(kTimes, 13, Style::BoldItalic), clBlack);
  KeepLightFace(CheckBox1);
  CheckBox1->setToolTip(u"Bu seçenek Anaokulları ve  İlkokullar için kullanılmalıdır."_s);
  Button2 = Place(new QPushButton(u"Çıkış"_s, Panel1->ClientArea()), "Button2", {555, 9, 75, 20});
  SetFont(Button2, PixelFont(kMsSansSerif, 11, Style::Bold), clBlack);
  KeepLightFace(Button2);

  Bevel1 = Place(new Bevel(this), "Bevel1", {8, 109, 489, 180});

  Label3 = PlaceLabel(new Label(u"Doğum Tarihiniz"_s, this), "Label3", {12, 40});
  SetFont(Label3, PixelFont(kTimes, 15, Style::BoldItalic), clLime);

  Panel2 = Name(new Panel(this, {0, 354 - 19 - 39, 642, 39}, BevelCut::Lowered,
                          BevelCut::Lowered, 1, QColor(clGreen)),
                "Panel2");
  SetFont(Panel2, PixelFont(kTimes, 19, Style::BoldItalic), clYellow);

  Label6 = PlaceLabel(new Label(u"Label6"_s, this), "Label6", {440, 264});
  Label6->hide();

  Label5 = PlaceLabel(new Label(u"Orvak Yaş Hesaplama Programı"_s, Panel2->ClientArea()),
                      "Label5", {280, 8});

  HicriTime = MakeTimer(this, "HicriTime");

  // The two radio buttons at 512, 112 and 512, 136 of the window.
  CalendarChoice = Name(new ChoiceGroup(this, {512, 112, 113, 41}), "CalendarChoice");
  CalendarChoice->setAccessibleName(u"Takvim"_s);
  HicriBtn = Place(new QRadioButton(u"Hicri Takvime Çevir"_s, CalendarChoice), "HicriBtn",
                   {0, 0, 113, 17});
  RumiBtn = Place(new QRadioButton(u"Rumi Takvime Çevir"_s, CalendarChoice), "RumiBtn",
                  {0, 24, 113, 17});
  // Their texts are the window's black.
  KeepLightFace(HicriBtn);
  KeepLightFace(RumiBtn);

  SpeedButton1 = Place(new QToolButton(this), "SpeedButton1", {600, 264, 31, 30});
  SpeedButton1->setIcon(BuiltIcon(u"yashesap"_s, {24, 48}));
  SpeedButton1->setIconSize({24, 24});
  SpeedButton1->setAutoRaise(true);
  SpeedButton1->setFocusPolicy(Qt::NoFocus);
  SpeedButton1->setAccessibleName(u"Program simgesi"_s);
  SpeedButton1->hide();

  auto* indicatorStyle = new ClassicIndicatorStyle;
  indicatorStyle->setParent(this);
  for (QWidget* control : std::initializer_list<QWidget*>{CheckBox1, HicriBtn, RumiBtn}) {
    control->setStyle(indicatorStyle);
  }

  connect(Button1, &QPushButton::clicked, this, Guarded(this, "Button1Click", &TF1::Button1Click));
  connect(Button2, &QPushButton::clicked, this, Guarded(this, "Button2Click", &TF1::Button2Click));
  connect(SpeedButton1, &QToolButton::clicked, this,
          Guarded(this, "SpeedButton1Click", &TF1::SpeedButton1Click));
  connect(Timer1, &QTimer::timeout, this, Guarded(this, "Timer1Timer", &TF1::Timer1Timer));
  connect(HicriTime, &QTimer::timeout, this, Guarded(this, "HicriTimeTimer", &TF1::HicriTimeTimer));
  connect(HicriBtn, &QRadioButton::toggled, this, &TF1::UpdateRadioTabStops);
  connect(RumiBtn, &QRadioButton::toggled, this, &TF1::UpdateRadioTabStops);

  setTabOrder(Button1, DateTimePicker1);
  setTabOrder(DateTimePicker1, CheckBox1);
  setTabOrder(CheckBox1, Button2);
  setTabOrder(Button2, HicriBtn);
  setTabOrder(HicriBtn, RumiBtn);
  UpdateRadioTabStops();

  move(PlaceOnScreen(size(), screen()->availableGeometry()));

  FormCreate();
  Button1->setFocus(Qt::OtherFocusReason);
  Timer1->start();
  HicriTime->start();
}

TF1::~TF1() = default;

void TF1::FormCreate() {
  PaintDesktopSignature(50, 200, u"Kemrit ORVAK"_s);
  DateTimePicker1->setDate(ToQDate(dates_.Today()));
  StatusBar1->SetPanelText(0, u"%1 Yıl. %2 Ay. %3 Gün"_s.arg(0).arg(0).arg(0));
}

void TF1::FormClick() { Label6->show(); }

void TF1::Button1Click() {
  // A press while the command's own message box is open (a screen reader's press
  // action reaches the button past the box) would start a second command inside it.
  if (calculating_) return;
  calculating_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{calculating_};

  // The command counts from the date the picker shows.
  DateTimePicker1->Settle();
  controls_->TakeResultsWritten();
  yas::Button1Click(*controls_, dates_);
  if (controls_->TakeResultsWritten()) AnnounceResults();
}

void TF1::AnnounceResults() {
  QStringList texts;
  for (const Label* result : {Label4, Label1, Label2}) {
    // Heard as one text: the advice's line breaks become spaces.
    const QString text = WithLineBreaks(result->Caption()).replace(u'\n', u' ').trimmed();
    if (!text.isEmpty()) texts << text;
  }
  announcer_->Announce(texts.join(u' '));
}

void TF1::Button2Click() { close(); }

void TF1::Timer1Timer() {
  StatusBar1->SetPanelText(0, u"......!!.."_s + QString::fromUtf8(ContactAddress) + u"..!......"_s);
  const QString date = CheckBox1->isChecked()
                           ? u"30.09."_s + QString::number(dates_.CurrentYear())
                           : ShortDateText(settings_, dates_.Today());
  StatusBar1->SetPanelText(1, u" "_s + date + u" tarihi için değerlendirilir"_s);
}

void TF1::HicriTimeTimer() {
  const int left = Label5->x();
  Label6->SetCaption(u"Left = "_s + QString::number(left));
  int moved = left - 2;
  if (moved <= -10 * CharacterCount(Label5->Caption())) moved = 635;
  Label5->move(moved, Label5->y());
}

void TF1::SpeedButton1Click() {}

void TF1::PaintDesktopSignature(int x, int y, const QString& text) {
  signature_ = std::make_unique<DesktopSignature>(QPoint{x, y}, text, SignatureFont(),
                                                  QColor(clRed));
  signature_->show();
}

void TF1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Before the window is mapped, so that the window manager reads the hints at once.
  SetNoWindowButtons(this);
}

void TF1::mousePressEvent(QMouseEvent* event) {
  pressedOnSurface_ =
      event->button() == Qt::LeftButton && IsOwnSurface(event->position().toPoint());
  event->accept();
}

void TF1::mouseReleaseEvent(QMouseEvent* event) {
  const bool click = pressedOnSurface_ && event->button() == Qt::LeftButton &&
                     IsOwnSurface(event->position().toPoint());
  pressedOnSurface_ = false;
  event->accept();
  if (click) RunHandler("FormClick", [this] { FormClick(); });
}

bool TF1::IsOwnSurface(QPoint point) const {
  // Qt hands the window the clicks that labels, panels and the bevel ignore, so the
  // point decides: it must lie on no visible control. Bevel1 is a control covering its
  // whole rectangle, so the inside of its frame counts as the bevel. The box holding
  // the radio buttons is no control of the form: between them lies the window.
  if (!rect().contains(point)) return false;
  const QWidget* hit = childAt(point);
  return hit == nullptr || hit == CalendarChoice;
}

void TF1::UpdateRadioTabStops() {
  for (QRadioButton* button : {HicriBtn, RumiBtn}) {
    button->setFocusPolicy(button->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
  }
}

}  // namespace yas
