// SPDX-License-Identifier: GPL-3.0-or-later
// The Kayıt Listesi window's pre-school draw page, driven offscreen: the draw list and
// the draw checked against the engine run on the same file read on its own, a list that
// changed before the draw, bad input, plan files, the files written, the projector, the
// keyboard.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <functional>
#include <memory>

#include "classlist/list_files.h"
#include "enrolment/rule_set.h"
#include "kura/draw.h"
#include "kura/plan.h"
#include "listwindow/kura_page.h"
#include "listwindow/kura_plan_editor.h"
#include "listwindow/list_model.h"
#include "listwindow/list_window.h"

namespace yas::listwindow {
namespace {

using namespace std::chrono;

// Applicants of a kindergarten. Months at 30 September 2025 (the 2019 rules count whole
// calendar months), by hand: 10 January 2020 is 68 months, each month later one less.
// Eight children in "5 yaş" (57–68), two of them placed without a draw; three in "4 yaş"
// (45–56), one in "3 yaş" (36–44); then one too young, a date that does not exist, a
// second application of the same child, and a 70-month child the list does not say was
// deferred.
constexpr const char* kApplicants =
    "Adı Soyadı;T.C. Kimlik No;Doğum Tarihi;Kayıt Alanı;Kurasız\n"
    "Ayşe Yılmaz;10000000001;10.01.2020;Evet;Evet\n"
    "Mehmet Öztürk;10000000002;10.02.2020;Evet;Hayır\n"
    "Zeynep Kılıç;10000000003;10.03.2020;Hayır;\n"
    "Can Şahin;10000000004;10.04.2020;Evet;\n"
    "Elif Çelik;10000000005;10.05.2020;Hayır;\n"
    "Ömer Güneş;10000000006;10.06.2020;Hayır;Evet\n"
    "İlayda Işık;10000000007;10.07.2020;Evet;\n"
    "Şükrü Ağaoğlu;10000000008;10.08.2020;Hayır;\n"
    "Deniz Aksoy;10000000009;10.02.2021;Evet;\n"
    "Ece Yıldız;10000000010;10.06.2021;Hayır;\n"
    "Emre Kaya;10000000011;10.09.2021;Hayır;\n"
    "Nil Ünal;10000000012;10.03.2022;Hayır;\n"
    "Bora Küçük;10000000013;10.03.2023;Hayır;\n"
    "Tarık Aydın;10000000014;31.02.2020;Hayır;\n"
    "Mehmet Öztürk;10000000002;10.02.2020;Evet;Hayır\n"
    "Gül Ertem;10000000015;10.11.2019;Hayır;\n";

constexpr const char* kSchool = "Çiçek Anaokulu";
constexpr const char* kSeed = "4 1 6 6 2 3 5";

std::vector<enrolment::RuleSet> InstalledRules() {
  std::vector<enrolment::RuleSet> sets;
  for (const char* id : {"2013", "2019"}) {
    auto loaded = enrolment::LoadRuleSet(std::string(YAS_RULES_DIR) + "/" + id + ".json");
    sets.push_back(std::get<enrolment::RuleSet>(loaded));
  }
  return sets;
}

// The plan the tests type into the page, as the engine takes it.
kura::Plan TypedPlan(int schoolYear = 2025) {
  kura::Plan plan = kura::DefaultPlan(kSchool, schoolYear, "2019");
  plan.groups[0].places = 5;
  plan.groups[0].sections = {{"A", 3}, {"B", 2}};
  plan.groups[1].places = 2;
  plan.groups[2].places = 1;
  return plan;
}

// The draw the engine makes of the file read by the class-list reader, not by the window.
struct Expected {
  kura::ApplicantList list;
  kura::ResolvedPlan plan;
  kura::DrawList draw;
};
Expected EngineDrawList(const QString& path, int schoolYear = 2025) {
  Expected e;
  auto opened = classlist::OpenList(QFile::encodeName(path).toStdString());
  auto& list = std::get<classlist::OpenedList>(opened);
  const auto rules = InstalledRules();
  classlist::ListOptions options;
  options.schoolYear = schoolYear;
  auto read = kura::ReadApplicants(*list.reader, rules[1], options);
  e.list = std::get<kura::ApplicantList>(std::move(read));
  e.plan = std::get<kura::ResolvedPlan>(kura::ResolvePlan(TypedPlan(schoolYear), e.list.header));
  e.draw = kura::MakeDrawList(e.list, e.plan);
  return e;
}

QString Q(const std::string& text) { return QString::fromStdString(text); }
// Texts compared as std::string, which GoogleTest prints readably.
std::string S(const QString& text) { return text.toStdString(); }
std::string S(const QStringList& texts) { return texts.join(QStringLiteral(" | ")).toStdString(); }

QStringList Row(const QTableWidget* table, int row) {
  QStringList cells;
  for (int c = 0; c < table->columnCount(); ++c) {
    cells << (table->item(row, c) != nullptr ? table->item(row, c)->text() : QString());
  }
  return cells;
}

// The window's last announcement: the notification that is its accessible face's last child.
QString Announcement(QWidget* window) {
  QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(window);
  QAccessibleInterface* last = frame->child(frame->childCount() - 1);
  return last != nullptr && last->role() == QAccessible::Notification ? last->text(QAccessible::Name) : QString();
}

// Whether a test is answering message boxes just now (Boxes).
bool& Answering() {
  static bool answering = false;
  return answering;
}

// Runs `action`, answering each message box that opens with `button` (its default one
// where none is named), and returns their texts.
QStringList Boxes(const std::function<void()>& action, QMessageBox::StandardButton button = QMessageBox::NoButton) {
  Answering() = true;
  QStringList texts;
  QTimer answerer;
  answerer.setInterval(10);
  QObject::connect(&answerer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    texts << box->text();
    QAbstractButton* press = button != QMessageBox::NoButton ? box->button(button) : box->defaultButton();
    if (press == nullptr) press = box->buttons().first();
    press->click();
  });
  answerer.start();
  action();
  Answering() = false;
  return texts;
}

class KuraWindowTest : public testing::Test {
 protected:
  QTemporaryDir dir;
  std::unique_ptr<ListWindow> window;
  QString path;
  QTimer unexpected_;

