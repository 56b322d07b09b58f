// SPDX-License-Identifier: GPL-3.0-or-later
// The class-list window driven offscreen: lists opened, recomputed on a change of year or
// rule set, filtered and sorted, error rows, children added by hand, export, bad files.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <thread>
#include <vector>

#include "classlist/class_list.h"
#include "classlist/list_files.h"
#include "enrolment/rule_set.h"
#include "listwindow/add_child_dialog.h"
#include "listwindow/list_model.h"
#include "listwindow/list_window.h"
#include "listwindow/turkish_text.h"
#include "listwindow/window_parts.h"
#include "tests/built_icon_check.h"

// Waits for `condition` while events run, failing the test if it never holds: Qt's QTRY
// macros only return from a GoogleTest body, failing nothing.
#define WAIT_FOR(condition, ...) \
  ASSERT_TRUE(QTest::qWaitFor([&] { return static_cast<bool>(condition); } __VA_OPT__(, ) __VA_ARGS__)) << #condition

namespace yas::listwindow {
namespace {

using namespace std::chrono;

std::vector<enrolment::RuleSet> InstalledRules() {
  std::vector<enrolment::RuleSet> sets;
  for (const char* id : {"2013", "2019"}) {
    auto loaded = enrolment::LoadRuleSet(std::string(YAS_RULES_DIR) + "/" + id + ".json");
    sets.push_back(std::get<enrolment::RuleSet>(loaded));
  }
  return sets;
}

// A class as a school exports it, with a blank line and two dates the engine refuses.
// Months at 30 September 2025 under the 2019 rules (whole calendar months) and under the
// 2013 rules (days / 30.4375), worked out by hand and with Python's datetime.
constexpr const char* kClass =
    "Sıra No;Adı Soyadı;Doğum Tarihi\r\n"
    "1;Çağrı Güneş;15.03.2018\r\n"    // 90 months
    "2;İlayda Işık;10.10.2019\r\n"    // 71
    "3;Şükrü Öztürk;01.01.2020\r\n"   // 68
    "4;Ömer Çelik;31.02.2019\r\n"     // no such day
    "\r\n"
    "5;IŞIK Ayşe;20.05.2021\r\n"      // 52
    "10;Zeynep Kılıç;5.3.18\r\n";     // two-digit year

// Every message box and dialog that opens, answered in turn: each step waits for a modal
// widget it accepts, then acts on it. Steps left over fail the test. The action runs
// outside the timer's handler, so that boxes it opens are answered too.
struct Step {
  std::function<bool(QWidget*)> accepts;
  std::function<void(QWidget*)> act;
};

// How many ModalSteps are answering now; a modal widget that opens while none is fails
// the test (see ListWindowTest).
int& StepsAnswering() {
  static int answering = 0;
  return answering;
}

class ModalSteps {
 public:
  explicit ModalSteps(std::vector<Step> steps) : steps_(std::move(steps)) {
    ++StepsAnswering();
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr || !modal->isVisible() || next_ >= steps_.size()) return;
      if (modal == acted_ || !steps_[next_].accepts(modal)) return;
      acted_ = modal;
      QTimer::singleShot(0, modal, [act = steps_[next_].act, target = QPointer<QWidget>(modal), this] {
        if (target) act(target);
        acted_ = nullptr;
      });
      ++next_;
    });
    timer_.start(20);
  }
  ~ModalSteps() {
    --StepsAnswering();
    EXPECT_EQ(next_, steps_.size()) << "steps not taken";
  }

 private:
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  QWidget* acted_ = nullptr;  // the widget a step is acting on
  QTimer timer_;
};

// Answers a message box with `button` (its accepting one when empty), keeping its text.
Step Box(QString* text, const QString& button = {}) {
  return {[](QWidget* modal) { return qobject_cast<QMessageBox*>(modal) != nullptr; },
          [text, button](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (text != nullptr) *text = box->text();
            for (QAbstractButton* b : box->buttons()) {
              if (button.isEmpty() ? box->buttonRole(b) == QMessageBox::AcceptRole : b->text() == button) {
                b->click();
                return;
              }
            }
            ADD_FAILURE() << "no button " << button.toStdString() << " in " << box->text().toStdString();
            box->reject();
          }};
}

// Fills the fields of "Çocuk Ekle" (an empty text clears one) and presses "Ekle";
// or closes the dialog with "Vazgeç" when `fields` is empty.
Step AddChild(std::vector<std::pair<int, QString>> fields, std::function<void(AddChildDialog*)> check = {}) {
  return {[](QWidget* modal) { return dynamic_cast<AddChildDialog*>(modal) != nullptr; },
          [fields = std::move(fields), check = std::move(check)](QWidget* modal) {
            auto* dialog = dynamic_cast<AddChildDialog*>(modal);
            if (check) check(dialog);
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            if (fields.empty()) {
              buttons->button(QDialogButtonBox::Cancel)->click();
              return;
            }
            for (const auto& [field, text] : fields) {
              dialog->findChild<QLineEdit*>(QStringLiteral("field%1").arg(field))->setText(text);
            }
            buttons->button(QDialogButtonBox::Ok)->click();
          }};
}

class ListWindowTest : public testing::Test {
 protected:
  QTemporaryDir dir;
  std::unique_ptr<ListWindow> window;
  QTimer unexpected_;

  void SetUp() override {
    // A message box or dialog that nothing answers fails the test at once, naming its
    // text, and is closed, so that the test goes on instead of waiting for ctest's timeout.
    unexpected_.setInterval(10);
    QObject::connect(&unexpected_, &QTimer::timeout, [] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr || !modal->isVisible() || StepsAnswering() > 0) return;
      const auto* box = qobject_cast<QMessageBox*>(modal);
      ADD_FAILURE() << "a window the test did not expect: \""
                    << (box != nullptr ? box->text() : modal->windowTitle()).toStdString() << "\"";
      if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        dialog->reject();
      } else {
        modal->close();
      }
    });
    unexpected_.start();
    ASSERT_TRUE(dir.isValid());
    // 5 March 2025: the 2019 rules are in force and the school year is 2025–2026.
    window = std::make_unique<ListWindow>(InstalledRules(), 2025y / March / 5);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  void TearDown() override {
    window.reset();
    unexpected_.stop();
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
      EXPECT_FALSE(widget->isVisible()) << "left open: " << widget->objectName().toStdString();
    }
  }

  QString Write(const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }
  void Open(const QString& path) {
    window->OpenFile(path);
    WAIT_FOR(!window->loading(), 20000);
  }
  void OpenClass() {
    Open(Write(QStringLiteral("1-A.csv"), kClass));
    ASSERT_NE(window->model(), nullptr);
  }

  template <class T> T* Child(const char* name) const {
    T* child = window->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
  }
  int Column(const QString& header) const {
    const ListModel* model = window->model();
    for (int c = 0; c < model->columnCount(); ++c) {
      if (model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == header) return c;
    }
    ADD_FAILURE() << "no column " << header.toStdString();
    return 0;
  }
  QString Cell(int row, const QString& header, int role = Qt::DisplayRole) const {
    return window->model()->index(row, Column(header)).data(role).toString();
  }
  // A column of the table as shown, top to bottom.
  QStringList Shown(const QString& header = QStringLiteral("Adı Soyadı"), int role = Qt::DisplayRole) const {
    QStringList texts;
    for (int r = 0; r < window->model()->rowCount(); ++r) texts << Cell(r, header, role);
    return texts;
  }
  QString Summary() const { return Child<QLabel>("summary")->text(); }
  void ChooseYear(int year) {
    auto* box = Child<QComboBox>("year");
    box->setCurrentIndex(box->findData(year));
    ASSERT_EQ(box->currentData().toInt(), year);
  }
  void ChooseRules(const char* prefix) {
    auto* box = Child<QComboBox>("rules");
    for (int i = 0; i < box->count(); ++i) {
      if (box->itemText(i).startsWith(QString::fromUtf8(prefix))) box->setCurrentIndex(i);
    }
    ASSERT_TRUE(box->currentText().startsWith(QString::fromUtf8(prefix)));
  }
  QStringList RangesColumn(int column) const {
    auto* ranges = Child<QTableWidget>("ranges");
    QStringList texts;
    for (int r = 0; r < ranges->rowCount(); ++r) texts << ranges->item(r, column)->text();
    return texts;
  }
};

TEST_F(ListWindowTest, StartsWithTheRulesInForceAndTheirSchoolYear) {
  EXPECT_EQ(Child<QComboBox>("year")->currentText(), QStringLiteral("2025–2026"));
  EXPECT_EQ(Child<QComboBox>("rules")->currentText(), QStringLiteral("2019 düzenlemesi (yürürlükte)"));
  EXPECT_NE(Child<QComboBox>("rules")->findText(QStringLiteral("2013 düzenlemesi (ana penceredeki öneri)")), -1);
  EXPECT_EQ(window->model(), nullptr);
  EXPECT_EQ(Summary(), QStringLiteral("Liste açılmadı."));
  EXPECT_FALSE(Child<QAction>("export")->isEnabled());
  EXPECT_FALSE(Child<QAction>("print")->isEnabled());
}

