// SPDX-License-Identifier: GPL-3.0-or-later
#include "listwindow/list_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

#include "classlist/list_files.h"
#include "enrolment/status.h"
#include "formats/pdf.h"
#include "listwindow/add_child_dialog.h"
#include "listwindow/kura_page.h"
#include "listwindow/list_loader.h"
#include "listwindow/list_model.h"
#include "listwindow/table_keys.h"
#include "listwindow/turkish_text.h"
#include "listwindow/window_parts.h"
#include "ui/announcer.h"
#include "ui/application.h"
#include "ui/built_icon.h"

namespace yas::listwindow {

// Builds the class-list window and handles what the user does in it outside of loading: starting a
// list, adding a child, dropping a file, closing. The constructor creates the widgets, fills the
// year and rule-set boxes, connects the signals and then refreshes the display by hand. Two models
// carry the data: current_ is the finished list and pending_ the one being read. Paths that would
// throw away children added by hand go through ConfirmDiscard first, and cancel a running load
// after it. The two choice boxes are the sole store of the chosen rules and year; other code reads
// them through ChosenRules and ChosenYear.
ListWindow::ListWindow(std::vector<enrolment::RuleSet> rules, std::chrono::year_month_day today,
                       QWidget* parent)
    : QMainWindow(parent), rules_(std::move(rules)), announcer_(new Announcer(this)) {
  InstallAnnouncerFaces();
  setObjectName(QStringLiteral("KayitListesi"));
  setWindowTitle(kTitle);
  // The sizes an X title bar asks a scalable icon for.
  setWindowIcon(BuiltIcon(QStringLiteral("kayitlistesi"), {16, 32, 64, 128}));
  setAcceptDrops(true);
  // On the screen whatever its scale and the letters' size: a window manager left to
  // place a window as large as the free area may push its foot off it.
  resize(FittedSize(QSize(1000, 680), *this));
  move(PlaceOnScreen(size() + kFrameRoom, screen()->availableGeometry()));

  // Build.
  BuildActions();
  setCentralWidget(BuildCentral());
  BuildStatusBar();
  OrderTabs();

  // Choices: the rule set in force today, and the school year it makes current.
  const enrolment::RuleSet* inForce = enrolment::InForce(rules_, today);
  // With no rule set in force on this day the last one is taken. back() needs at least one
  // element, so the constructor must be given at least one rule set.
  if (inForce == nullptr) inForce = &rules_.back();
  for (std::size_t i = 0; i < rules_.size(); ++i) {
    // Each item carries its index in rules_ as data; ChosenRules turns it back into the rule set.
    ruleSet_->addItem(QString::fromStdString(rules_[i].name), static_cast<int>(i));
    ruleSet_->setItemData(static_cast<int>(i), QString::fromStdString(rules_[i].regulation), Qt::ToolTipRole);
  }
  // The pointer difference is the index, which holds as long as inForce points into rules_ itself
  // and not at a copy.
  ruleSet_->setCurrentIndex(static_cast<int>(inForce - rules_.data()));
  const int current = enrolment::CurrentSchoolYear(*inForce, today);
  // Eleven years with the current one in the middle: for 2025 the items run from 2020 to 2030, and
  // index 5 is 2025. If the span changes, the index below must change with it.
  for (int y = current - 5; y <= current + 5; ++y) year_->addItem(SchoolYearText(y), y);
  year_->setCurrentIndex(5);

  // Connect.
  connect(open_, &QAction::triggered, this, &ListWindow::ChooseOpen);
  connect(export_, &QAction::triggered, this, &ListWindow::ChooseExport);
  connect(print_, &QAction::triggered, this, &ListWindow::ShowPrintPreview);
  connect(addChild_, &QAction::triggered, this, &ListWindow::AddChild);
  connect(newList_, &QAction::triggered, this, &ListWindow::NewList);
  // The lambda passes on which box changed, since currentIndexChanged itself brings just the
  // index.
  for (QComboBox* choice : {year_, ruleSet_}) {
    connect(choice, &QComboBox::currentIndexChanged, this, [this, choice] { ChoiceChanged(choice); });
  }
  for (QComboBox* filter : {statusFilter_, sectionFilter_}) {
    connect(filter, &QComboBox::currentIndexChanged, this, [this, filter] { FilterChanged(filter); });
  }
  connect(errorsOnly_, &QCheckBox::toggled, this, [this] { FilterChanged(nullptr); });
  // The search filters at each letter; its counts are said once typing stops, so that
  // they do not cut off the letters a screen reader echoes.
  searchPause_ = new QTimer(this);
  searchPause_->setSingleShot(true);
  searchPause_->setInterval(700);
  connect(search_, &QLineEdit::textChanged, this, &ListWindow::ApplyFilter);
  // start() on a running timer begins its wait anew, so each letter puts the announcement off.
  // Letters typed at 0, 300 and 600 ms give one announcement, at 1300 ms.
  connect(search_, &QLineEdit::textChanged, searchPause_, qOverload<>(&QTimer::start));
  connect(searchPause_, &QTimer::timeout, this, [this] { AnnounceSummary(nullptr); });
  // currentChanged comes when the stack turns to another page, not when one list replaces another
  // in the same table, so the focus is not moved a second time as a load ends.
  connect(stack_, &QStackedWidget::currentChanged, this, &ListWindow::FocusList);
  connect(cancel_, &QPushButton::clicked, this, &ListWindow::CancelLoad);
  // Esc cancels a load wherever the focus is; the action exists only while one runs, so
  // that Esc keeps its other uses (closing a popup, leaving an edit) the rest of the time.
  cancelKey_ = new QAction(QStringLiteral("Okumayı iptal et"), this);
  cancelKey_->setShortcut(QKeySequence(Qt::Key_Escape));
  cancelKey_->setShortcutContext(Qt::WindowShortcut);
  // Load enables the action once the loader exists, and Finish disables it again.
  cancelKey_->setEnabled(false);
  addAction(cancelKey_);
  connect(cancelKey_, &QAction::triggered, this, &ListWindow::CancelLoad);
  // Short loads finish before the bar would only flicker.
  showLoadBar_ = new QTimer(this);
  showLoadBar_->setSingleShot(true);
  showLoadBar_->setInterval(250);
  // Finish stops this timer, so a load that ends within the 250 ms never shows the bar.
  connect(showLoadBar_, &QTimer::timeout, loadBar_, &QWidget::show);

  // Initial state.
  RefreshStatusFilter();
  RefreshRanges();
  RefreshSummary();
  RefreshActions();
  DescribeChoices();
  // The search field until a list shows; then the list (FocusList).
  search_->setFocus();
}

ListWindow::~ListWindow() {
  // The loader's thread ends before the models it feeds go.
  loader_.reset();
}

// The list being read goes before the finished one. pending_ is made when the loader reports the
// layout, so between the start of a load and that moment this still gives the previous list.
ListModel* ListWindow::model() const { return pending_ ? pending_.get() : current_.get(); }

void ListWindow::BuildActions() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("&Dosya"));
  newList_ = file->addAction(QStringLiteral("&Yeni Liste"));
  newList_->setObjectName(QStringLiteral("newList"));
  newList_->setShortcut(QKeySequence::New);
  open_ = file->addAction(style()->standardIcon(QStyle::SP_DialogOpenButton), QStringLiteral("&Aç…"));
  open_->setObjectName(QStringLiteral("open"));
  open_->setShortcut(QKeySequence::Open);
  file->addSeparator();
  export_ = file->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("&Dışa Aktar…"));
  export_->setObjectName(QStringLiteral("export"));
  export_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  print_ = file->addAction(QIcon::fromTheme(QStringLiteral("document-print")), QStringLiteral("Ya&zdır…"));
  print_->setObjectName(QStringLiteral("print"));
  print_->setShortcut(QKeySequence::Print);
  file->addSeparator();
  QAction* quit = file->addAction(QStringLiteral("Çı&kış"));
  quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  // Quitting goes through close() and so through closeEvent, which asks about children not yet
  // exported.
  connect(quit, &QAction::triggered, this, &QWidget::close);

  QMenu* list = menuBar()->addMenu(QStringLiteral("&Liste"));
  addChild_ = list->addAction(style()->standardIcon(QStyle::SP_FileIcon), QStringLiteral("Çocuk &Ekle…"));
  addChild_->setObjectName(QStringLiteral("addChild"));
  addChild_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
  QAction* find = list->addAction(QStringLiteral("&Ara"));
  find->setShortcut(QKeySequence::Find);
  connect(find, &QAction::triggered, this, [this] {
    // The search field lies on the first tab, so that page comes to the front before the field is
    // given the focus. Selecting its text lets the next letter replace an old search.
    tabs_->setCurrentIndex(0);
    search_->setFocus();
    search_->selectAll();
  });
  list->addSeparator();
  BuildSortMenu(list);

  QMenu* help = menuBar()->addMenu(QStringLiteral("&Yardım"));
  QAction* about = help->addAction(QStringLiteral("Kayıt Listesi &Hakkında"));
  connect(about, &QAction::triggered, this, [this] {
    // YAS_VERSION has to be a string literal: it is joined to its neighbours at compile time,
    // inside QStringLiteral.
    QMessageBox::about(
        this, QStringLiteral("Kayıt Listesi Hakkında"),
        QStringLiteral("<p><b>Kayıt Listesi</b> " YAS_VERSION "</p>"
                       "<p>Bir sınıf listesindeki her çocuğun kayıt yılındaki ayını ve "
                       "okula kayıt durumunu, seçilen yönetmeliğe göre gösterir.</p>"
                       "<p>Liste bu bilgisayardan çıkmaz: hiçbir şey ağ üzerinden gönderilmez.</p>"
                       "<p>Lisans: GPL-3.0-or-later</p>"));
  });

  QToolBar* tools = addToolBar(QStringLiteral("Araçlar"));
  tools->setObjectName(QStringLiteral("tools"));
  tools->setMovable(false);
  tools->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  // These are the same QAction objects as in the menus, so enabling or disabling one changes the
  // menu item and the button together.
  tools->addAction(open_);
  tools->addAction(addChild_);
  tools->addAction(export_);
  tools->addAction(print_);
}