  void SetUp() override {
    // A modal window nothing answers fails the test at once, naming its text, and is
    // closed, so that the test goes on instead of waiting for ctest's timeout.
    unexpected_.setInterval(10);
    QObject::connect(&unexpected_, &QTimer::timeout, [] {
      auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (modal == nullptr || !modal->isVisible() || Answering()) return;
      const auto* box = qobject_cast<QMessageBox*>(modal);
      ADD_FAILURE() << "a window the test did not expect: \""
                    << (box != nullptr ? box->text() : modal->windowTitle()).toStdString() << "\"";
      modal->reject();
    });
    unexpected_.start();
    ASSERT_TRUE(dir.isValid());
    // 5 March 2025: the 2019 rules are in force and the school year is 2025–2026.
    window = std::make_unique<ListWindow>(InstalledRules(), 2025y / March / 5);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    path = dir.filePath(QStringLiteral("başvurular.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kApplicants);
  }
  void TearDown() override {
    window.reset();
    unexpected_.stop();
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
      EXPECT_FALSE(widget->isVisible()) << "left open: " << widget->objectName().toStdString();
    }
  }

  template <class T> T* Child(const char* name) const {
    T* child = window->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
  }
  KuraPage* Page() const { return dynamic_cast<KuraPage*>(Child<QScrollArea>("kuraPage")); }
  QTableWidget* Groups() const { return Child<QTableWidget>("kuraGroups"); }
  QLineEdit* Seed() const { return Child<QLineEdit>("kuraSeed"); }

  // Opens the applicants and types the plan TypedPlan() holds into the page.
  void OpenAndPlan() {
    window->OpenFile(path);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->loading(); }, 20000));
    auto* tabs = Child<QTabWidget>("tabs");
    tabs->setCurrentWidget(Page());
    Child<QLineEdit>("kuraSchool")->setText(QString::fromUtf8(kSchool));
    Groups()->item(0, 4)->setText(QStringLiteral("5"));
    Groups()->item(0, 5)->setText(QStringLiteral("A:3, B:2"));
    Groups()->item(1, 4)->setText(QStringLiteral("2"));
    Groups()->item(2, 4)->setText(QStringLiteral("1"));
  }
};