TEST_F(ListWindowTest, OpensAListWithItsColumnsAndEveryChildsResult) {
  OpenClass();
  const ListModel* model = window->model();
  QStringList headers;
  for (int c = 0; c < model->columnCount(); ++c) headers << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
  EXPECT_EQ(headers, (QStringList{"Sıra No", "Adı Soyadı", "Doğum Tarihi", "Ay", "Durum", "Açıklama"}));

  // The blank line is no child; the row numbers are the file's.
  struct Row { const char* name; const char* months; const char* code; const char* label; const char* fileRow; };
  const Row expected[] = {
      {"Çağrı Güneş", "90", "ILKOKUL_ZORUNLU", "İlkokul, zorunlu", "2"},
      {"İlayda Işık", "71", "ILKOKUL", "İlkokul", "3"},
      {"Şükrü Öztürk", "68", "ILKOKUL_ISTEGE_BAGLI", "İlkokul, veli isterse", "4"},
      {"Ömer Çelik", "", "HATA", "Hatalı satır", "5"},
      {"IŞIK Ayşe", "52", "OKUL_ONCESI_YER_VARSA", "Okul öncesi, yer varsa", "7"},
      {"Zeynep Kılıç", "", "HATA", "Hatalı satır", "8"},
  };
  ASSERT_EQ(model->rowCount(), 6);
  for (int r = 0; r < 6; ++r) {
    SCOPED_TRACE(expected[r].name);
    EXPECT_EQ(Cell(r, "Adı Soyadı"), QString::fromUtf8(expected[r].name));
    EXPECT_EQ(Cell(r, "Ay"), QString::fromUtf8(expected[r].months));
    EXPECT_EQ(Cell(r, "Durum"), QString::fromUtf8(expected[r].label));
    EXPECT_EQ(Cell(r, "Durum", Qt::UserRole), QString::fromUtf8(expected[r].code));
    EXPECT_EQ(Cell(r, "Durum", Qt::ToolTipRole), QStringLiteral("Kod: ") + QString::fromUtf8(expected[r].code));
    EXPECT_EQ(model->headerData(r, Qt::Vertical, Qt::DisplayRole).toString(), QString::fromUtf8(expected[r].fileRow));
  }
  EXPECT_TRUE(Cell(0, "Açıklama").startsWith(QStringLiteral("İlkokul birinci sınıfa kaydı zorunludur")));

  EXPECT_EQ(Summary(), QStringLiteral("6 çocuk — İlkokul, zorunlu: 1 · İlkokul: 1 · İlkokul, veli isterse: 1 · "
                                      "Okul öncesi, yer varsa: 1 · Hatalı satır: 2"));
  EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("1-A.csv")));
  EXPECT_TRUE(Child<QAction>("export")->isEnabled());
  EXPECT_EQ(Child<QTableView>("table")->model(), model);

  // The ranges of the year and rules chosen, oldest first, statuses by their meaning.
  EXPECT_EQ(RangesColumn(0).first(), QStringLiteral("İlkokul, zorunlu"));
  EXPECT_EQ(RangesColumn(0).size(), 7);
  // Each status's code reaches a screen reader too, not only the mouse's tooltip.
  auto* ranges = Child<QTableWidget>("ranges");
  QAccessibleInterface* table = QAccessible::queryAccessibleInterface(ranges);
  ASSERT_NE(table, nullptr);
  ASSERT_NE(table->tableInterface(), nullptr);
  QAccessibleInterface* first = table->tableInterface()->cellAt(0, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->text(QAccessible::Description), QStringLiteral("Kod: ILKOKUL_ZORUNLU"));
  EXPECT_EQ(RangesColumn(3).at(1), QStringLiteral("01.10.2019"));  // İlkokul: 69–71 months
  EXPECT_EQ(RangesColumn(4).at(1), QStringLiteral("31.12.2019"));
  EXPECT_TRUE(Child<QLabel>("rangesTitle")->text().contains(QStringLiteral("2025–2026 Eğitim Öğretim Yılı")));
}

TEST_F(ListWindowTest, ChangingTheYearOrTheRulesRecomputesAtOnce) {
  OpenClass();
  const QStringList errors{"", "", "", "", "", ""};
  ChooseYear(2026);
  EXPECT_EQ(Shown("Ay"), (QStringList{"102", "83", "80", "", "64", ""}));
  EXPECT_EQ(Shown("Durum", Qt::UserRole),
            (QStringList{"ILKOKUL_ZORUNLU", "ILKOKUL_ZORUNLU", "ILKOKUL_ZORUNLU", "HATA", "OKUL_ONCESI", "HATA"}));
  EXPECT_TRUE(Summary().startsWith(QStringLiteral("6 çocuk — İlkokul, zorunlu: 3 · Okul öncesi, öncelikli: 1 · Hatalı satır: 2")));
  EXPECT_EQ(RangesColumn(3).at(1), QStringLiteral("01.10.2020"));
  EXPECT_TRUE(Child<QLabel>("rangesTitle")->text().contains(QStringLiteral("2026–2027")));

  // The 2013 rules count 30.4375-day months and name their statuses otherwise.
  ChooseYear(2025);
  ChooseRules("2013");
  EXPECT_EQ(Shown("Ay"), (QStringList{"90", "71", "68", "", "52", ""}));
  EXPECT_EQ(Shown("Durum", Qt::UserRole),
            (QStringList{"OKUL_CAGI", "ILKOKUL_KESIN", "ILKOKUL_ERTELENEBILIR", "HATA", "ANA_SINIFI", "HATA"}));
  EXPECT_EQ(RangesColumn(0).first(), QStringLiteral("Okul çağı"));
  auto* statusFilter = Child<QComboBox>("statusFilter");
  EXPECT_NE(statusFilter->findText(QStringLiteral("Ana sınıfı, anaokulu ve uygulama sınıfı")), -1);
  EXPECT_EQ(statusFilter->findText(QStringLiteral("Okul öncesi, öncelikli")), -1);

  // A status filter stays on across years; across rule sets where the status exists.
  statusFilter->setCurrentIndex(statusFilter->findText(QStringLiteral("Hatalı satır")));
  ChooseRules("2019");
  EXPECT_EQ(statusFilter->currentText(), QStringLiteral("Hatalı satır"));
  EXPECT_EQ(Shown(), (QStringList{"Ömer Çelik", "Zeynep Kılıç"}));
  ChooseYear(2026);
  EXPECT_EQ(Shown(), (QStringList{"Ömer Çelik", "Zeynep Kılıç"}));
}

TEST_F(ListWindowTest, FiltersBySearchStatusAndErrors) {
  OpenClass();
  // Searches fold case the Turkish way (I with ı, İ with i) over every column of the list.
  struct Case { const char* search; const char* status; bool errorsOnly; QStringList names; };
  const Case cases[] = {
      {"", "", false, {"Çağrı Güneş", "İlayda Işık", "Şükrü Öztürk", "Ömer Çelik", "IŞIK Ayşe", "Zeynep Kılıç"}},
      {"ışık", "", false, {"İlayda Işık", "IŞIK Ayşe"}},
      {"işik", "", false, {}},
      {"İLAYDA", "", false, {"İlayda Işık"}},
      {"  ömer ", "", false, {"Ömer Çelik"}},
      {"ö", "", false, {"Şükrü Öztürk", "Ömer Çelik"}},
      {"2018", "", false, {"Çağrı Güneş"}},
      {"", "İlkokul", false, {"İlayda Işık"}},
      {"", "Hatalı satır", false, {"Ömer Çelik", "Zeynep Kılıç"}},
      {"", "", true, {"Ömer Çelik", "Zeynep Kılıç"}},
      {"zeynep", "", true, {"Zeynep Kılıç"}},
      {"ç", "İlkokul, zorunlu", false, {"Çağrı Güneş"}},
      {"", "İlkokul", true, {}},
  };
  auto* search = Child<QLineEdit>("search");
  auto* status = Child<QComboBox>("statusFilter");
  auto* errorsOnly = Child<QCheckBox>("errorsOnly");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.search) + " / " + c.status + (c.errorsOnly ? " / errors" : ""));
    search->setText(QString::fromUtf8(c.search));
    status->setCurrentIndex(*c.status ? status->findText(QString::fromUtf8(c.status)) : 0);
    errorsOnly->setChecked(c.errorsOnly);
    EXPECT_EQ(Shown(), c.names);
    // The counts are always the whole list's; the line says how many rows are shown.
    const QString shown = c.names.size() == 6 ? QString() : QStringLiteral(" (%1 gösteriliyor)").arg(c.names.size());
    EXPECT_TRUE(Summary().startsWith(QStringLiteral("6 çocuk%1 — İlkokul, zorunlu: 1").arg(shown))) << Summary().toStdString();
  }
}

TEST_F(ListWindowTest, ErrorRowsAreMarkedExplainedAndSortLast) {
  OpenClass();
  const ListModel* model = window->model();
  // The engine's own explanations; a marked background and an icon on the status.
  EXPECT_EQ(Cell(3, "Açıklama"), QStringLiteral("Takvimde böyle bir gün yok: “31.02.2019”."));
  EXPECT_EQ(Cell(5, "Açıklama"), QStringLiteral("Yıl iki haneli: “5.3.18”; yılı dört haneyle yazın."));
  for (int r = 0; r < model->rowCount(); ++r) {
    const bool error = Cell(r, "Durum", Qt::UserRole) == QStringLiteral("HATA");
    EXPECT_EQ(model->index(r, 0).data(Qt::BackgroundRole).isValid(), error) << r;
    EXPECT_EQ(model->index(r, Column("Durum")).data(Qt::DecorationRole).isValid(), error) << r;
  }

  // Rows without a value stay last in either order.
  auto* table = Child<QTableView>("table");
  table->sortByColumn(Column("Ay"), Qt::AscendingOrder);
  EXPECT_EQ(Shown("Ay"), (QStringList{"52", "68", "71", "90", "", ""}));
  table->sortByColumn(Column("Ay"), Qt::DescendingOrder);
  EXPECT_EQ(Shown("Ay"), (QStringList{"90", "71", "68", "52", "", ""}));
  table->sortByColumn(Column("Doğum Tarihi"), Qt::DescendingOrder);
  EXPECT_EQ(Shown(), (QStringList{"IŞIK Ayşe", "Şükrü Öztürk", "İlayda Işık", "Çağrı Güneş", "Ömer Çelik", "Zeynep Kılıç"}));
  // The switch lists the errors alone.
  Child<QCheckBox>("errorsOnly")->setChecked(true);
  EXPECT_EQ(Shown("Durum", Qt::UserRole), (QStringList{"HATA", "HATA"}));
}

TEST_F(ListWindowTest, SortsByAnyColumnTheWayPeopleExpect) {
  OpenClass();
  auto* table = Child<QTableView>("table");
  // Names by the Turkish alphabet: C < Ç, I (ı) < İ (i), O < Ö, S < Ş.
  table->sortByColumn(Column("Adı Soyadı"), Qt::AscendingOrder);
  EXPECT_EQ(Shown(), (QStringList{"Çağrı Güneş", "IŞIK Ayşe", "İlayda Işık", "Ömer Çelik", "Şükrü Öztürk", "Zeynep Kılıç"}));
  // Numbers by value, not by their text.
  table->sortByColumn(Column("Sıra No"), Qt::DescendingOrder);
  EXPECT_EQ(Shown("Sıra No"), (QStringList{"10", "5", "4", "3", "2", "1"}));
  // Statuses in report order, oldest first, errors last.
  table->sortByColumn(Column("Durum"), Qt::AscendingOrder);
  EXPECT_EQ(Shown("Durum", Qt::UserRole), (QStringList{"ILKOKUL_ZORUNLU", "ILKOKUL", "ILKOKUL_ISTEGE_BAGLI",
                                                        "OKUL_ONCESI_YER_VARSA", "HATA", "HATA"}));
  // The sort holds when the year changes; cleared, the file's order is back.
  ChooseYear(2026);
  EXPECT_EQ(Shown("Durum", Qt::UserRole).first(), QStringLiteral("ILKOKUL_ZORUNLU"));
  EXPECT_EQ(Shown("Durum", Qt::UserRole).at(3), QStringLiteral("OKUL_ONCESI"));
  table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  EXPECT_EQ(Shown("Sıra No"), (QStringList{"1", "2", "3", "4", "5", "10"}));
}