// Sorting from the keyboard, as a click on a column's header sorts: the columns are the
// list's, so the items are made as the menu opens (RefreshSortMenu).
void ListWindow::BuildSortMenu(QMenu* list) {
  sortMenu_ = list->addMenu(QStringLiteral("&Sırala"));
  sortMenu_->setObjectName(QStringLiteral("sortMenu"));
  connect(sortMenu_, &QMenu::aboutToShow, this, &ListWindow::RefreshSortMenu);
}

// The window's controls under the toolbar. Whatever does not fit a small screen or large
// letters scrolls, rather than making the window larger than the screen.
QWidget* ListWindow::BuildCentral() {
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("centralScroll"));
  // The inner widget grows with the window while there is room, and scroll bars appear once its
  // minimum size no longer fits. The area itself takes no focus, so Tab does not stop on it.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setFocusPolicy(Qt::NoFocus);
  auto* central = new QWidget(scroll);
  auto* column = new QVBoxLayout(central);
  // The year and rule-set boxes are made before the pages because the Kura page is given callbacks
  // that read them.
  column->addWidget(BuildChoices());
  tabs_ = Named(new QTabWidget(central), "tabs", QStringLiteral("Sayfalar"));
  tabs_->addTab(BuildListPage(), QStringLiteral("Lis&te"));
  tabs_->addTab(BuildRangesPage(), QStringLiteral("Doğum Tarihi &Aralıkları"));
  // K, r and a are the rule set's, the search's and the ranges'; the status filter has m.
  tabs_->addTab(BuildKuraPage(), QStringLiteral("K&ura"));
  column->addWidget(tabs_, 1);
  scroll->setWidget(central);
  // A control reached by its letter comes into sight as one reached by Tab does.
  connect(qApp, &QApplication::focusChanged, scroll, [scroll, central](QWidget*, QWidget* now) {
    if (now != nullptr && central->isAncestorOf(now)) scroll->ensureWidgetVisible(now);
  });
  return scroll;
}