TEST_F(KuraWindowTest, DrawsTheListShownAsTheEngineDoes) {
  OpenAndPlan();
  const Expected e = EngineDrawList(path);
  // The page found the no-draw column by itself, as the engine does.
  EXPECT_EQ(S(Child<QComboBox>("kuraNoDrawColumn")->currentText()), "Kurasız");

  // The draw list: the fingerprint is the engine's, and every applicant is listed with the
  // engine's number, group and tier, those who cannot take part with its reason. The list
  // page's search and sorting change what it shows, not who takes part.
  Child<QLineEdit>("search")->setText(QStringLiteral("Ayşe"));
  window->model()->sort(0, Qt::DescendingOrder);
  EXPECT_TRUE(Page()->Prepare());
  EXPECT_EQ(S(Child<QLineEdit>("kuraFingerprint")->text()), e.draw.fingerprint);
  ASSERT_EQ(e.draw.applicants.size(), 12u);
  ASSERT_EQ(e.draw.excluded.size(), 4u);
  auto* drawList = Child<QTableWidget>("kuraDrawList");
  ASSERT_EQ(drawList->rowCount(), 16);
  for (std::size_t i = 0; i < e.draw.applicants.size(); ++i) {
    const kura::Applicant& a = e.draw.applicants[i];
    EXPECT_EQ(S(Row(drawList, static_cast<int>(i))),
              S(QStringList{QString::number(a.number), Q(e.plan.plan.groups[a.group].name), Q(e.plan.tiers[a.tier].name),
                           a.noDraw ? QStringLiteral("Evet") : QString(), Q(a.name), QString::number(a.months), QString()}));
  }
  for (std::size_t i = 0; i < e.draw.excluded.size(); ++i) {
    EXPECT_EQ(S(Row(drawList, static_cast<int>(12 + i)).last()), e.draw.excluded[i].reason);
  }
  EXPECT_EQ(S(Child<QLabel>("kuraCounts")->text()),
            "Kuraya katılan 12 çocuk (5 yaş: 8, 4 yaş: 3, 3 yaş: 1); katılamayan 4 çocuk.");
  EXPECT_FALSE(Child<QPushButton>("kuraProjector")->isEnabled());

  // The draw: the results table is the engine's draw, row for row.
  Seed()->setText(QString::fromUtf8(kSeed));
  Child<QLineEdit>("kuraPlace")->setText(QStringLiteral("Okul konferans salonu"));
  EXPECT_TRUE(Page()->DrawLots());
  const auto drawn = kura::Draw(e.plan, e.draw, kSeed);
  const auto& result = std::get<kura::DrawResult>(drawn);
  QList<QStringList> expected;
  for (std::size_t g = 0; g < result.groups.size(); ++g) {
    const kura::Group& group = e.plan.plan.groups[g];
    for (const auto* placements : {&result.groups[g].placed, &result.groups[g].reserve}) {
      for (const kura::Placement& p : *placements) {
        const kura::Applicant& a = e.draw.applicants[p.applicant];
        const char* outcome = p.outcome == kura::Outcome::Placed   ? "Asıl"
                              : p.outcome == kura::Outcome::NoDraw ? "Kurasız"
                                                                   : "Yedek";
        expected << QStringList{Q(group.name), QString::fromUtf8(outcome), QString::number(p.order),
                                p.section >= 0 ? Q(group.sections[p.section].name) : QString(),
                                QString::number(a.number), Q(a.name), Q(p.key)};
      }
    }
  }
  auto* results = Child<QTableWidget>("kuraResults");
  ASSERT_EQ(results->rowCount(), expected.size());
  for (int r = 0; r < results->rowCount(); ++r) EXPECT_EQ(S(Row(results, r)), S(expected[r])) << r;
  // The children without a draw come first in their group, with the places and sections.
  EXPECT_EQ(S(Row(results, 0).mid(0, 2)), "5 yaş | Kurasız");
  EXPECT_EQ(S(Row(results, 1).mid(0, 2)), "5 yaş | Kurasız");

  const QString said = QStringLiteral(
      "Kura çekildi. 5 yaş: 2 kurasız, 3 asıl, 3 yedek; 4 yaş: 2 asıl, 1 yedek; 3 yaş: 1 asıl, 0 yedek.");
  EXPECT_EQ(S(Child<QLabel>("kuraOutcome")->text()), S(said));
  EXPECT_EQ(S(Announcement(window.get())), S(said));
  EXPECT_TRUE(Child<QPushButton>("kuraProjector")->isEnabled());
}