TEST_F(ListWindowTest, AddsChildrenByHandToANewListAndExportsThem) {
  // A school without a file: the first child begins a list of name and birth date.
  QString refusal;
  {
    ModalSteps steps({
        AddChild({{0, QStringLiteral("Ali Gökçe")}, {1, QStringLiteral("30.02.2019")}},
                 [](AddChildDialog* dialog) {
                   EXPECT_EQ(dialog->findChild<QLineEdit*>("field0")->accessibleName(), QStringLiteral("Adı Soyadı"));
                   EXPECT_EQ(dialog->findChild<QLineEdit*>("field1")->accessibleName(), QStringLiteral("Doğum Tarihi"));
                 }),
        Box(&refusal),
        // The faulty text is kept for mending.
        AddChild({{1, QStringLiteral("15.03.2019")}}, [](AddChildDialog* dialog) {
          EXPECT_EQ(dialog->findChild<QLineEdit*>("field1")->text(), QStringLiteral("30.02.2019"));
        }),
    });
    Child<QAction>("addChild")->trigger();
  }
  EXPECT_EQ(refusal, QStringLiteral("Takvimde böyle bir gün yok: “30.02.2019”."));
  ASSERT_NE(window->model(), nullptr);
  ASSERT_EQ(window->model()->rowCount(), 1);
  EXPECT_EQ(Shown(), QStringList{"Ali Gökçe"});
  EXPECT_EQ(Shown("Ay"), QStringList{"78"});
  EXPECT_EQ(Shown("Durum", Qt::UserRole), QStringList{"ILKOKUL_ZORUNLU"});
  EXPECT_EQ(window->model()->headerData(0, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("+"));
  EXPECT_TRUE(window->isWindowModified());

  // A child without a name, or without a date, is not taken.
  QString noName, noDate;
  {
    ModalSteps steps({
        AddChild({{1, QStringLiteral("01.01.2020")}}),
        Box(&noName),
        AddChild({{0, QStringLiteral("Deniz Ünal")}, {1, QString()}}),
        Box(&noDate),
        AddChild({}),
    });
    Child<QAction>("addChild")->trigger();
  }
  EXPECT_EQ(noName, QStringLiteral("Çocuğun adını yazın."));
  EXPECT_TRUE(noDate.startsWith(QStringLiteral("Doğum tarihi boş.")));
  EXPECT_EQ(window->model()->rowCount(), 1);

  // Exported, the list reads back with its results; nothing is then left unsaved.
  const QString out = dir.filePath(QStringLiteral("yeni.csv"));
  ASSERT_TRUE(window->ExportTo(out));
  EXPECT_FALSE(window->isWindowModified());
  auto opened = classlist::OpenList(out.toStdString());
  ASSERT_TRUE(std::holds_alternative<classlist::OpenedList>(opened));
  auto& reader = *std::get<classlist::OpenedList>(opened).reader;
  std::vector<std::vector<std::string>> rows;
  for (formats::Row row; reader.Next(row);) {
    rows.emplace_back();
    for (const formats::Cell& cell : row) rows.back().push_back(cell.text);
  }
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"Adı Soyadı", "Doğum Tarihi", "Ay", "Durum", "Açıklama"}));
  EXPECT_EQ(rows[1][0], "Ali Gökçe");
  EXPECT_EQ(rows[1][1], "15.03.2019");
  EXPECT_EQ(rows[1][2], "78");
  EXPECT_EQ(rows[1][3], "ILKOKUL_ZORUNLU");
}

TEST_F(ListWindowTest, ChildrenAddedToAFileAskBeforeTheyAreLost) {
  OpenClass();
  {
    // One field for each column of the file.
    ModalSteps steps({AddChild(
        {{0, QStringLiteral("11")}, {1, QStringLiteral("Ece Yılmaz")}, {2, QStringLiteral("01.12.2025")}},
        [](AddChildDialog* dialog) {
          EXPECT_EQ(dialog->findChild<QLineEdit*>("field1")->accessibleName(), QStringLiteral("Adı Soyadı"));
        })});
    Child<QAction>("addChild")->trigger();
  }
  // Born after the reference day: an error row now, a child under the next year.
  ASSERT_EQ(window->model()->rowCount(), 7);
  EXPECT_EQ(Cell(6, "Durum", Qt::UserRole), QStringLiteral("HATA"));
  EXPECT_EQ(Cell(6, "Açıklama"), QStringLiteral("Doğum tarihi (01.12.2025) sayım günü olan 30.09.2025 tarihinden sonra."));
  ChooseYear(2026);
  EXPECT_EQ(Cell(6, "Durum", Qt::UserRole), QStringLiteral("YAS_DISI"));
  EXPECT_EQ(Cell(6, "Ay"), QStringLiteral("9"));

  // Closing asks first; "Vazgeç" keeps the window and the child.
  QString question;
  {
    ModalSteps steps({Box(&question, QStringLiteral("Vazgeç"))});
    EXPECT_FALSE(window->close());
  }
  EXPECT_TRUE(question.startsWith(QStringLiteral("Elle eklenen çocuklar henüz dışa aktarılmadı")));
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->model()->rowCount(), 7);
  {
    ModalSteps steps({Box(nullptr, QStringLiteral("Listeyi Kapat"))});
    EXPECT_TRUE(window->close());
  }
}

// The file the engine writes from the same list, as yasliste does.
QByteArray EngineWrites(const QString& input, const QString& output, int year) {
  auto opened = classlist::OpenList(input.toStdString());
  auto created = classlist::OutputFile::Create(output.toStdString(), input.toStdString());
  auto& file = *std::get<std::unique_ptr<classlist::OutputFile>>(created);
  const auto rules = InstalledRules();
  auto done = classlist::ProcessList(*std::get<classlist::OpenedList>(opened).reader, file.writer(), rules[1],
                                     {year, std::nullopt});
  EXPECT_TRUE(std::holds_alternative<classlist::ListSummary>(done));
  EXPECT_EQ(file.Commit(), std::nullopt);
  QFile written(output);
  EXPECT_TRUE(written.open(QIODevice::ReadOnly));
  return written.readAll();
}