void ListWindow::BuildStatusBar() {
  summary_ = new SummaryLabel(this);
  summary_->setObjectName(QStringLiteral("summary"));
  summary_->setTextFormat(Qt::PlainText);
  summary_->setContentsMargins(6, 2, 6, 2);
  statusBar()->setObjectName(QStringLiteral("statusBar"));
  statusBar()->setAccessibleName(QStringLiteral("Özet"));
  statusBar()->setSizeGripEnabled(true);
  // Permanent: status tips and messages never cover the counts.
  statusBar()->addPermanentWidget(summary_, 1);
}

void ListWindow::OrderTabs() {
  // Each call puts its second widget after its first, so the pairs must stay a chain in this
  // order. Left to the order of creation, Tab would reach errorsOnly_ before sectionFilter_,
  // though the check box stands after it in the row.
  setTabOrder(year_, ruleSet_);
  setTabOrder(ruleSet_, tabs_);
  setTabOrder(tabs_, search_);
  setTabOrder(search_, statusFilter_);
  setTabOrder(statusFilter_, sectionFilter_);
  setTabOrder(sectionFilter_, errorsOnly_);
  setTabOrder(errorsOnly_, table_);
  setTabOrder(table_, cancel_);
}

QWidget* ListWindow::BuildChoices() {
  auto* box = new QWidget(this);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  // Both boxes are left empty here; the constructor fills them when the rule set in force is
  // known.
  year_ = Named(new QComboBox(box), "year", QStringLiteral("Eğitim öğretim yılı"));
  ruleSet_ = Named(new QComboBox(box), "rules", QStringLiteral("Kural takımı"));
  ruleSet_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  row->addWidget(LabelFor(year_, QStringLiteral("&Eğitim öğretim yılı:")));
  row->addWidget(year_);
  row->addSpacing(16);
  row->addWidget(LabelFor(ruleSet_, QStringLiteral("&Kural takımı:")));
  row->addWidget(ruleSet_);
  row->addStretch(1);
  return box;
}