TEST_F(KuraWindowTest, AListChangedAfterItsDrawListIsMadeAgainBeforeTheDraw) {
  OpenAndPlan();
  ASSERT_TRUE(Page()->Prepare());
  const QString before = Child<QLineEdit>("kuraFingerprint")->text();
  // A year later every child is twelve months older: other groups, another list.
  auto* year = Child<QComboBox>("year");
  year->setCurrentIndex(year->findData(2026));
  Seed()->setText(QString::fromUtf8(kSeed));
  QStringList said = Boxes([&] { EXPECT_FALSE(Page()->DrawLots()); });
  ASSERT_EQ(said.size(), 1);
  EXPECT_TRUE(said[0].contains(QStringLiteral("kura çekilmedi"))) << said[0].toStdString();
  const QString after = Child<QLineEdit>("kuraFingerprint")->text();
  EXPECT_NE(after, before);
  EXPECT_EQ(S(after), EngineDrawList(path, 2026).draw.fingerprint);
  EXPECT_EQ(Child<QTableWidget>("kuraResults")->rowCount(), 0);
  EXPECT_EQ(S(Seed()->text()), kSeed);

  // Drawn now, from the list shown; drawing again asks first, and "Hayır" keeps the result.
  EXPECT_TRUE(Page()->DrawLots());
  const int rows = Child<QTableWidget>("kuraResults")->rowCount();
  EXPECT_GT(rows, 0);
  Seed()->setText(QStringLiteral("başka bir tohum"));
  said = Boxes([&] { EXPECT_FALSE(Page()->DrawLots()); }, QMessageBox::No);
  ASSERT_EQ(said.size(), 1);
  EXPECT_TRUE(said[0].startsWith(QStringLiteral("Kura zaten çekildi.")));
  EXPECT_EQ(Child<QTableWidget>("kuraResults")->rowCount(), rows);
}