QByteArray Read(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(ListWindowTest, ExportsTheSameFileYaslisteWrites) {
  OpenClass();
  const QString input = dir.filePath(QStringLiteral("1-A.csv"));
  // Filters and sorting change what is shown, not what is written.
  Child<QLineEdit>("search")->setText(QStringLiteral("ışık"));
  Child<QTableView>("table")->sortByColumn(1, Qt::DescendingOrder);
  for (int year : {2025, 2026}) {
    SCOPED_TRACE(year);
    ChooseYear(year);
    const QString ours = dir.filePath(QStringLiteral("pencere-%1.csv").arg(year));
    ASSERT_TRUE(window->ExportTo(ours));
    const QByteArray expected = EngineWrites(input, dir.filePath(QStringLiteral("motor-%1.csv").arg(year)), year);
    EXPECT_EQ(Read(ours), expected);
    EXPECT_TRUE(expected.contains(year == 2025 ? "Çağrı Güneş;15.03.2018;90;ILKOKUL_ZORUNLU;" : "Çağrı Güneş;15.03.2018;102;"));
  }
}

TEST_F(ListWindowTest, RefusedExportsSayWhyAndKeepTheList) {
  OpenClass();
  const QString input = dir.filePath(QStringLiteral("1-A.csv"));
  const QByteArray before = Read(input);
  struct Case { QString path; QString says; QString button = {}; };
  const Case cases[] = {
      {input, QStringLiteral("okunan listenin kendisi olamaz")},
      {dir.filePath(QStringLiteral("liste.txt")), QStringLiteral("uzantısı .csv, .xlsx ya da .pdf olmalı")},
      {dir.filePath(QStringLiteral("yok/liste.csv")), dir.filePath(QStringLiteral("yok"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    QString text;
    {
      ModalSteps steps({Box(&text)});
      EXPECT_FALSE(window->ExportTo(c.path));
    }
    EXPECT_TRUE(text.startsWith(QStringLiteral("Liste dışa aktarılamadı."))) << text.toStdString();
    EXPECT_TRUE(text.contains(c.says)) << text.toStdString();
    EXPECT_EQ(window->model()->rowCount(), 6);
  }
  EXPECT_EQ(Read(input), before);
}

// What a program prints on its standard output; its exit status must be 0.
QString Output(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    ADD_FAILURE() << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
    return {};
  }
  return QString::fromUtf8(process.readAllStandardOutput());
}

// The cells of a workbook as openpyxl reads them (tests/read_xlsx.py), keyed "Sheet!A1",
// each "kind value" (kind s text, n number, d date); sheets in order under "sheets".
std::map<QString, QString> WorkbookCells(const QString& path) {
  std::map<QString, QString> cells;
  const QString out = Output(QStringLiteral("/usr/bin/python3"), {QStringLiteral(YAS_TESTS_DIR "/read_xlsx.py"), path});
  for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    const QStringList f = line.split(QLatin1Char('\t'));
    if (f[0] == QStringLiteral("sheet")) cells[QStringLiteral("sheets")] += f[1] + QLatin1Char('|');
    if (f[0] == QStringLiteral("cell") && f.size() == 7) cells[f[1] + QLatin1Char('!') + f[2]] = f[3] + QLatin1Char(' ') + f[6];
  }
  return cells;
}

// The pages of a PDF as pdftotext lays them out, the footer's time of printing blanked.
QStringList PdfPages(const QString& path) {
  QString text = Output(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
  text.replace(QRegularExpression(QStringLiteral("hazırlandı · \\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d")), QStringLiteral("hazırlandı · …"));
  QStringList pages = text.split(QLatin1Char('\f'));
  pages.removeLast();  // after the last page's form feed
  return pages;
}

// Each page's lines with their runs of spaces made one: pdftotext spaces the columns by
// where the glyphs fall, which shifts a little from one resolution to another.
std::vector<QStringList> PageLines(const QStringList& pages) {
  std::vector<QStringList> lines;
  for (const QString& page : pages) {
    lines.emplace_back();
    for (const QString& line : page.split(QLatin1Char('\n'))) {
      const QString simple = line.simplified();
      if (!simple.isEmpty()) lines.back() << simple;
    }
  }
  return lines;
}

TEST_F(ListWindowTest, ExportsAWorkbookWithTheListAndItsCounts) {
  OpenClass();
  const QString input = dir.filePath(QStringLiteral("1-A.csv"));
  const QString ours = dir.filePath(QStringLiteral("durum.xlsx"));
  ASSERT_TRUE(window->ExportTo(ours));
  const auto cells = WorkbookCells(ours);
  // The engine's workbook from the same list holds the same cells.
  EngineWrites(input, dir.filePath(QStringLiteral("motor.xlsx")), 2025);
  EXPECT_EQ(cells, WorkbookCells(dir.filePath(QStringLiteral("motor.xlsx"))));

  ASSERT_TRUE(cells.count(QStringLiteral("sheets")));
  const QStringList sheets = cells.at(QStringLiteral("sheets")).split(QLatin1Char('|'), Qt::SkipEmptyParts);
  ASSERT_EQ(sheets.size(), 2);
  EXPECT_EQ(sheets[1], QStringLiteral("Özet"));
  const auto at = [&](const QString& sheet, const char* ref) {
    const auto found = cells.find(sheet + QLatin1Char('!') + QLatin1String(ref));
    return found == cells.end() ? QStringLiteral("(boş)") : found->second;
  };
  const QString list = sheets[0];
  struct Row { const char* ref; const char* name; const char* months; const char* code; const char* note; };
  // The file's rows in its order, the blank line kept blank.
  const Row rows[] = {
      {"2", "Çağrı Güneş", "n 90.0", "ILKOKUL_ZORUNLU", "İlkokul birinci sınıfa kaydı zorunludur"},
      {"3", "İlayda Işık", "n 71.0", "ILKOKUL", "İlkokul birinci sınıfa kaydedilir"},
      {"4", "Şükrü Öztürk", "n 68.0", "ILKOKUL_ISTEGE_BAGLI", "Velinin yazılı isteğiyle"},
      {"5", "Ömer Çelik", "(boş)", "HATA", "Takvimde böyle bir gün yok"},
      {"7", "IŞIK Ayşe", "n 52.0", "OKUL_ONCESI_YER_VARSA", "Yer kalırsa"},
      {"8", "Zeynep Kılıç", "(boş)", "HATA", "iki haneli"},
  };
  EXPECT_EQ(at(list, "A1"), QStringLiteral("s Sıra No"));
  EXPECT_EQ(at(list, "D1"), QStringLiteral("s Ay"));
  EXPECT_EQ(at(list, "E1"), QStringLiteral("s Durum"));
  EXPECT_EQ(at(list, "F1"), QStringLiteral("s Açıklama"));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string r = row.ref;
    EXPECT_EQ(at(list, ("B" + r).c_str()), QStringLiteral("s ") + QString::fromUtf8(row.name));
    EXPECT_EQ(at(list, ("D" + r).c_str()), QString::fromUtf8(row.months));
    EXPECT_EQ(at(list, ("E" + r).c_str()), QStringLiteral("s ") + QString::fromUtf8(row.code));
    EXPECT_TRUE(at(list, ("F" + r).c_str()).contains(QString::fromUtf8(row.note))) << at(list, ("F" + r).c_str()).toStdString();
  }
  EXPECT_EQ(at(list, "B6"), QStringLiteral("(boş)"));
  EXPECT_EQ(at(list, "B9"), QStringLiteral("(boş)"));

  // Özet: every status with its count, then the total.
  const std::vector<std::pair<const char*, int>> counts = {
      {"ILKOKUL_ZORUNLU", 1}, {"ILKOKUL", 1},   {"ILKOKUL_ISTEGE_BAGLI", 1}, {"OKUL_ONCESI", 0},
      {"OKUL_ONCESI_YER_VARSA", 1}, {"ANAOKULU_YER_VARSA", 0}, {"YAS_DISI", 0}, {"HATA", 2}, {"Toplam", 6}};
  const QString summary = QStringLiteral("Özet");
  EXPECT_EQ(at(summary, "C1"), QStringLiteral("s Sayı"));
  for (std::size_t i = 0; i < counts.size(); ++i) {
    const std::string r = std::to_string(i + 2);
    EXPECT_EQ(at(summary, ("A" + r).c_str()), QStringLiteral("s ") + QString::fromUtf8(counts[i].first));
    EXPECT_EQ(at(summary, ("C" + r).c_str()), QStringLiteral("n %1.0").arg(counts[i].second)) << counts[i].first;
  }
}

TEST_F(ListWindowTest, ExportsPagesToPrint) {
  OpenClass();
  const QString pdf = dir.filePath(QStringLiteral("durum.pdf"));
  ASSERT_TRUE(window->ExportTo(pdf));
  const QStringList pages = PdfPages(pdf);
  ASSERT_FALSE(pages.isEmpty());
  const QString page = pages.join(QLatin1Char('\n'));
  // The title names the list (its file, having no sections), then the school year.
  EXPECT_TRUE(page.startsWith(QStringLiteral("1-A.csv\n2025–2026 Eğitim Öğretim Yılı · Kayıt durumu listesi\n")))
      << page.toStdString();
  for (qsizetype p = 0; p < pages.size(); ++p) {
    EXPECT_TRUE(pages[p].contains(QStringLiteral("Sayfa %1 / %2").arg(p + 1).arg(pages.size()))) << p;
    // Signed by the program that printed it.
    EXPECT_TRUE(pages[p].contains(QStringLiteral("Kayıt Listesi ile hazırlandı"))) << p;
  }
  // One section for each status a child has, in the statuses' order, each child in its own.
  const std::vector<std::pair<QString, QStringList>> sections = {
      {QStringLiteral("İlkokul, zorunlu (ILKOKUL_ZORUNLU) — 1 öğrenci"), {QStringLiteral("Çağrı Güneş")}},
      {QStringLiteral("İlkokul (ILKOKUL) — 1 öğrenci"), {QStringLiteral("İlayda Işık")}},
      {QStringLiteral("İlkokul, veli isterse (ILKOKUL_ISTEGE_BAGLI) — 1 öğrenci"), {QStringLiteral("Şükrü Öztürk")}},
      {QStringLiteral("Okul öncesi, yer varsa (OKUL_ONCESI_YER_VARSA) — 1 öğrenci"), {QStringLiteral("IŞIK Ayşe")}},
      {QStringLiteral("Hatalı satır (HATA) — 2 öğrenci"), {QStringLiteral("Ömer Çelik"), QStringLiteral("Zeynep Kılıç")}},
  };
  qsizetype previous = 0;
  for (const auto& [heading, names] : sections) {
    SCOPED_TRACE(heading.toStdString());
    EXPECT_EQ(page.count(heading), 1);
    const qsizetype at = page.indexOf(heading);
    EXPECT_GT(at, previous);
    previous = at;
    for (const QString& name : names) {
      EXPECT_EQ(page.count(name), 1) << name.toStdString();
      EXPECT_GT(page.indexOf(name), at) << name.toStdString();
    }
  }
  EXPECT_EQ(page.count(QStringLiteral(" öğrenci\n")), 5);
  // The two error rows give their own reasons, each on its row.
  const auto line = [&](const QString& name) {
    const qsizetype at = page.indexOf(name);
    const qsizetype begin = page.lastIndexOf(QLatin1Char('\n'), at) + 1;
    return page.mid(begin, page.indexOf(QLatin1Char('\n'), at) - begin);
  };
  EXPECT_TRUE(line(QStringLiteral("Ömer Çelik")).contains(QStringLiteral("böyle bir gün yok"))) << line(QStringLiteral("Ömer Çelik")).toStdString();
  EXPECT_TRUE(line(QStringLiteral("Zeynep Kılıç")).contains(QStringLiteral("iki haneli"))) << line(QStringLiteral("Zeynep Kılıç")).toStdString();
}

// "Yazdır…" opens the preview; what it prints is what the exported PDF holds. The
// preview's own printer is sent to a PDF file, as a printer dialog's "print to file" does.
TEST_F(ListWindowTest, PrintsThePagesItExports) {
  OpenClass();
  ChooseYear(2026);  // printing follows the year chosen, as the export does
  const QString exported = dir.filePath(QStringLiteral("durum.pdf"));
  ASSERT_TRUE(window->ExportTo(exported));
  const QString printed = dir.filePath(QStringLiteral("yazici.pdf"));
  QString title;
  {
    ModalSteps steps({{[](QWidget* modal) { return qobject_cast<QPrintPreviewDialog*>(modal) != nullptr; },
                       [&](QWidget* modal) {
                         auto* preview = qobject_cast<QPrintPreviewDialog*>(modal);
                         title = preview->windowTitle();
                         QPrinter* printer = preview->printer();
                         printer->setOutputFormat(QPrinter::PdfFormat);
                         printer->setOutputFileName(printed);
                         preview->findChild<QPrintPreviewWidget*>()->print();
                         preview->reject();
                       }}});
    Child<QAction>("print")->trigger();
  }
  EXPECT_EQ(title, QStringLiteral("Baskı Önizleme — Kayıt Listesi"));
  const QStringList pages = PdfPages(printed);
  ASSERT_FALSE(pages.isEmpty());
  EXPECT_TRUE(pages[0].startsWith(QStringLiteral("1-A.csv\n2026–2027 Eğitim Öğretim Yılı"))) << pages[0].toStdString();
  EXPECT_EQ(PageLines(pages), PageLines(PdfPages(exported)));
  // On the same paper, the same way up: A4, upright for these few columns.
  const QRegularExpression size(QStringLiteral("Page size: +([^\\n]*)"));
  const QString printedSize = size.match(Output(QStringLiteral("pdfinfo"), {printed})).captured(1);
  EXPECT_EQ(printedSize, size.match(Output(QStringLiteral("pdfinfo"), {exported})).captured(1));
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^595(\\.\\d+)? x 84[12](\\.\\d+)? pts")).match(printedSize).hasMatch())
      << printedSize.toStdString();
}

TEST_F(ListWindowTest, BadFilesSayWhatIsWrongAndKeepTheListShown) {
  OpenClass();
  const ListModel* shown = window->model();
  QDir(dir.path()).mkdir(QStringLiteral("klasor"));
  struct Case { QString path; QString says; QString button = {}; };
  const Case cases[] = {
      {dir.filePath(QStringLiteral("yok.csv")), QStringLiteral("açılamıyor")},
      {dir.filePath(QStringLiteral("klasor")), QStringLiteral("bir klasör, liste dosyası değil")},
      {Write(QStringLiteral("bos.csv"), ""), QStringLiteral("Dosyada hiç satır yok.")},
      {Write(QStringLiteral("tarihsiz.csv"), "Adı;Soyadı\nAli;Veli\nAyşe;Kara\n"),
       QStringLiteral("Doğum tarihi sütunu bulunamadı: başlığı “Doğum Tarihi” olan ya da hücreleri tarih olan bir sütun yok."),
       QStringLiteral("Kapat")},
      {Write(QStringLiteral("bozuk.xls"), QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, '\0')),
       QStringLiteral("Excel 97–2003 çalışma kitabı bozuk")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    QString text;
    {
      ModalSteps steps({Box(&text, c.button)});
      Open(c.path);
      WAIT_FOR(!text.isEmpty());
    }
    EXPECT_TRUE(text.startsWith(QStringLiteral("Liste açılamadı.\n\n") + c.path)) << text.toStdString();
    EXPECT_TRUE(text.contains(c.says)) << text.toStdString();
    EXPECT_EQ(window->model(), shown);
    EXPECT_EQ(Child<QTableView>("table")->model(), shown);
    EXPECT_EQ(shown->rowCount(), 6);
    EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("1-A.csv")));
  }
}