QWidget* ListWindow::BuildListPage() {
  auto* page = new QWidget(this);
  auto* column = new QVBoxLayout(page);
  column->addLayout(BuildFilters(page));
  source_ = new QLabel(page);
  source_->setObjectName(QStringLiteral("source"));
  source_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  source_->setWordWrap(true);
  // Shown when a load finishes, and hidden again by NewList, as a list begun by hand was read from
  // no file.
  source_->hide();
  column->addWidget(source_);

  // The stack holds the hint and the table. Show picks between them by pointer, so their order in
  // the stack does not matter.
  stack_ = new QStackedWidget(page);
  empty_ = new QLabel(
      QStringLiteral("<p style='font-size:large'>Bir sınıf listesi açın</p>"
                     "<p><b>Dosya › Aç…</b> (Ctrl+O) ile bir CSV ya da .xlsx dosyası seçin "
                     "ya da dosyayı bu pencereye sürükleyin.</p>"
                     "<p>Dosyası olmayan okullar: <b>Liste › Çocuk Ekle…</b> (Ctrl+I) ile "
                     "çocukları tek tek ekleyin.</p>"),
      stack_);
  empty_->setObjectName(QStringLiteral("emptyHint"));
  empty_->setAlignment(Qt::AlignCenter);
  empty_->setWordWrap(true);
  table_ = Named(new QTableView(stack_), "table", QStringLiteral("Sınıf listesi"));
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setAlternatingRowColors(true);
  table_->setWordWrap(false);
  table_->horizontalHeader()->setSortIndicatorClearable(true);
  // Section -1 means unsorted. It is set before setSortingEnabled below, which sorts at once by
  // whatever section the header names, and Finish tests for it before it sorts a loaded list.
  table_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->horizontalHeader()->setSectionsMovable(false);
  table_->verticalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // One line a row: no row needs its own height, so 100,000 rows cost the header nothing.
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // The font's height plus 8 pixels: a font 16 pixels high gives rows of 24.
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 8);
  table_->setSortingEnabled(true);
  SetUpTableKeys(table_);
  stack_->addWidget(empty_);
  stack_->addWidget(table_);
  column->addWidget(stack_, 1);

  loadBar_ = new QWidget(page);
  auto* load = new QHBoxLayout(loadBar_);
  load->setContentsMargins(0, 0, 0, 0);
  loadText_ = Named(new QLabel(loadBar_), "loadText", QStringLiteral("Okunan satırlar"));
  // Wide enough for the longest count, so that the text is never cut while it grows.
  loadText_->setMinimumWidth(loadText_->fontMetrics().horizontalAdvance(QStringLiteral("9.999.999.999 satır okundu")));
  progress_ = Named(new QProgressBar(loadBar_), "progress", QStringLiteral("Liste okunuyor"));
  cancel_ = Named(new QPushButton(QStringLiteral("İptal"), loadBar_), "cancel",
                  QStringLiteral("Okumayı iptal et"));
  load->addWidget(loadText_);
  load->addWidget(progress_, 1);
  load->addWidget(cancel_);
  // Hidden until the showLoadBar_ timer runs out; Finish hides it again.
  loadBar_->hide();
  column->addWidget(loadBar_);
  return page;
}