// Each fault is said in one box and loses nothing typed: the seed and the plan stay.
TEST_F(KuraWindowTest, BadInputIsSaidAndLosesNothing) {
  {
    // No list open yet.
    const QStringList said = Boxes([&] { EXPECT_FALSE(Page()->Prepare()); });
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].startsWith(QStringLiteral("Önce başvuru listesini açın"))) << said[0].toStdString();
  }
  OpenAndPlan();
  struct Case {
    const char* name;
    std::function<void()> change, undo;
    const char* message;  // the start of the box's text
  };
  auto* ownTiers = Child<QCheckBox>("kuraOwnTiers");
  auto* tiers = Child<QTableWidget>("kuraTiers");
  const Case cases[] = {
      {"no places", [&] { Groups()->item(1, 4)->setText(QStringLiteral("0")); },
       [&] { Groups()->item(1, 4)->setText(QStringLiteral("2")); }, "“4 yaş” grubuna yer sayısı yazılmamış."},
      {"months not a number", [&] { Groups()->item(2, 1)->setText(QStringLiteral("otuz altı")); },
       [&] { Groups()->item(2, 1)->setText(QStringLiteral("36")); },
       "“3 yaş” grubunun “En az ay” değeri 0 ile 1200 arasında bir tam sayı olmalı: “otuz altı”."},
      {"sections", [&] { Groups()->item(0, 5)->setText(QStringLiteral("A20")); },
       [&] { Groups()->item(0, 5)->setText(QStringLiteral("A:3, B:2")); }, "“5 yaş” grubunun şubeleri okunamadı"},
      {"sections not adding up", [&] { Groups()->item(0, 5)->setText(QStringLiteral("A:3, B:3")); },
       [&] { Groups()->item(0, 5)->setText(QStringLiteral("A:3, B:2")); },
       "Kura planı kullanılamıyor: “5 yaş” grubunun şubelerindeki"},
      {"overlapping ages", [&] { Groups()->item(1, 2)->setText(QStringLiteral("60")); },
       [&] { Groups()->item(1, 2)->setText(QStringLiteral("56")); }, "Kura planı kullanılamıyor: “5 yaş” ve “4 yaş”"},
      {"missing column",
       [&] {
         ownTiers->setChecked(true);
         tiers->insertRow(0);
         tiers->setItem(0, 0, new QTableWidgetItem(QStringLiteral("Kardeşi okulda olanlar")));
         tiers->setItem(0, 1, new QTableWidgetItem(QStringLiteral("Kardeş")));
       },
       [&] {
         tiers->setRowCount(0);
         ownTiers->setChecked(false);
       },
       "Kura planı bu listeye uygulanamıyor: listede “Kardeş” sütunu yok"},
      {"no school", [&] { Child<QLineEdit>("kuraSchool")->clear(); },
       [&] { Child<QLineEdit>("kuraSchool")->setText(QString::fromUtf8(kSchool)); }, "Okulun adı boş."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change();
    const QStringList said = Boxes([&] { EXPECT_FALSE(Page()->Prepare()); });
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].startsWith(QString::fromUtf8(c.message))) << said[0].toStdString();
    EXPECT_TRUE(Child<QLineEdit>("kuraFingerprint")->text().isEmpty());
    c.undo();
  }

  // An empty seed: a box, no result, and the seed field has the focus to type it in.
  ASSERT_TRUE(Page()->Prepare());
  Seed()->setText(QStringLiteral("   "));
  const QStringList said = Boxes([&] { EXPECT_FALSE(Page()->DrawLots()); });
  ASSERT_EQ(said.size(), 1);
  EXPECT_TRUE(said[0].startsWith(QStringLiteral("Kura tohumu boş"))) << said[0].toStdString();
  EXPECT_EQ(Child<QTableWidget>("kuraResults")->rowCount(), 0);
  EXPECT_FALSE(Child<QPushButton>("kuraSaveRecord")->isEnabled());
  EXPECT_EQ(window->focusWidget(), Seed());
  // Nothing typed was lost on the way.
  EXPECT_EQ(S(Groups()->item(0, 5)->text()), "A:3, B:2");
  EXPECT_EQ(S(Child<QLineEdit>("kuraSchool")->text()), kSchool);
}