// An e-Okul report saved as CSV: the title rows, the teacher's line and the footers are
// no children; each child has its section, which a filter picks; a footer whose total
// differs from the children read is reported, and the column read is named.
TEST_F(ListWindowTest, ReadsAReportWithTitlesSectionsAndFooters) {
  const QByteArray report =
      "\"T.C.\nATATÜRK İLKOKULU\nİLKOKUL - 1. Sınıf / A Şubesi Sınıf Listesi\";;;\n"
      "Sınıf Öğretmeni: Ayşe Kaya;;;\n"
      "S.No;Adı Soyadı;Cinsiyeti;Doğum Tarihi\n"
      "1;Çağrı Güneş;Erkek;15.03.2019\n"
      "2;İlayda Işık;Kız;1.10.2019\n"
      "Toplam Öğrenci Sayısı : 2;;;\n"
      ";;;\n"
      "\"T.C.\nATATÜRK İLKOKULU\nİLKOKUL - 1. Sınıf / İ Şubesi Sınıf Listesi\";;;\n"
      "S.No;Adı Soyadı;Cinsiyeti;Doğum Tarihi\n"
      "1;Ömer Çelik;Erkek;31.02.2019\n"
      "Toplam Öğrenci Sayısı : 2;;;\n"
      "OOG01001R070;;;\n";
  QString warning;
  {
    ModalSteps steps({Box(&warning)});
    Open(Write(QStringLiteral("rapor.csv"), report));
  }
  ListModel* shown = window->model();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->children(), 3u);
  EXPECT_EQ(shown->rowCount(), 3);
  EXPECT_EQ(shown->headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Şube"));
  EXPECT_EQ(shown->data(shown->index(2, 4), Qt::DisplayRole).toString(), QStringLiteral("1/İ"));
  EXPECT_TRUE(warning.contains(QStringLiteral("1/İ şubesinin"))) << warning.toStdString();
  const QString source = Child<QLabel>("source")->text();
  EXPECT_TRUE(source.contains(QStringLiteral("Doğum tarihi sütunu: Doğum Tarihi"))) << source.toStdString();
  EXPECT_TRUE(source.contains(warning));

  auto* sections = Child<QComboBox>("sectionFilter");
  ASSERT_TRUE(sections->isVisible());
  EXPECT_EQ(sections->count(), 3);  // every section, then I and İ apart
  sections->setCurrentIndex(sections->findText(QStringLiteral("1/A")));
  EXPECT_EQ(shown->rowCount(), 2);
  sections->setCurrentIndex(sections->findText(QStringLiteral("1/İ")));
  ASSERT_EQ(shown->rowCount(), 1);
  EXPECT_EQ(shown->data(shown->index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("Ömer Çelik"));

  // The export keeps every row of the report in its place.
  const QString csv = dir.filePath(QStringLiteral("durum.csv"));
  ASSERT_TRUE(window->ExportTo(csv));
  QFile written(csv);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(written.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  EXPECT_TRUE(lines[0].contains(QStringLiteral("T.C.")));
  EXPECT_TRUE(lines.last().startsWith(QStringLiteral("OOG01001R070;")));
  EXPECT_TRUE(lines.contains(QStringLiteral("S.No;Adı Soyadı;Cinsiyeti;Doğum Tarihi;Şube;Ay;Durum;Açıklama")));
}

// Where the file cannot say which column holds the birth dates, the user does.
TEST_F(ListWindowTest, AsksWhereTheListIsWhenItCannotTell) {
  const QString path = Write(QStringLiteral("iki-tarih.csv"),
                             "Adı;Başvuru;Gün\nAli Kaya;02.06.2025;15.03.2019\nEce Şahin;03.06.2025;1.10.2019\n");
  QString text;
  {
    ModalSteps steps({Box(&text, QStringLiteral("Listenin &Yerini Belirt…")),
                      {[](QWidget* modal) { return modal->findChild<QLineEdit*>(QStringLiteral("whereDateColumn")) != nullptr; },
                       [](QWidget* modal) {
                         modal->findChild<QLineEdit*>(QStringLiteral("whereDateColumn"))->setText(QStringLiteral("Gün"));
                         modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
                       }}});
    Open(path);
    WAIT_FOR(window->model() != nullptr && !window->loading(), 20000);
  }
  EXPECT_TRUE(text.contains(QStringLiteral("“Başvuru” (2. sütun), “Gün” (3. sütun)"))) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("--date-column"))) << text.toStdString();
  ASSERT_NE(window->model(), nullptr);
  EXPECT_EQ(window->model()->layout().dateColumn, 2u);
  EXPECT_EQ(window->model()->children(), 2u);
}

// A list that arrives slowly, as from a network share: the first rows at once, the rest
// when the test releases them.
class SlowList {
 public:
  SlowList(int firstRows, int moreRows) : gate_(std::make_shared<Gate>()), first_(firstRows), more_(moreRows) {}
  ~SlowList() { Release(); }
  void Release() { gate_->released = true; }
  ListOpener Opener() const {
    return [gate = gate_, first = first_, more = more_](const std::string&) -> std::variant<classlist::OpenedList, std::string> {
      classlist::OpenedList opened;
      opened.reader = std::make_unique<Reader>(gate, first, more);
      return opened;
    };
  }

 private:
  struct Gate {
    std::atomic<bool> released{false};
  };
  class Reader final : public formats::RowReader {
   public:
    Reader(std::shared_ptr<Gate> gate, int first, int more) : gate_(std::move(gate)), first_(first), more_(more) {}
    bool Next(formats::Row& row) override {
      if (next_ == 0) {
        row = {{"Adı Soyadı", {}, {}}, {"Doğum Tarihi", {}, {}}};
      } else if (next_ <= first_) {
        row = {{"Çocuk " + std::to_string(next_ - 1), {}, {}}, {"15.03.2019", {}, {}}};
      } else if (next_ <= first_ + more_) {
        while (!gate_->released) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        row = {{"Sonra " + std::to_string(next_ - first_ - 1), {}, {}}, {"15.03.2020", {}, {}}};
      } else {
        return false;
      }
      ++next_;
      return true;
    }
    const std::optional<formats::FormatError>& error() const override { return none_; }

   private:
    std::shared_ptr<Gate> gate_;
    int first_, more_, next_ = 0;
    std::optional<formats::FormatError> none_;
  };
  std::shared_ptr<Gate> gate_;
  int first_, more_;
};

TEST_F(ListWindowTest, ALongListShowsItsFirstRowsWhileTheRestIsRead) {
  SlowList list(5000, 30000);
  window->SetListOpener(list.Opener());
  window->OpenFile(QStringLiteral("uzun.csv"));
  // The first records (those the layout is found from) show before the rest exists.
  WAIT_FOR(window->model() != nullptr && window->model()->rowCount() > 0);
  EXPECT_TRUE(window->loading());
  EXPECT_EQ(window->model()->rowCount(), static_cast<int>(classlist::kSampleRows) - 1);
  EXPECT_EQ(Cell(0, "Adı Soyadı"), QStringLiteral("Çocuk 0"));
  EXPECT_TRUE(Summary().startsWith(QStringLiteral("999 çocuk")));
  WAIT_FOR(Child<QProgressBar>("progress")->isVisible());
  EXPECT_TRUE(Child<QPushButton>("cancel")->isVisible());
  EXPECT_FALSE(Child<QAction>("export")->isEnabled());
  // The window answers meanwhile: a search narrows the rows read so far.
  Child<QLineEdit>("search")->setText(QStringLiteral("çocuk 99"));
  EXPECT_EQ(window->model()->rowCount(), 10);  // 99, 990–998
  Child<QLineEdit>("search")->clear();

  list.Release();
  WAIT_FOR(!window->loading(), 20000);
  EXPECT_EQ(window->model()->rowCount(), 35000);
  EXPECT_EQ(Cell(34999, "Adı Soyadı"), QStringLiteral("Sonra 29999"));
  EXPECT_TRUE(Summary().startsWith(QStringLiteral("35.000 çocuk — İlkokul, zorunlu: 5.000 · İlkokul, veli isterse: 30.000")))
      << Summary().toStdString();
  EXPECT_FALSE(Child<QProgressBar>("progress")->isVisible());
  EXPECT_TRUE(Child<QAction>("export")->isEnabled());
}

// "İptal", or Esc wherever the focus is, stops a load at once; the title says what is
// read meanwhile and gives the list shown back its name after.
TEST_F(ListWindowTest, CancellingALoadKeepsThePreviousList) {
  OpenClass();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  const ListModel* before = window->model();
  const QString title = window->windowTitle();
  const auto escapeIn = [this](const char* control) {
    return [this, control] {
      Child<QWidget>(control)->setFocus();
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    };
  };
  const std::vector<std::pair<const char*, std::function<void()>>> ways = {
      {"İptal", [this] { Child<QPushButton>("cancel")->click(); }},
      {"Esc in the search field", escapeIn("search")},
      {"Esc in the table", escapeIn("table")},
      {"Esc on the school year", escapeIn("year")},
  };
  for (const auto& [way, cancel] : ways) {
    SCOPED_TRACE(way);
    SlowList list(3000, 3000);
    window->SetListOpener(list.Opener());
    window->OpenFile(QStringLiteral("uzun.csv"));
    WAIT_FOR(window->model() != before && window->model() != nullptr);
    WAIT_FOR(Child<QPushButton>("cancel")->isVisible());
    EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("uzun.csv okunuyor"))) << window->windowTitle().toStdString();
    // The reader is blocked: cancelling must not wait for it.
    cancel();
    EXPECT_FALSE(window->loading());
    EXPECT_EQ(window->model(), before);
    EXPECT_EQ(Child<QTableView>("table")->model(), before);
    EXPECT_EQ(before->rowCount(), 6);
    EXPECT_TRUE(Summary().startsWith(QStringLiteral("6 çocuk")));
    EXPECT_FALSE(Child<QPushButton>("cancel")->isVisible());
    EXPECT_EQ(window->windowTitle(), title);
    list.Release();
    // Nothing the cancelled reader still reads reaches the window.
    QTest::qWait(200);
    EXPECT_EQ(window->model(), before);
  }
}