QLayout* ListWindow::BuildFilters(QWidget* page) {
  auto* filters = new QHBoxLayout;
  search_ = Named(new QLineEdit(page), "search", QStringLiteral("Ara"));
  search_->setPlaceholderText(QStringLiteral("Ad, soyad ya da başka bir sütunda ara"));
  search_->setClearButtonEnabled(true);
  SelectAfterFocus(search_);
  statusFilter_ = Named(new QComboBox(page), "statusFilter", QStringLiteral("Durum süzgeci"));
  statusFilter_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  errorsOnly_ = Named(new QCheckBox(QStringLiteral("Yalnız &hatalı satırlar"), page), "errorsOnly",
                      QStringLiteral("Yalnız hatalı satırlar"));
  filters->addWidget(LabelFor(search_, QStringLiteral("A&ra:")));
  filters->addWidget(search_, 1);
  filters->addSpacing(12);
  filters->addWidget(LabelFor(statusFilter_, QStringLiteral("Duru&m:")));
  filters->addWidget(statusFilter_);
  filters->addSpacing(12);
  sectionFilter_ = Named(new QComboBox(page), "sectionFilter", QStringLiteral("Şube süzgeci"));
  sectionFilter_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  // The label is kept as a member so that it can be hidden together with its box. Both start
  // hidden, as no list is shown yet.
  sectionLabel_ = LabelFor(sectionFilter_, QStringLiteral("Şu&be:"));
  filters->addWidget(sectionLabel_);
  filters->addWidget(sectionFilter_);
  sectionLabel_->hide();
  sectionFilter_->hide();
  filters->addSpacing(12);
  filters->addWidget(errorsOnly_);
  return filters;
}

QWidget* ListWindow::BuildRangesPage() {
  auto* page = new QWidget(this);
  auto* column = new QVBoxLayout(page);
  rangesTitle_ = new QLabel(page);
  rangesTitle_->setObjectName(QStringLiteral("rangesTitle"));
  rangesTitle_->setWordWrap(true);
  ranges_ = Named(new QTableWidget(page), "ranges", QStringLiteral("Doğum tarihi aralıkları"));
  ranges_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ranges_->setSelectionBehavior(QAbstractItemView::SelectRows);
  ranges_->verticalHeader()->hide();
  ranges_->horizontalHeader()->setStretchLastSection(true);
  ranges_->setWordWrap(true);
  // Tab leaves the table for the next control instead of walking through its cells; the arrow keys
  // still move inside it.
  ranges_->setTabKeyNavigation(false);
  column->addWidget(rangesTitle_);
  column->addWidget(ranges_, 1);
  return page;
}

QWidget* ListWindow::BuildKuraPage() {
  // The page gets functions rather than values, so each call reads the window's state of that
  // moment, and the page needs no pointer to the boxes or the models.
  KuraSource source;
  // While a load runs the page sees no list at all, neither the half-read one nor the one before
  // it.
  source.list = [this]() -> const ListModel* { return loading() ? nullptr : current_.get(); };
  source.rules = [this]() -> const enrolment::RuleSet& { return ChosenRules(); };
  source.schoolYear = [this] { return ChosenYear(); };
  source.choose = [this](const std::string& id, int year) {
    // Both lookups are done before either box is touched, so a refused choice changes nothing. A
    // known rule set with a year outside the eleven offered returns false and leaves the rule set
    // as it was.
    const auto rules = std::find_if(rules_.begin(), rules_.end(), [&](const enrolment::RuleSet& r) { return r.id == id; });
    const int yearAt = year_->findData(year);
    if (rules == rules_.end() || yearAt < 0) return false;
    // Each box that really changes emits its signal and so runs ChoiceChanged. If both change, the
    // first run sees the new rules with the old year.
    ruleSet_->setCurrentIndex(ruleSet_->findData(static_cast<int>(rules - rules_.begin())));
    year_->setCurrentIndex(yearAt);
    return true;
  };
  return new KuraPage(std::move(source), announcer_, this);
}