TEST_F(KuraWindowTest, APlanSavedAndOpenedAgainIsTheSame) {
  OpenAndPlan();
  auto* ownTiers = Child<QCheckBox>("kuraOwnTiers");
  auto* tiers = Child<QTableWidget>("kuraTiers");
  ownTiers->setChecked(true);
  tiers->insertRow(0);
  tiers->setItem(0, 0, new QTableWidgetItem(QStringLiteral("Kayıt alanında oturanlar")));
  tiers->setItem(0, 1, new QTableWidgetItem(QStringLiteral("Kayıt Alanı")));
  tiers->setItem(0, 2, new QTableWidgetItem(QStringLiteral("Evet, E")));
  Child<QCheckBox>("kuraDeferredFirst")->setChecked(false);
  auto* editor = dynamic_cast<KuraPlanEditor*>(Child<QGroupBox>("kuraPlan"));
  ASSERT_NE(editor, nullptr);
  const auto typed = editor->ReadPlan(2025, "2019");
  ASSERT_TRUE(std::holds_alternative<kura::Plan>(typed)) << std::get<QString>(typed).toStdString();
  const QString file = dir.filePath(QStringLiteral("plan.json"));
  ASSERT_TRUE(Page()->SavePlan(file));

  // Emptied, then opened again: the same groups, tiers and columns, as the file holds them.
  const auto table = [](const QTableWidget* t) {
    std::vector<std::string> rows;
    for (int r = 0; r < t->rowCount(); ++r) rows.push_back(S(Row(t, r)));
    return rows;
  };
  const std::vector<std::string> groupsBefore = table(Groups());
  editor->ShowPlan(kura::DefaultPlan({}, 2025, "2019"));
  ASSERT_NE(table(Groups()), groupsBefore);
  ASSERT_TRUE(Page()->OpenPlan(file));
  EXPECT_EQ(table(Groups()), groupsBefore);
  EXPECT_EQ(S(Row(Groups(), 0)), "5 yaş | 57 | 68 | 71 | 5 | A:3, B:2");
  const auto opened = editor->ReadPlan(2025, "2019");
  ASSERT_TRUE(std::holds_alternative<kura::Plan>(opened));
  EXPECT_EQ(kura::PlanJson(std::get<kura::Plan>(opened)), kura::PlanJson(std::get<kura::Plan>(typed)));
  EXPECT_TRUE(ownTiers->isChecked());
  EXPECT_EQ(S(Row(tiers, 0)), "Kayıt alanında oturanlar | Kayıt Alanı | Evet, E");

  // A plan for another school year chooses that year in the window, so that the months
  // are counted as the plan says.
  kura::Plan later = TypedPlan(2026);
  QFile other(dir.filePath(QStringLiteral("2026.json")));
  ASSERT_TRUE(other.open(QIODevice::WriteOnly));
  other.write(QByteArray::fromStdString(kura::PlanJson(later)));
  other.close();
  ASSERT_TRUE(Page()->OpenPlan(other.fileName()));
  EXPECT_EQ(Child<QComboBox>("year")->currentData().toInt(), 2026);

  // A file that is no plan is refused, and the plan shown stays.
  QFile broken(dir.filePath(QStringLiteral("bozuk.json")));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("{\"school\": \"X\"");
  broken.close();
  const QStringList said = Boxes([&] { EXPECT_FALSE(Page()->OpenPlan(broken.fileName())); });
  ASSERT_EQ(said.size(), 1);
  EXPECT_TRUE(said[0].contains(QStringLiteral("dosya JSON değil"))) << said[0].toStdString();
  EXPECT_EQ(S(Row(Groups(), 0)), "5 yaş | 57 | 68 | 71 | 5 | A:3, B:2");
}

// Runs `action`, which opens a print preview, and returns the preview's count of pages
// and its frame; the preview is closed.
std::pair<int, QRect> Preview(const std::function<void()>& action) {
  Answering() = true;
  std::pair<int, QRect> seen{-1, {}};
  QTimer closer;
  closer.setInterval(20);
  QObject::connect(&closer, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible()) return;
    auto* pages = dialog->findChild<QPrintPreviewWidget*>();
    seen = {pages != nullptr ? pages->pageCount() : -1, dialog->frameGeometry()};
    dialog->reject();
  });
  closer.start();
  action();
  Answering() = false;
  return seen;
}