TEST_F(ListWindowTest, OpensAFileDroppedOnTheWindow) {
  const QString path = Write(QStringLiteral("surukle.csv"), kClass);
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(path)});
  QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window.get(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window.get(), &drop);
  WAIT_FOR(window->model() != nullptr && !window->loading());
  EXPECT_EQ(window->model()->rowCount(), 6);
  EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("surukle.csv")));
}

TEST(ListWindowIcon, DrawnAtBuildTimeAsTheSvgDraws) {
  ExpectBuiltIconIsSvg(QStringLiteral("kayitlistesi"),
                       QStringLiteral(YAS_TESTS_DIR "/../listwindow/icons/kayitlistesi.svg"),
                       {16, 32, 64, 128});
}

TEST_F(ListWindowTest, EveryControlHasANameAndTheKeyboardReachesThemInOrder) {
  OpenClass();
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    if (!widget->isVisible() || widget->focusPolicy() == Qt::NoFocus || widget->isWindow()) continue;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    ASSERT_NE(accessible, nullptr);
    EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty())
        << widget->metaObject()->className() << " " << widget->objectName().toStdString();
  }
  QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(window->statusBar());
  EXPECT_EQ(bar->role(), QAccessible::StatusBar);
  // The counts are one label of the status bar, read as one text.
  EXPECT_EQ(Child<QLabel>("summary")->parentWidget(), window->statusBar());
  EXPECT_EQ(QAccessible::queryAccessibleInterface(Child<QLabel>("summary"))->text(QAccessible::Name), Summary());
  EXPECT_EQ(QAccessible::queryAccessibleInterface(Child<QTableView>("table"))->role(), QAccessible::Table);

  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  Child<QComboBox>("year")->setFocus();
  QStringList order{QApplication::focusWidget()->objectName()};
  for (int i = 0; i < 6; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    order << QApplication::focusWidget()->objectName();
  }
  // The section filter is hidden for a list without sections, and skipped.
  EXPECT_EQ(order, (QStringList{"year", "rules", "qt_tabwidget_tabbar", "search", "statusFilter", "errorsOnly", "table"}));
  // Ctrl+F goes to the search from anywhere.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("search"));
}

// Orders from ICU's Turkish collation (CLDR "tr") and the Turkish alphabet; each pair is
// checked both ways round. A space sorts before every letter, numbers go by value.
TEST(TurkishOrder, RanksTextsAsTurkishCollationDoes) {
  struct Case { const char* before; const char* after; };
  const Case cases[] = {
      {"Ali Can", "Alican"},   {"Ayşe Nur", "Ayşenur"}, {"c", "ç"},       {"ç", "d"},
      {"Cem", "Çağla"},        {"g", "ğ"},              {"ğ", "h"},       {"Güler", "Ğ"},
      {"ı", "i"},              {"Irmak", "İlayda"},     {"Işık", "İpek"}, {"o", "ö"},
      {"ö", "p"},              {"Oya", "Ömer"},         {"s", "ş"},       {"ş", "t"},
      {"u", "ü"},              {"ü", "v"},              {"Uğur", "Ümit"}, {"2/A", "10/A"},
      {"1/I", "1/İ"},          {"1/İ", "2/A"},          {"9", "10"},      {"1-A", "Ahmet"},
      {"ayşe", "Ayşe"},        {"Adem", "Âdem"},        {"Âdem", "Adil"}, {"Zeynep", "Ω"},
  };
  for (const Case& c : cases) {
    const std::vector<std::uint32_t> forward = TurkishRanks({c.before, c.after});
    const std::vector<std::uint32_t> backward = TurkishRanks({c.after, c.before});
    EXPECT_LT(forward[0], forward[1]) << c.before << " / " << c.after;
    EXPECT_GT(backward[0], backward[1]) << c.before << " / " << c.after;
  }
}

TEST(TurkishOrder, RanksAWholeRegisterWithEqualTextsTogether) {
  // A class register in the order ICU's Turkish collation gives; "Ayşe" comes twice.
  const std::vector<std::string_view> expected = {
      "1-A",  "2-A",   "10-A",  "Ahmet",  "ayşe",   "Ayşe",  "Ayşe",  "Ayşe Nur", "Ayşenur",
      "Cem",  "Çağla", "Çınar", "Deniz",  "Gül",    "Güler", "Ğ",     "Hakan",    "Irmak",
      "Işık", "İlayda", "İpek", "Oya",    "Ömer",   "Pelin", "Sude",  "Şule",     "Tarık",
      "Uğur", "Ümit",  "Veli",  "Zeynep", "Ω"};
  std::vector<std::string_view> shuffled = expected;
  std::reverse(shuffled.begin(), shuffled.end());
  std::rotate(shuffled.begin(), shuffled.begin() + 11, shuffled.end());
  const std::vector<std::uint32_t> ranks = TurkishRanks(shuffled);
  std::vector<std::size_t> order(shuffled.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return ranks[a] < ranks[b]; });
  std::vector<std::string_view> sorted;
  for (const std::size_t i : order) sorted.push_back(shuffled[i]);
  EXPECT_EQ(sorted, expected);
  // Equal texts share a rank, different ones never do; ranks leave no gaps.
  for (std::size_t a = 0; a < shuffled.size(); ++a) {
    for (std::size_t b = 0; b < shuffled.size(); ++b) {
      EXPECT_EQ(ranks[a] == ranks[b], shuffled[a] == shuffled[b]) << shuffled[a] << " / " << shuffled[b];
    }
  }
  EXPECT_EQ(*std::max_element(ranks.begin(), ranks.end()), expected.size() - 2);
  EXPECT_TRUE(TurkishRanks({}).empty());
}

TEST(TurkishSearch, FoldsCaseTheTurkishWayAndOtherAccentsAway) {
  // Turkish lower case (I is ı, İ is i); ç ğ ı ö ş ü stay letters of their own; the
  // accents Turkish does not count as letters (â î û, and foreign names' é, ä) go.
  struct Case { const char* text; const char* folded; };
  const Case cases[] = {
      {"IŞIK", "ışık"},
      {"İLAYDA", "ilayda"},
      {"I\u0307LAYDA", "ilayda"},  // İ decomposed: I and a combining dot above
      {"ÇAĞRI GÜNEŞ", "çağrı güneş"},
      {"ÖMER ŞÜKRÜ", "ömer şükrü"},
      {"C\u0327AG\u0306RI", "çağrı"},  // decomposed Ç and Ğ stay Turkish letters
      {"Âdem Îsa Ûmit", "adem isa umit"},
      {"JOSÉ Hélène Mäller", "jose helene maller"},
      {"e\u0301\u0302x", "ex"},  // a letter with two marks
      {"\u0301baş", "baş"},      // a mark with no letter before it
      {"12-B", "12-b"},
      {"😀A", "😀a"},
      {"\xFF\xC3 A", "\xFF\xC3 a"},  // malformed bytes kept
  };
  for (const Case& c : cases) EXPECT_EQ(FoldForSearch(c.text), c.folded) << c.text;
}

TEST(TurkishSearch, FindsTheLettersATurkishReaderCallsTheSame) {
  struct Case { const char* text; const char* query; bool found; };
  const Case cases[] = {
      {"İlayda Işık", "ilay", true},
      {"İlayda Işık", "ILAY", false},  // I is ı in Turkish
      {"İlayda Işık", "İLAY", true},
      {"İlayda Işık", "ışık", true},
      {"İlayda Işık", "işik", false},
      {"I\u0307layda", "ilay", true},  // a decomposed İ
      {"I\u0307layda", "ılay", false},
      {"ŞÜKRÜ ÖZTÜRK", "öztürk", true},
      {"Şükrü Öztürk", "ozturk", false},
      {"Âdem Yılmaz", "adem", true},
      {"Adem Yılmaz", "Âdem", true},
      {"José García", "jose garcia", true},
      {"Ayşe", "", true},
      {"Ayşe", "ayşenur", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ContainsFolded(c.text, FoldForSearch(c.query)), c.found) << c.text << " / " << c.query;
  }
}

TEST_F(ListWindowTest, SortsNamesAndClassesInTurkishOrder) {
  Open(Write(QStringLiteral("siniflar.csv"),
             "Sıra No;Adı Soyadı;Doğum Tarihi;Sınıfı\r\n"
             "1;Alican Demir;15.03.2018;10/A\r\n"
             "2;Ali Can Demir;10.10.2019;2/A\r\n"
             "3;Ayşenur Kaya;01.01.2020;1/İ\r\n"
             "4;Ayşe Nur Kaya;20.05.2021;1/I\r\n"
             "5;Çınar Uç;20.05.2021;12\r\n"
             "6;Cem Ak;20.05.2021;2/A\r\n"));
  ASSERT_NE(window->model(), nullptr);
  auto* table = Child<QTableView>("table");
  table->sortByColumn(Column("Adı Soyadı"), Qt::AscendingOrder);
  EXPECT_EQ(Shown(), (QStringList{"Ali Can Demir", "Alican Demir", "Ayşe Nur Kaya", "Ayşenur Kaya", "Cem Ak", "Çınar Uç"}));
  table->sortByColumn(Column("Adı Soyadı"), Qt::DescendingOrder);
  EXPECT_EQ(Shown(), (QStringList{"Çınar Uç", "Cem Ak", "Ayşenur Kaya", "Ayşe Nur Kaya", "Alican Demir", "Ali Can Demir"}));
  // A number among texts comes first; sections by their numbers, then I before İ; equal
  // classes keep the file's order.
  table->sortByColumn(Column("Sınıfı"), Qt::AscendingOrder);
  EXPECT_EQ(Shown("Sınıfı"), (QStringList{"12", "1/I", "1/İ", "2/A", "2/A", "10/A"}));
  EXPECT_EQ(Shown("Sıra No"), (QStringList{"5", "4", "3", "2", "6", "1"}));
}