// The reference points into rules_ and is valid as long as that vector is not altered. On an empty
// box currentData() is invalid and toInt() gives 0, so the first rule set would be returned.
const enrolment::RuleSet& ListWindow::ChosenRules() const {
  return rules_[static_cast<std::size_t>(ruleSet_->currentData().toInt())];
}

int ListWindow::ChosenYear() const { return year_->currentData().toInt(); }

void ListWindow::Warn(const QString& text) {
  QMessageBox::warning(this, kTitle, text);
}

void ListWindow::ChooseOpen() {
  const QString path = QFileDialog::getOpenFileName(
      this, QStringLiteral("Sınıf Listesi Aç"), QString(),
      QStringLiteral("Sınıf listeleri (*.csv *.xlsx *.xls *.XLS *.ods *.txt *.htm *.html);;"
                     "Bütün dosyalar (*)"));
  // An empty path means that the dialog was cancelled.
  if (!path.isEmpty()) OpenFile(path);
}

// True means the caller may go on. The question is put just when current_ holds children added by
// hand since the last export. A yes changes no state here, so if the load that follows fails, the
// old list and its unexported mark are still there.
bool ListWindow::ConfirmDiscard() {
  if (exported_ || current_ == nullptr || current_->added() == 0) return true;
  QMessageBox box(QMessageBox::Question, kTitle,
                  QStringLiteral("Elle eklenen çocuklar henüz dışa aktarılmadı; bu liste "
                                 "kapanınca kaybolacaklar."),
                  QMessageBox::NoButton, this);
  QPushButton* discard = box.addButton(QStringLiteral("Listeyi Kapat"), QMessageBox::DestructiveRole);
  box.addButton(QStringLiteral("Vazgeç"), QMessageBox::RejectRole);
  box.exec();
  // Anything but the discard button counts as a no, including Esc and closing the box.
  return box.clickedButton() == discard;
}


void ListWindow::NewList() {
  if (!ConfirmDiscard()) return;
  // Cancelling gives the title from before the load back, so it has to come before the new title
  // is set below.
  CancelLoad();
  current_.reset(ListModel::NewList(ChosenRules(), ChosenYear()));
  source_->hide();
  // An empty list has nothing to lose, so closing it straight away asks no question.
  exported_ = true;
  Show(current_.get());
  setWindowFilePath(QString());
  // Qt shows an asterisk in place of [*] while the window is marked modified, which AddChild does.
  setWindowTitle(QStringLiteral("Yeni liste[*] — %1").arg(kTitle));
  setWindowModified(false);
  RefreshSummary();
  RefreshActions();
}

void ListWindow::AddChild() {
  // During a load the table may show pending_, while a child would go into current_, which is
  // replaced when the load ends.
  if (loading()) return;
  // With no current list ConfirmDiscard agrees without asking, so NewList goes through and
  // current_ can be used below. The empty list stays even if the dialog is then cancelled.
  if (current_ == nullptr) NewList();
  AddChildDialog dialog(current_->layout(), this);
  if (dialog.exec() != QDialog::Accepted) return;
  const int row = current_->AddChild(dialog.Cells());
  exported_ = false;
  setWindowModified(true);
  // A negative row means there is no row to go to, so the selection and the scroll position stay
  // as they are.
  if (row >= 0) {
    table_->setCurrentIndex(current_->index(row, 0));
    table_->scrollTo(current_->index(row, 0));
  }
  RefreshSummary();
  RefreshActions();
}


void ListWindow::closeEvent(QCloseEvent* event) {
  // Asked before the load is cancelled: if the user decides to stay, a running load simply goes
  // on.
  if (!ConfirmDiscard()) {
    event->ignore();
    return;
  }
  CancelLoad();
  event->accept();
}

void ListWindow::dragEnterEvent(QDragEnterEvent* event) {
  const QMimeData* mime = event->mimeData();
  // The first URL alone decides, here and in dropEvent: of three files dropped together the first
  // is opened and the others are ignored.
  if (mime->hasUrls() && !mime->urls().isEmpty() && mime->urls().first().isLocalFile()) {
    event->acceptProposedAction();
  }
}

void ListWindow::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.isEmpty() || !urls.first().isLocalFile()) return;
  event->acceptProposedAction();
  const QString path = urls.first().toLocalFile();
  // Opened after the drop has ended, so that the source program is not kept waiting.
  QTimer::singleShot(0, this, [this, path] { OpenFile(path); });
}

}  // namespace yas::listwindow