// The text of a PDF, as poppler's pdftotext gives it.
QString PdfText(const QString& file) {
  QProcess pdftotext;
  pdftotext.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-enc"), QStringLiteral("UTF-8"), file, QStringLiteral("-")});
  pdftotext.waitForFinished(30000);
  return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

QString Text(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST_F(KuraWindowTest, WritesTheRecordTheResultsAndThePublicList) {
  OpenAndPlan();
  ASSERT_TRUE(Page()->Prepare());
  Seed()->setText(QString::fromUtf8(kSeed));
  Child<QLineEdit>("kuraPlace")->setText(QStringLiteral("Okul konferans salonu"));
  Child<QLineEdit>("kuraSeedHow")->setText(QStringLiteral("Velilerin attığı zarlar"));
  ASSERT_TRUE(Page()->DrawLots());
  const QString fingerprint = Child<QLineEdit>("kuraFingerprint")->text();
  using Output = KuraPage::Output;

  // The record names the list's fingerprint, the seed and the room it was drawn in.
  const QString record = dir.filePath(QStringLiteral("tutanak.pdf"));
  ASSERT_TRUE(Page()->Export(Output::Record, record));
  const QString recordText = PdfText(record);
  for (const QString& part : {fingerprint, QString::fromUtf8(kSeed), QStringLiteral("Okul konferans salonu"),
                              QStringLiteral("Velilerin attığı zarlar"), QString::fromUtf8(kSchool)}) {
    EXPECT_TRUE(recordText.contains(part)) << part.toStdString();
  }

  // The preview shows the record's pages, within the screen.
  const auto [pages, frame] = Preview([&] { Child<QPushButton>("kuraPreview")->click(); });
  EXPECT_GE(pages, 1);
  EXPECT_TRUE(window->screen()->availableGeometry().contains(frame));

  // The results with names, the public list without: neither a name nor a T.C. number.
  const QString results = dir.filePath(QStringLiteral("sonuclar.csv"));
  const QString publicList = dir.filePath(QStringLiteral("ilan.csv"));
  ASSERT_TRUE(Page()->Export(Output::Results, results));
  ASSERT_TRUE(Page()->Export(Output::PublicList, publicList));
  EXPECT_TRUE(Text(results).contains(QStringLiteral("Ayşe Yılmaz")));
  EXPECT_TRUE(Text(publicList).contains(QStringLiteral("Ay*** Yıl***")));
  for (const QString& hidden : {QStringLiteral("Ayşe Yılmaz"), QStringLiteral("10000000001")}) {
    EXPECT_FALSE(Text(publicList).contains(hidden)) << hidden.toStdString();
  }
  const QString publicPdf = dir.filePath(QStringLiteral("ilan.pdf"));
  ASSERT_TRUE(Page()->Export(Output::PublicList, publicPdf));
  EXPECT_TRUE(PdfText(publicPdf).contains(QStringLiteral("Ay*** Yıl***")));
  EXPECT_FALSE(PdfText(publicPdf).contains(QStringLiteral("Yılmaz")));

  // The result kept for the check, and the draw list with names hidden.
  const QString json = dir.filePath(QStringLiteral("sonuc.json"));
  ASSERT_TRUE(Page()->Export(Output::ResultJson, json));
  EXPECT_TRUE(Text(json).contains(fingerprint));
  Child<QCheckBox>("kuraMasked")->setChecked(true);
  const QString drawList = dir.filePath(QStringLiteral("kura-listesi.csv"));
  ASSERT_TRUE(Page()->Export(Output::DrawList, drawList));
  EXPECT_TRUE(Text(drawList).contains(QStringLiteral("Me*** Özt***")));
  EXPECT_FALSE(Text(drawList).contains(QStringLiteral("Mehmet")));

  // A file of a kind the output is not written as: said, and nothing written.
  const QString wrong = dir.filePath(QStringLiteral("tutanak.xlsx"));
  const QStringList said = Boxes([&] { EXPECT_FALSE(Page()->Export(Output::Record, wrong)); });
  ASSERT_EQ(said.size(), 1);
  EXPECT_TRUE(said[0].contains(QStringLiteral(".pdf uzantılı"))) << said[0].toStdString();
  EXPECT_FALSE(QFile::exists(wrong));
}

TEST_F(KuraWindowTest, TheProjectorFillsTheScreenScrollsAndClosesWithEsc) {
  OpenAndPlan();
  ASSERT_TRUE(Page()->Prepare());
  Seed()->setText(QString::fromUtf8(kSeed));
  ASSERT_TRUE(Page()->DrawLots());
  Child<QPushButton>("kuraProjector")->click();
  QWidget* found = nullptr;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == QStringLiteral("kuraProjector") && widget->isVisible()) found = widget;
  }
  ASSERT_NE(found, nullptr);
  const QPointer<QWidget> projector(found);
  EXPECT_TRUE(projector->isFullScreen());
  auto* view = projector->findChild<QTextBrowser*>(QStringLiteral("kuraProjectorView"));
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(view->accessibleName().isEmpty());
  // Masked names, the fingerprint in groups of eight to read out, and the seed.
  const QString shown = view->toPlainText();
  const QString fingerprint = Child<QLineEdit>("kuraFingerprint")->text();
  EXPECT_TRUE(shown.contains(fingerprint.left(8) + u' ' + fingerprint.mid(8, 8)));
  EXPECT_TRUE(shown.contains(QString::fromUtf8(kSeed)));
  EXPECT_TRUE(shown.contains(QStringLiteral("Ay*** Yıl***")));
  EXPECT_FALSE(shown.contains(QStringLiteral("Yılmaz")));
  EXPECT_TRUE(shown.contains(QStringLiteral("Yedek")));
  // Sixteen rows in large type are more than a screen: the keys scroll it.
  QScrollBar* bar = view->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  QTest::keyClick(view, Qt::Key_Down);
  const int down = bar->value();
  EXPECT_GT(down, 0);
  QTest::keyClick(view, Qt::Key_PageDown);
  const int paged = bar->value();
  EXPECT_GT(paged, down);
  QTest::keyClick(view, Qt::Key_PageUp);
  EXPECT_LT(bar->value(), paged);
  QTest::keyClick(view, Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return projector.isNull(); }, 3000));

  // Left open, it closes with the window.
  QPointer<QWidget> again(Page()->ShowProjector());
  ASSERT_FALSE(again.isNull());
  ASSERT_TRUE(again->isVisible());
  window->close();
  EXPECT_TRUE(QTest::qWaitFor([&] { return again.isNull(); }, 3000));
}