TEST_F(ListWindowTest, TabMovesIntoAndOutOfTheTables) {
  OpenClass();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  auto* table = Child<QTableView>("table");
  auto* errorsOnly = Child<QCheckBox>("errorsOnly");
  const auto focused = [] {
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : std::string();
  };
  errorsOnly->setFocus();
  QTest::keyClick(errorsOnly, Qt::Key_Tab);
  ASSERT_EQ(focused(), "table");
  // Inside, the arrow keys move between cells, as in every item view.
  table->setCurrentIndex(window->model()->index(0, 0));
  QTest::keyClick(table, Qt::Key_Down);
  QTest::keyClick(table, Qt::Key_Right);
  EXPECT_EQ(table->currentIndex().row(), 1);
  EXPECT_EQ(table->currentIndex().column(), 1);
  // Tab leaves for the next control (the window's first, past the hidden load bar), and
  // Shift+Tab comes back; from the table, Shift+Tab goes to the control before it.
  QTest::keyClick(table, Qt::Key_Tab);
  EXPECT_EQ(focused(), "year");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(focused(), "table");
  EXPECT_EQ(table->currentIndex().row(), 1);  // the same cell, not the first or the last
  QTest::keyClick(table, Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(focused(), "errorsOnly");

  // The tabs turn with the arrow keys; the ranges' table lets the focus go the same way.
  auto* tabs = Child<QTabWidget>("tabs");
  tabs->tabBar()->setFocus();
  QTest::keyClick(tabs->tabBar(), Qt::Key_Right);
  ASSERT_EQ(tabs->currentIndex(), 1);
  QTest::keyClick(tabs->tabBar(), Qt::Key_Tab);
  ASSERT_EQ(focused(), "ranges");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_NE(focused(), "ranges");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(focused(), "ranges");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(focused(), "qt_tabwidget_tabbar");

  // A combo box takes its choice from the keyboard: the status filter, one step down.
  auto* status = Child<QComboBox>("statusFilter");
  tabs->setCurrentIndex(0);
  status->setFocus();
  QTest::keyClick(status, Qt::Key_Down);
  EXPECT_EQ(status->currentIndex(), 1);
  EXPECT_EQ(Shown("Durum", Qt::UserRole), (QStringList{"ILKOKUL_ZORUNLU"}));
}

TEST_F(ListWindowTest, TheStatusCodeReachesThoseWithoutAMouse) {
  OpenClass();
  auto* table = Child<QTableView>("table");
  const int durum = Column("Durum");
  // Every Durum cell describes itself by its code, as its tooltip does.
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(table);
  ASSERT_NE(accessible, nullptr);
  ASSERT_NE(accessible->tableInterface(), nullptr);
  for (int r = 0; r < window->model()->rowCount(); ++r) {
    QAccessibleInterface* cell = accessible->tableInterface()->cellAt(r, durum);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->text(QAccessible::Description).toStdString(), "Kod: " + Cell(r, "Durum", Qt::UserRole).toStdString()) << r;
    EXPECT_EQ(cell->text(QAccessible::Name), Cell(r, "Durum")) << r;
  }
  EXPECT_EQ(accessible->tableInterface()->cellAt(0, Column("Adı Soyadı"))->text(QAccessible::Description).toStdString(), "");

  // The context menu on the current row, from Shift+F10 or from the Menu key (which Qt's
  // X11 platform turns into a keyboard context-menu event): it says the code, and Enter
  // copies it.
  struct Way { const char* name; int row; std::function<void()> open; const char* code; };
  const Way ways[] = {
      {"Shift+F10", 3, [table] { QTest::keyClick(table, Qt::Key_F10, Qt::ShiftModifier); }, "HATA"},
      {"Menu key", 0,
       [table] {
         const QPoint at = table->visualRect(table->currentIndex()).center();
         QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, at, table->viewport()->mapToGlobal(at));
         QApplication::sendEvent(table, &menuKey);
       },
       "ILKOKUL_ZORUNLU"},
  };
  table->setFocus();
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    QGuiApplication::clipboard()->clear();
    table->setCurrentIndex(window->model()->index(way.row, 0));
    QString said;
    QTimer::singleShot(3000, table, [] {  // a menu left open would hold the test
      if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    });
    QTimer::singleShot(50, table, [&said] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu == nullptr) return;
      for (QAction* action : menu->actions()) said += action->text();
      QTest::keyClick(menu, Qt::Key_Down);
      QTest::keyClick(menu, Qt::Key_Return);
    });
    way.open();  // returns once the menu has closed
    EXPECT_EQ(said.toStdString(), std::string("Durum &kodunu kopyala: ") + way.code);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), way.code);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  }
}


// The window's last announcement to screen readers: the text of the notification that
// is its accessible face's last child. (The offscreen platform carries no events to a
// screen reader; scripts/e2e-orca.sh hears them spoken.)
QString Announcement(QWidget* window) {
  QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(window);
  QAccessibleInterface* last = frame->child(frame->childCount() - 1);
  return last != nullptr && last->role() == QAccessible::Notification ? last->text(QAccessible::Name) : QString();
}

std::string Std(const QString& text) { return text.toStdString(); }
std::string Std(const QStringList& texts) { return texts.join(QStringLiteral(" | ")).toStdString(); }

QString Description(QWidget* widget) {
  return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Description);
}

// Orca reads neither a Qt 6.4 combo box's value nor its change: the current item is the
// box's description, and a change is announced with the counts it gives.
TEST_F(ListWindowTest, EveryChoiceSaysItsValueAndAChangeSaysTheNewCounts) {
  OpenClass();
  auto* year = Child<QComboBox>("year");
  auto* rules = Child<QComboBox>("rules");
  auto* status = Child<QComboBox>("statusFilter");
  auto* errorsOnly = Child<QCheckBox>("errorsOnly");
  const auto described = [&] {
    for (QComboBox* box : {year, rules, status}) EXPECT_EQ(Std(Description(box)), Std(box->currentText()));
  };
  EXPECT_EQ(Std(Description(year)), "2025–2026");
  described();

  EXPECT_EQ(Std(Announcement(window.get())), "");
  struct Case { const char* what; std::function<void()> change; std::function<QString()> said; };
  const Case cases[] = {
      {"year", [&] { ChooseYear(2026); },
       [] { return QStringLiteral("2026–2027. 6 çocuk — İlkokul, zorunlu: 3 · Okul öncesi, öncelikli: 1 · Hatalı satır: 2"); }},
      {"status", [&] { status->setCurrentIndex(status->findText(QStringLiteral("Okul öncesi, öncelikli"))); },
       [&] { return QStringLiteral("Okul öncesi, öncelikli. ") + Summary(); }},
      // The status chosen is not among the 2013 rules': the filter goes back to all, quietly.
      {"rules", [&] { ChooseRules("2013"); }, [&] { return QStringLiteral("2013 düzenlemesi (ana penceredeki öneri). ") + Summary(); }},
      {"errors only", [&] { errorsOnly->setChecked(true); }, [&] { return Summary(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    EXPECT_EQ(Std(Announcement(window.get())), Std(c.said()));
    described();
  }
  EXPECT_EQ(status->currentText(), QStringLiteral("Tüm durumlar"));
  EXPECT_TRUE(Summary().contains(QStringLiteral("(2 gösteriliyor)"))) << Summary().toStdString();

  // The search filters at each letter and says the counts when typing stops.
  errorsOnly->setChecked(false);
  const QString before = Announcement(window.get());
  QTest::keyClicks(Child<QLineEdit>("search"), QStringLiteral("zeynep"));
  EXPECT_EQ(Std(Shown()), "Zeynep Kılıç");
  EXPECT_EQ(Std(Announcement(window.get())), Std(before));
  WAIT_FOR(Announcement(window.get()) != before, 3000);
  EXPECT_EQ(Std(Announcement(window.get())), Std(Summary()));
  EXPECT_TRUE(Summary().startsWith(QStringLiteral("6 çocuk (1 gösteriliyor) — "))) << Summary().toStdString();
}

TEST_F(ListWindowTest, TheFocusStartsOnTheSearchFieldAndMovesToTheListWhenItShows) {
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  const auto focused = [] { return QApplication::focusWidget() ? Std(QApplication::focusWidget()->objectName()) : ""; };
  EXPECT_EQ(focused(), "search");
  OpenClass();
  EXPECT_EQ(focused(), "table");
  // Once the user has moved on, a list opened later leaves the focus where it is.
  Child<QComboBox>("year")->setFocus();
  Open(Write(QStringLiteral("1-B.csv"), kClass));
  EXPECT_EQ(focused(), "year");
}

// Orca says nothing of a line edit whose text selection it hears of before its focus. Qt
// tells of a focus once the focus change is over, within the key's handling; the search
// field selects its text only after that.
TEST_F(ListWindowTest, TheSearchFieldTellsItsFocusBeforeItsSelection) {
  OpenClass();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  auto* search = Child<QLineEdit>("search");
  auto* tabBar = Child<QTabWidget>("tabs")->tabBar();
  search->setText(QStringLiteral("ışık"));
  bool inKey = false;
  QStringList selectedInKey;
  QObject::connect(search, &QLineEdit::selectionChanged, search, [&] {
    if (inKey) selectedInKey << search->selectedText();
  });
  struct Way { const char* name; QWidget* from; Qt::Key key; Qt::KeyboardModifiers modifiers; };
  const Way ways[] = {
      {"Tab", tabBar, Qt::Key_Tab, Qt::NoModifier},
      {"Shift+Tab", Child<QComboBox>("statusFilter"), Qt::Key_Backtab, Qt::ShiftModifier},
      {"its label's letter", Child<QComboBox>("year"), Qt::Key_R, Qt::AltModifier},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    way.from->setFocus();
    search->deselect();
    selectedInKey.clear();
    inKey = true;
    QTest::keyClick(way.from, way.key, way.modifiers);
    inKey = false;
    ASSERT_EQ(QApplication::focusWidget(), search);
    EXPECT_EQ(Std(selectedInKey), "");
    // Selected all the same, so that typing replaces the search.
    WAIT_FOR(search->selectedText() == search->text());
  }
}

// Alt and a letter: the menus, the tabs and every labelled control each have their own,
// and within a menu each item has its own.
TEST_F(ListWindowTest, EveryShortcutLetterIsOneControlsAndTakesTheKeyboardThere) {
  OpenClass();
  const auto letter = [](const QString& text) { return QKeySequence::mnemonic(text).toString(); };
  std::map<QString, QStringList> owners;
  QStringList without;
  const auto own = [&](const QString& kind, const QString& text) {
    (letter(text).isEmpty() ? without : owners[letter(text)]) << kind + QLatin1Char(' ') + text;
  };
  for (QAction* menu : window->menuBar()->actions()) own(QStringLiteral("menu"), menu->text());
  auto* tabs = Child<QTabWidget>("tabs");
  for (int i = 0; i < tabs->count(); ++i) own(QStringLiteral("tab"), tabs->tabText(i));
  for (QLabel* label : window->findChildren<QLabel*>()) {
    if (label->buddy() != nullptr) own(QStringLiteral("label"), label->text());
  }
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
    if (!letter(button->text()).isEmpty()) own(QStringLiteral("button"), button->text());
  }
  EXPECT_EQ(Std(without), "");
  QStringList letters;
  for (const auto& [key, who] : owners) {
    letters << key;
    EXPECT_EQ(who.size(), 1) << Std(key) << ": " << Std(who);
  }
  // The section filter's label (B) is there too, hidden for a list without sections, and
  // the draw page's (G, N, O, P, S, Z, Ç, Ö, Ü) with its tab (U).
  EXPECT_EQ(Std(letters), Std(QStringList{"Alt+A", "Alt+B", "Alt+D", "Alt+E", "Alt+G", "Alt+H", "Alt+K", "Alt+L",
                                          "Alt+M", "Alt+N", "Alt+O", "Alt+P", "Alt+R", "Alt+S", "Alt+T", "Alt+U",
                                          "Alt+Y", "Alt+Z", "Alt+Ç", "Alt+Ö", "Alt+Ü"}));
  // Within each menu, its submenus' too.
  std::vector<QMenu*> menus;
  for (QAction* action : window->menuBar()->actions()) menus.push_back(action->menu());
  for (std::size_t m = 0; m < menus.size(); ++m) {
    std::map<QString, QStringList> items;
    for (QAction* item : menus[m]->actions()) {
      if (item->menu() != nullptr) menus.push_back(item->menu());
      if (!item->isSeparator()) items[letter(item->text())] << item->text();
    }
    for (const auto& [key, texts] : items) {
      EXPECT_TRUE(key.isEmpty() || texts.size() == 1) << Std(key) << ": " << Std(texts);
    }
  }

  // Each letter takes the keyboard to its own control.
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  const auto focused = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); };
  // The menu opened, closed again with Esc: once for the menu, once for the menu bar.
  const auto popped = [] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    const QString title = menu ? menu->title() : QString();
    if (menu) QTest::keyClick(menu, Qt::Key_Escape);
    if (QApplication::focusWidget() != nullptr) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    return title;
  };
  auto* errorsOnly = Child<QCheckBox>("errorsOnly");
  struct Case { Qt::Key key; std::function<QString()> reached; QString want; };
  // The menus last: the offscreen platform activates the window again after a popup only
  // some time later, and takes the focus from whatever has it then.
  const Case cases[] = {
      {Qt::Key_E, focused, "year"},
      {Qt::Key_K, focused, "rules"},
      {Qt::Key_A, [&] { return tabs->tabText(tabs->currentIndex()); }, "Doğum Tarihi &Aralıkları"},
      {Qt::Key_T, [&] { return tabs->tabText(tabs->currentIndex()); }, "Lis&te"},
      {Qt::Key_R, focused, "search"},
      {Qt::Key_M, focused, "statusFilter"},
      // A check box's letter clicks it, after a moment.
      {Qt::Key_H, [&] { return focused() + (QTest::qWaitFor([&] { return errorsOnly->isChecked(); }) ? " açık" : " kapalı"); },
       "errorsOnly açık"},
      {Qt::Key_D, popped, "&Dosya"},
      {Qt::Key_L, popped, "&Liste"},
      {Qt::Key_Y, popped, "&Yardım"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
    Child<QTableView>("table")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), c.key, Qt::AltModifier);
    EXPECT_EQ(Std(c.reached()), Std(c.want));
  }
}