TEST_F(KuraWindowTest, EveryControlHasANameAndTabGoesThroughThePageInOrder) {
  OpenAndPlan();
  ASSERT_TRUE(Page()->Prepare());
  Seed()->setText(QString::fromUtf8(kSeed));
  ASSERT_TRUE(Page()->DrawLots());
  for (QWidget* widget : Page()->findChildren<QWidget*>()) {
    if (!widget->isVisible() || widget->focusPolicy() == Qt::NoFocus) continue;
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name).isEmpty())
        << widget->metaObject()->className() << " " << widget->objectName().toStdString();
  }
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  // The tab's letter opens the page; from its tab, Tab walks the steps in order.
  Child<QComboBox>("year")->setFocus();
  auto* tabs = Child<QTabWidget>("tabs");
  tabs->setCurrentIndex(0);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_U, Qt::AltModifier);
  ASSERT_EQ(tabs->currentWidget(), Page());
  tabs->tabBar()->setFocus();
  QStringList order;
  for (int i = 0; i < 30 && order.size() < 29; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    order << QApplication::focusWidget()->objectName();
  }
  // The tiers' table and buttons are off until the tiers are set by hand.
  EXPECT_EQ(order.join(u' ').toStdString(),
            "kuraSchool kuraGroups kuraAddGroup kuraRemoveGroup kuraOwnTiers kuraNoDrawColumn kuraDeferredColumn "
            "kuraDeferredFirst kuraOpenPlan kuraSavePlan kuraPrepare kuraFingerprint kuraDrawList kuraMasked "
            "kuraSaveDrawList kuraSeed kuraSeedHow kuraPlace kuraDate kuraTime kuraDraw kuraResults kuraPreview "
            "kuraSaveRecord kuraProjector kuraSaveResults kuraSavePublic kuraSaveJson year");
  // The seed's letter reaches it from anywhere on the page.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::AltModifier);
  EXPECT_EQ(QApplication::focusWidget(), Seed());
}

}  // namespace
}  // namespace yas::listwindow