TEST_F(ListWindowTest, SortsFromTheKeyboardThroughTheListMenu) {
  OpenClass();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  auto* table = Child<QTableView>("table");
  const QHeaderView* header = table->horizontalHeader();
  // Alt+L opens Liste, S its Sırala; a letter or the arrows and Enter choose in it.
  const auto sort = [&](std::vector<Qt::Key> keys) {
    table->setFocus();
    QTest::keyClick(table, Qt::Key_L, Qt::AltModifier);
    for (Qt::Key key : keys) {
      QWidget* menu = QApplication::activePopupWidget();
      ASSERT_NE(menu, nullptr);
      QTest::keyClick(menu, key);
    }
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  };
  QStringList announced;
  // The menu opens on its first column; the second is the names.
  sort({Qt::Key_S, Qt::Key_Down, Qt::Key_Return});
  EXPECT_EQ(Std(Shown()), "Çağrı Güneş | IŞIK Ayşe | İlayda Işık | Ömer Çelik | Şükrü Öztürk | Zeynep Kılıç");
  EXPECT_EQ(header->sortIndicatorSection(), Column("Adı Soyadı"));
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
  announced << Announcement(window.get());
  sort({Qt::Key_S, Qt::Key_Z});
  announced << Announcement(window.get());
  EXPECT_EQ(Std(Shown()), "Zeynep Kılıç | Şükrü Öztürk | Ömer Çelik | İlayda Işık | IŞIK Ayşe | Çağrı Güneş");
  // The menu shows the sort in force as checked items.
  QTest::keyClick(table, Qt::Key_L, Qt::AltModifier);
  QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_S);
  auto* sortMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(sortMenu, nullptr);
  QStringList checked;
  for (QAction* item : sortMenu->actions()) {
    if (item->isChecked()) checked << item->text();
  }
  EXPECT_EQ(Std(checked), "Adı Soyadı | A&zalan");
  QTest::keyClick(sortMenu, Qt::Key_D);
  EXPECT_EQ(Std(Shown("Sıra No")), "1 | 2 | 3 | 4 | 5 | 10");
  EXPECT_EQ(header->sortIndicatorSection(), -1);
  announced << Announcement(window.get());
  EXPECT_EQ(Std(announced), "Sıralama: Adı Soyadı, artan | Sıralama: Adı Soyadı, azalan | Sıralama: dosyadaki sıra");
  EXPECT_EQ(QApplication::focusWidget(), table);
}

// The counts are one line that screen readers read whole; shortened on the screen, the
// error count at its end stays in sight.
TEST_F(ListWindowTest, TheSummaryKeepsTheErrorCountInSightWhenShortened) {
  OpenClass();
  auto* summary = dynamic_cast<SummaryLabel*>(Child<QLabel>("summary"));
  ASSERT_NE(summary, nullptr);
  const QString whole = QStringLiteral("6 çocuk — İlkokul, zorunlu: 1 · İlkokul: 1 · İlkokul, veli isterse: 1 · "
                                       "Okul öncesi, yer varsa: 1 · Hatalı satır: 2");
  ASSERT_EQ(Std(summary->text()), Std(whole));
  // Every status with its count, those no child has too.
  EXPECT_EQ(Std(summary->toolTip()), Std(QStringLiteral("6 çocuk\nİlkokul, zorunlu: 1\nİlkokul: 1\nİlkokul, veli isterse: 1\n"
                                                "Okul öncesi, öncelikli: 0\nOkul öncesi, yer varsa: 1\n"
                                                "Anaokulu, yer varsa: 0\nOkul öncesi yaşının altında: 0\nHatalı satır: 2")));
  const QFontMetrics metrics = summary->fontMetrics();
  // The narrowest the window goes, then widths where the line is shortened more or less.
  for (const int width : {1, 380, 520, 640}) {
    SCOPED_TRACE(width);
    window->resize(width, window->height());
    QTest::qWait(50);
    const QString shown = summary->Shown();
    EXPECT_TRUE(shown.endsWith(QStringLiteral(" · Hatalı satır: 2"))) << shown.toStdString();
    EXPECT_LE(metrics.horizontalAdvance(shown), summary->contentsRect().width()) << shown.toStdString();
    EXPECT_LE(summary->geometry().right(), window->statusBar()->width());
    // Shortened where it does not fit, as it cannot at the narrowest.
    if (width == 1 || metrics.horizontalAdvance(whole) > summary->contentsRect().width()) {
      // The line's start as far as it goes, then the ellipsis.
      ASSERT_TRUE(shown.contains(u'…')) << Std(shown);
      EXPECT_TRUE(whole.startsWith(shown.left(shown.indexOf(u'…')))) << Std(shown);
    } else {
      EXPECT_EQ(Std(shown), Std(whole));
    }
    EXPECT_EQ(Std(QAccessible::queryAccessibleInterface(summary)->text(QAccessible::Name)), Std(whole));
  }
}

// Whatever the letters' size, the window opens within the screen's free area (the
// offscreen screen is 800 x 600, less than the window's own size), and so does its print
// preview.
TEST_F(ListWindowTest, OpensWithinTheScreenAtAnyLetterSize) {
  const QRect available = window->screen()->availableGeometry();
  EXPECT_TRUE(available.contains(window->frameGeometry())) << window->width() << "x" << window->height();
  const QFont normal = QApplication::font();
  struct Restore {
    QFont font;
    ~Restore() { QApplication::setFont(font); }
  } restore{normal};
  const QString path = Write(QStringLiteral("1-A.csv"), kClass);
  for (const qreal points : {14.0, 28.0}) {
    SCOPED_TRACE(points);
    QFont large = normal;
    large.setPointSizeF(points);
    QApplication::setFont(large);
    ListWindow big(InstalledRules(), 2025y / March / 5);
    big.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&big));
    big.OpenFile(path);
    WAIT_FOR(!big.loading(), 20000);
    QApplication::processEvents();
    EXPECT_TRUE(available.contains(big.frameGeometry())) << big.width() << "x" << big.height();
    // The status bar, and the error count in it, are in the window.
    auto* summary = dynamic_cast<SummaryLabel*>(big.findChild<QLabel*>(QStringLiteral("summary")));
    ASSERT_NE(summary, nullptr);
    EXPECT_TRUE(big.rect().contains(QRect(summary->mapTo(&big, QPoint(0, 0)), summary->size())));
    EXPECT_TRUE(summary->Shown().endsWith(QStringLiteral("Hatalı satır: 2"))) << summary->Shown().toStdString();
    QRect preview;
    {
      ModalSteps steps({{[](QWidget* modal) { return qobject_cast<QPrintPreviewDialog*>(modal) != nullptr; },
                         [&](QWidget* modal) {
                           preview = modal->frameGeometry();
                           qobject_cast<QDialog*>(modal)->reject();
                         }}});
      big.findChild<QAction*>(QStringLiteral("print"))->trigger();
    }
    EXPECT_TRUE(available.contains(preview)) << preview.width() << "x" << preview.height();
    big.close();
  }
}

}  // namespace
}  // namespace yas::listwindow
