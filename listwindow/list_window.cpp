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
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "classlist/list_files.h"
#include "enrolment/status.h"
#include "formats/pdf.h"
#include "listwindow/add_child_dialog.h"
#include "listwindow/list_loader.h"
#include "listwindow/list_model.h"
#include "listwindow/table_keys.h"
#include "listwindow/turkish_text.h"
#include "ui/built_icon.h"

namespace yas::listwindow {

namespace {

const QString kTitle = QStringLiteral("Kayıt Listesi");

QString SchoolYearText(int year) { return QStringLiteral("%1–%2").arg(year).arg(year + 1); }

// Thousands grouped the Turkish way: 12.345
QString Count(std::size_t n) {
  return QLocale(QLocale::Turkish, QLocale::Turkey).toString(static_cast<qulonglong>(n));
}

std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// A control with the object name the tests find it by and the name a screen reader says.
template <typename Control>
Control* Named(Control* control, const char* objectName, const QString& accessibleName) {
  control->setObjectName(QLatin1String(objectName));
  control->setAccessibleName(accessibleName);
  return control;
}

// The label before a control, whose mnemonic moves the focus to it.
QLabel* LabelFor(QWidget* control, const QString& text) {
  auto* label = new QLabel(text, control->parentWidget());
  label->setBuddy(control);
  return label;
}

}  // namespace

ListWindow::ListWindow(std::vector<enrolment::RuleSet> rules, std::chrono::year_month_day today,
                       QWidget* parent)
    : QMainWindow(parent), rules_(std::move(rules)) {
  setObjectName(QStringLiteral("KayitListesi"));
  setWindowTitle(kTitle);
  // The sizes an X title bar asks a scalable icon for.
  setWindowIcon(BuiltIcon(QStringLiteral("kayitlistesi"), {16, 32, 64, 128}));
  setAcceptDrops(true);
  resize(1000, 680);

  // Build.
  BuildActions();
  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->addWidget(BuildChoices());
  tabs_ = Named(new QTabWidget(central), "tabs", QStringLiteral("Sayfalar"));
  tabs_->addTab(BuildListPage(), QStringLiteral("&Liste"));
  tabs_->addTab(BuildRangesPage(), QStringLiteral("&Doğum Tarihi Aralıkları"));
  column->addWidget(tabs_, 1);
  setCentralWidget(central);

  summary_ = new QLabel(this);
  summary_->setObjectName(QStringLiteral("summary"));
  summary_->setContentsMargins(6, 2, 6, 2);
  summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  statusBar()->setObjectName(QStringLiteral("statusBar"));
  statusBar()->setAccessibleName(QStringLiteral("Özet"));
  statusBar()->setSizeGripEnabled(true);
  // Permanent: status tips and messages never cover the counts.
  statusBar()->addPermanentWidget(summary_, 1);

  setTabOrder(year_, ruleSet_);
  setTabOrder(ruleSet_, tabs_);
  setTabOrder(tabs_, search_);
  setTabOrder(search_, statusFilter_);
  setTabOrder(statusFilter_, sectionFilter_);
  setTabOrder(sectionFilter_, errorsOnly_);
  setTabOrder(errorsOnly_, table_);
  setTabOrder(table_, cancel_);

  // Choices: the rule set in force today, and the school year it makes current.
  const enrolment::RuleSet* inForce = enrolment::InForce(rules_, today);
  if (inForce == nullptr) inForce = &rules_.back();
  for (std::size_t i = 0; i < rules_.size(); ++i) {
    ruleSet_->addItem(QString::fromStdString(rules_[i].name), static_cast<int>(i));
    ruleSet_->setItemData(static_cast<int>(i), QString::fromStdString(rules_[i].regulation), Qt::ToolTipRole);
  }
  ruleSet_->setCurrentIndex(static_cast<int>(inForce - rules_.data()));
  const int current = enrolment::CurrentSchoolYear(*inForce, today);
  for (int y = current - 5; y <= current + 5; ++y) year_->addItem(SchoolYearText(y), y);
  year_->setCurrentIndex(5);

  // Connect.
  connect(open_, &QAction::triggered, this, &ListWindow::ChooseOpen);
  connect(export_, &QAction::triggered, this, &ListWindow::ChooseExport);
  connect(print_, &QAction::triggered, this, &ListWindow::ShowPrintPreview);
  connect(addChild_, &QAction::triggered, this, &ListWindow::AddChild);
  connect(newList_, &QAction::triggered, this, &ListWindow::NewList);
  connect(year_, &QComboBox::currentIndexChanged, this, &ListWindow::ApplyChoices);
  connect(ruleSet_, &QComboBox::currentIndexChanged, this, &ListWindow::ApplyChoices);
  connect(search_, &QLineEdit::textChanged, this, &ListWindow::ApplyFilter);
  connect(statusFilter_, &QComboBox::currentIndexChanged, this, &ListWindow::ApplyFilter);
  connect(errorsOnly_, &QCheckBox::toggled, this, &ListWindow::ApplyFilter);
  connect(sectionFilter_, &QComboBox::currentIndexChanged, this, &ListWindow::ApplyFilter);
  connect(cancel_, &QPushButton::clicked, this, &ListWindow::CancelLoad);
  // Short loads finish before the bar would only flicker.
  showLoadBar_ = new QTimer(this);
  showLoadBar_->setSingleShot(true);
  showLoadBar_->setInterval(250);
  connect(showLoadBar_, &QTimer::timeout, loadBar_, &QWidget::show);

  // Initial state.
  RefreshStatusFilter();
  RefreshRanges();
  RefreshSummary();
  RefreshActions();
}

ListWindow::~ListWindow() {
  // The loader's thread ends before the models it feeds go.
  loader_.reset();
}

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
  export_ = file->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Dışa A&ktar…"));
  export_->setObjectName(QStringLiteral("export"));
  export_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  print_ = file->addAction(QIcon::fromTheme(QStringLiteral("document-print")), QStringLiteral("&Yazdır…"));
  print_->setObjectName(QStringLiteral("print"));
  print_->setShortcut(QKeySequence::Print);
  file->addSeparator();
  QAction* quit = file->addAction(QStringLiteral("Çı&kış"));
  quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  connect(quit, &QAction::triggered, this, &QWidget::close);

  QMenu* list = menuBar()->addMenu(QStringLiteral("&Liste"));
  addChild_ = list->addAction(style()->standardIcon(QStyle::SP_FileIcon), QStringLiteral("Çocuk &Ekle…"));
  addChild_->setObjectName(QStringLiteral("addChild"));
  addChild_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
  QAction* find = list->addAction(QStringLiteral("&Ara"));
  find->setShortcut(QKeySequence::Find);
  connect(find, &QAction::triggered, this, [this] {
    tabs_->setCurrentIndex(0);
    search_->setFocus();
    search_->selectAll();
  });

  QMenu* help = menuBar()->addMenu(QStringLiteral("&Yardım"));
  QAction* about = help->addAction(QStringLiteral("Kayıt Listesi &Hakkında"));
  connect(about, &QAction::triggered, this, [this] {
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
  tools->addAction(open_);
  tools->addAction(addChild_);
  tools->addAction(export_);
  tools->addAction(print_);
}

QWidget* ListWindow::BuildChoices() {
  auto* box = new QWidget(this);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  year_ = Named(new QComboBox(box), "year", QStringLiteral("Eğitim öğretim yılı"));
  ruleSet_ = Named(new QComboBox(box), "rules", QStringLiteral("Kural takımı"));
  ruleSet_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  row->addWidget(LabelFor(year_, QStringLiteral("Eğitim öğretim &yılı:")));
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

  auto* filters = new QHBoxLayout;
  search_ = Named(new QLineEdit(page), "search", QStringLiteral("Ara"));
  search_->setPlaceholderText(QStringLiteral("Ad, soyad ya da başka bir sütunda ara"));
  search_->setClearButtonEnabled(true);
  statusFilter_ = Named(new QComboBox(page), "statusFilter", QStringLiteral("Durum süzgeci"));
  statusFilter_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  errorsOnly_ = Named(new QCheckBox(QStringLiteral("Yalnız &hatalı satırlar"), page), "errorsOnly",
                      QStringLiteral("Yalnız hatalı satırlar"));
  filters->addWidget(LabelFor(search_, QStringLiteral("&Ara:")));
  filters->addWidget(search_, 1);
  filters->addSpacing(12);
  filters->addWidget(LabelFor(statusFilter_, QStringLiteral("D&urum:")));
  filters->addWidget(statusFilter_);
  filters->addSpacing(12);
  sectionFilter_ = Named(new QComboBox(page), "sectionFilter", QStringLiteral("Şube süzgeci"));
  sectionFilter_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  sectionLabel_ = LabelFor(sectionFilter_, QStringLiteral("Şu&be:"));
  filters->addWidget(sectionLabel_);
  filters->addWidget(sectionFilter_);
  sectionLabel_->hide();
  sectionFilter_->hide();
  filters->addSpacing(12);
  filters->addWidget(errorsOnly_);
  column->addLayout(filters);
  source_ = new QLabel(page);
  source_->setObjectName(QStringLiteral("source"));
  source_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  source_->setWordWrap(true);
  source_->hide();
  column->addWidget(source_);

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
  table_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->horizontalHeader()->setSectionsMovable(false);
  table_->verticalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // One line a row: no row needs its own height, so 100,000 rows cost the header nothing.
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 8);
  table_->setSortingEnabled(true);
  SetUpTableKeys(table_);
  stack_->addWidget(empty_);
  stack_->addWidget(table_);
  column->addWidget(stack_, 1);

  loadBar_ = new QWidget(page);
  auto* load = new QHBoxLayout(loadBar_);
  load->setContentsMargins(0, 0, 0, 0);
  loadText_ = new QLabel(loadBar_);
  progress_ = Named(new QProgressBar(loadBar_), "progress", QStringLiteral("Liste okunuyor"));
  cancel_ = Named(new QPushButton(QStringLiteral("İptal"), loadBar_), "cancel",
                  QStringLiteral("Okumayı iptal et"));
  cancel_->setShortcut(QKeySequence(Qt::Key_Escape));
  load->addWidget(loadText_);
  load->addWidget(progress_, 1);
  load->addWidget(cancel_);
  loadBar_->hide();
  column->addWidget(loadBar_);
  return page;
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
  ranges_->setTabKeyNavigation(false);
  column->addWidget(rangesTitle_);
  column->addWidget(ranges_, 1);
  return page;
}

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
  if (!path.isEmpty()) OpenFile(path);
}

bool ListWindow::ConfirmDiscard() {
  if (exported_ || current_ == nullptr || current_->added() == 0) return true;
  QMessageBox box(QMessageBox::Question, kTitle,
                  QStringLiteral("Elle eklenen çocuklar henüz dışa aktarılmadı; bu liste "
                                 "kapanınca kaybolacaklar."),
                  QMessageBox::NoButton, this);
  QPushButton* discard = box.addButton(QStringLiteral("Listeyi Kapat"), QMessageBox::DestructiveRole);
  box.addButton(QStringLiteral("Vazgeç"), QMessageBox::RejectRole);
  box.exec();
  return box.clickedButton() == discard;
}

void ListWindow::OpenFile(const QString& path) {
  if (!ConfirmDiscard()) return;
  Load(path, {});
}

void ListWindow::Load(const QString& path, const classlist::ListOptions& where) {
  CancelLoad();
  pendingPath_ = path;
  LoadEvents events;
  events.started = [this](const classlist::Layout& layout) {
    pending_ = std::make_unique<ListModel>(layout, LocalPath(pendingPath_), ChosenRules(), ChosenYear());
    Show(pending_.get());
  };
  events.rows = [this](const RowChunk& chunk) {
    const bool first = pending_->rowCount() == 0;
    pending_->Append(chunk);
    if (!chunk.sectionNames.empty()) RefreshSectionFilter();
    if (first) table_->resizeColumnsToContents();
    RefreshSummary();
  };
  events.progress = [this](std::optional<int> percent, std::size_t records) {
    progress_->setRange(0, percent ? 100 : 0);
    if (percent) progress_->setValue(*percent);
    loadText_->setText(QStringLiteral("%1 satır okundu").arg(Count(records)));
  };
  events.finished = [this](const QString& sheet, const QStringList& notes) {
    std::vector<std::string> kept;
    for (const QString& note : notes) kept.push_back(note.toStdString());
    pending_->SetNotes(std::move(kept));
    Finish(true);
    // Where the children were read from, so that a list read from the wrong place shows.
    QString read = QStringLiteral("Doğum tarihi sütunu: %1").arg(QString::fromStdString(current_->layout().dateColumnName));
    if (!sheet.isEmpty()) read = QStringLiteral("Sayfa: %1 · %2").arg(sheet, read);
    for (const QString& note : notes) read += QStringLiteral("\nUyarı: ") + note;
    source_->setText(read);
    source_->show();
    if (!notes.isEmpty()) Warn(notes.join(u'\n'));
  };
  events.failed = [this](const QString& message, bool askWhere, const QStringList& sheets) {
    Failed(message, askWhere, sheets);
  };
  progress_->setRange(0, 0);
  loadText_->setText(QStringLiteral("Okunuyor…"));
  showLoadBar_->start();
  loader_ = std::make_unique<ListLoader>(this, LocalPath(path), opener_, where, std::move(events));
  RefreshActions();
}

std::optional<classlist::ListOptions> ListWindow::AskWhere(const QStringList& sheets) {
  QDialog dialog(this);
  dialog.setWindowTitle(QStringLiteral("Listenin Yeri — %1").arg(kTitle));
  auto* form = new QFormLayout;
  QComboBox* sheet = nullptr;
  if (sheets.size() > 1) {
    sheet = Named(new QComboBox(&dialog), "whereSheet", QStringLiteral("Sayfa"));
    sheet->addItems(sheets);
    form->addRow(LabelFor(sheet, QStringLiteral("&Sayfa:")), sheet);
  }
  auto* header = Named(new QSpinBox(&dialog), "whereHeaderRow", QStringLiteral("Başlık satırı"));
  header->setRange(0, static_cast<int>(classlist::kSampleRows));
  header->setSpecialValueText(QStringLiteral("Kendiliğinden bul"));
  form->addRow(LabelFor(header, QStringLiteral("&Başlık satırı:")), header);
  auto* column = Named(new QLineEdit(&dialog), "whereDateColumn", QStringLiteral("Doğum tarihi sütunu"));
  column->setPlaceholderText(QStringLiteral("Başlığı ya da sıra numarası (1, 2, …)"));
  form->addRow(LabelFor(column, QStringLiteral("&Doğum tarihi sütunu:")), column);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Aç"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Vazgeç"));
  connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel(QStringLiteral("Listenin hangi sayfada, hangi satırın altında başladığını ve "
                                              "doğum tarihlerinin hangi sütunda olduğunu belirtin. Boş "
                                              "bırakılanlar kendiliğinden bulunur."),
                               &dialog));
  layout->addLayout(form);
  layout->addWidget(buttons);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  classlist::ListOptions where;
  if (sheet) where.sheet = std::to_string(sheet->currentIndex() + 1);
  if (header->value() > 0) where.headerRow = static_cast<std::size_t>(header->value());
  if (!column->text().trimmed().isEmpty()) where.dateColumn = column->text().trimmed().toStdString();
  return where;
}

void ListWindow::Finish(bool whole) {
  showLoadBar_->stop();
  loadBar_->hide();
  // The thread has delivered its last event and ends now.
  loader_.reset();
  if (whole) {
    current_ = std::move(pending_);
    exported_ = true;
    const QHeaderView* header = table_->horizontalHeader();
    if (header->sortIndicatorSection() >= 0) current_->sort(header->sortIndicatorSection(), header->sortIndicatorOrder());
    setWindowFilePath(pendingPath_);
    setWindowTitle(QStringLiteral("%1[*] — %2").arg(QFileInfo(pendingPath_).fileName(), kTitle));
    setWindowModified(false);
  } else {
    pending_.reset();
  }
  Show(current_.get());
  RefreshSummary();
  RefreshActions();
}

void ListWindow::Failed(const QString& message, bool askWhere, const QStringList& sheets) {
  const QString path = pendingPath_;
  Finish(false);
  if (!askWhere) {
    Warn(QStringLiteral("Liste açılamadı.\n\n%1").arg(message));
    return;
  }
  // The file was read, but where the list is in it is not clear: the user can say.
  QMessageBox box(QMessageBox::Warning, kTitle, QStringLiteral("Liste açılamadı.\n\n%1").arg(message),
                  QMessageBox::NoButton, this);
  QPushButton* where = box.addButton(QStringLiteral("Listenin &Yerini Belirt…"), QMessageBox::AcceptRole);
  box.addButton(QStringLiteral("Kapat"), QMessageBox::RejectRole);
  box.exec();
  if (box.clickedButton() != where) return;
  if (const auto chosen = AskWhere(sheets)) Load(path, *chosen);
}

void ListWindow::CancelLoad() {
  if (loader_ == nullptr) return;
  loader_->Cancel();
  Finish(false);
}

void ListWindow::Show(ListModel* model) {
  if (table_->model() != model) {
    QItemSelectionModel* old = table_->selectionModel();
    table_->setModel(model);
    delete old;
    RefreshSectionFilter();
    if (model != nullptr) ApplyFilter();
  }
  stack_->setCurrentWidget(model != nullptr ? static_cast<QWidget*>(table_) : empty_);
}

void ListWindow::NewList() {
  if (!ConfirmDiscard()) return;
  CancelLoad();
  current_.reset(ListModel::NewList(ChosenRules(), ChosenYear()));
  source_->hide();
  exported_ = true;
  Show(current_.get());
  setWindowFilePath(QString());
  setWindowTitle(QStringLiteral("Yeni liste[*] — %1").arg(kTitle));
  setWindowModified(false);
  RefreshSummary();
  RefreshActions();
}

void ListWindow::AddChild() {
  if (loading()) return;
  if (current_ == nullptr) NewList();
  AddChildDialog dialog(current_->layout(), this);
  if (dialog.exec() != QDialog::Accepted) return;
  const int row = current_->AddChild(dialog.Cells());
  exported_ = false;
  setWindowModified(true);
  if (row >= 0) {
    table_->setCurrentIndex(current_->index(row, 0));
    table_->scrollTo(current_->index(row, 0));
  }
  RefreshSummary();
  RefreshActions();
}

void ListWindow::ApplyChoices() {
  for (ListModel* model : {current_.get(), pending_.get()}) {
    if (model != nullptr) model->SetRules(ChosenRules(), ChosenYear());
  }
  RefreshStatusFilter();
  RefreshRanges();
  RefreshSummary();
}

void ListWindow::ApplyFilter() {
  ListModel* shown = model();
  if (shown == nullptr) return;
  RowFilter filter;
  if (statusFilter_->currentIndex() > 0) filter.status = statusFilter_->currentData().toUInt();
  if (sectionFilter_->currentIndex() > 0) filter.section = sectionFilter_->currentData().toUInt();
  filter.foldedSearch = FoldForSearch(search_->text().trimmed().toStdString());
  filter.errorsOnly = errorsOnly_->isChecked();
  shown->SetFilter(std::move(filter));
  RefreshSummary();
}

void ListWindow::RefreshSectionFilter() {
  const ListModel* shown = model();
  const std::vector<std::string> none;
  const std::vector<std::string>& names = shown ? shown->sectionNames() : none;
  const QString chosen = sectionFilter_->currentIndex() > 0 ? sectionFilter_->currentText() : QString();
  const QSignalBlocker blocker(sectionFilter_);
  sectionFilter_->clear();
  sectionFilter_->addItem(QStringLiteral("Tüm şubeler"));
  for (std::size_t i = 0; i < names.size(); ++i) {
    sectionFilter_->addItem(QString::fromStdString(names[i]), static_cast<uint>(i));
    if (QString::fromStdString(names[i]) == chosen) sectionFilter_->setCurrentIndex(sectionFilter_->count() - 1);
  }
  sectionLabel_->setVisible(!names.empty());
  sectionFilter_->setVisible(!names.empty());
}

void ListWindow::RefreshStatusFilter() {
  // The same status stays chosen across rule sets where it exists in both.
  const QString chosen = statusFilter_->currentIndex() > 0 ? statusFilter_->currentData(Qt::UserRole + 1).toString()
                                                           : QString();
  const QSignalBlocker blocker(statusFilter_);
  statusFilter_->clear();
  statusFilter_->addItem(QStringLiteral("Tüm durumlar"));
  const auto statuses = classlist::Statuses(ChosenRules());
  for (std::size_t i = 0; i < statuses.size(); ++i) {
    const QString code = QString::fromStdString(statuses[i].code);
    statusFilter_->addItem(QString::fromStdString(statuses[i].label), static_cast<uint>(i));
    statusFilter_->setItemData(statusFilter_->count() - 1, code, Qt::UserRole + 1);
    statusFilter_->setItemData(statusFilter_->count() - 1, QStringLiteral("Kod: %1").arg(code), Qt::ToolTipRole);
    if (code == chosen) statusFilter_->setCurrentIndex(statusFilter_->count() - 1);
  }
  ApplyFilter();
}

void ListWindow::RefreshSummary() {
  const ListModel* shown = model();
  if (shown == nullptr) {
    summary_->setText(QStringLiteral("Liste açılmadı."));
    summary_->setToolTip(QString());
    return;
  }
  QStringList parts, all;
  const auto& counts = shown->counts();
  for (std::size_t i = 0; i < counts.size(); ++i) {
    const QString part = QStringLiteral("%1: %2").arg(QString::fromStdString(shown->statuses()[i].label), Count(counts[i]));
    all << part;
    // Statuses no child has are left out to keep the line short, except the errors.
    if (counts[i] > 0 || i == shown->errorStatus()) parts << part;
  }
  QString head = QStringLiteral("%1 çocuk").arg(Count(shown->children()));
  if (static_cast<std::size_t>(shown->rowCount()) != shown->children()) {
    head += QStringLiteral(" (%1 gösteriliyor)").arg(Count(static_cast<std::size_t>(shown->rowCount())));
  }
  summary_->setText(head + QStringLiteral(" — ") + parts.join(QStringLiteral(" · ")));
  summary_->setToolTip(all.join(u'\n'));
}

void ListWindow::RefreshRanges() {
  const enrolment::RuleSet& rules = ChosenRules();
  const int year = ChosenYear();
  const auto reference = enrolment::ReferenceDay(rules, year);
  rangesTitle_->setText(
      QStringLiteral("<b>%1</b> — %2<br>Aylar %3 gününe göre sayılır. %4")
          .arg(QString::fromStdString(classlist::SchoolYearTitle(year)),
               QString::fromStdString(rules.name).toHtmlEscaped(),
               QString::fromStdString(formats::DayText(std::chrono::sys_days{reference})),
               QString::fromStdString(rules.regulation).toHtmlEscaped()));
  const std::vector<std::string> columns = classlist::RangeColumns();
  const std::vector<formats::Row> rows = classlist::RangeRows(rules, year);
  const auto statuses = classlist::Statuses(rules);
  ranges_->clear();
  ranges_->setColumnCount(static_cast<int>(columns.size()));
  ranges_->setRowCount(static_cast<int>(rows.size()));
  QStringList headers;
  for (const std::string& c : columns) headers << QString::fromStdString(c);
  ranges_->setHorizontalHeaderLabels(headers);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      QString text = QString::fromStdString(rows[r][c].text).replace(u'\n', u' ');
      // The status by its meaning, as in the list; rows come in Statuses() order.
      if (c == 0) text = QString::fromStdString(statuses[r].label);
      auto* item = new QTableWidgetItem(text);
      if (c == 0) item->setToolTip(QStringLiteral("Kod: %1").arg(QString::fromStdString(statuses[r].code)));
      if (c == 1 || c == 2) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      ranges_->setItem(static_cast<int>(r), static_cast<int>(c), item);
    }
  }
  ranges_->resizeColumnsToContents();
  ranges_->resizeRowsToContents();
}

void ListWindow::RefreshActions() {
  const bool list = current_ != nullptr && !loading();
  export_->setEnabled(list);
  print_->setEnabled(list);
  addChild_->setEnabled(!loading());
  newList_->setEnabled(!loading());
}

void ListWindow::ChooseExport() {
  if (current_ == nullptr) return;
  QString suggested;
  if (!current_->source().empty()) {
    const QFileInfo source(QFile::decodeName(current_->source().c_str()));
    suggested = source.dir().filePath(source.completeBaseName() + QStringLiteral("-durum.xlsx"));
  } else {
    suggested = QStringLiteral("kayit-listesi.xlsx");
  }
  const QString xlsx = QStringLiteral("Excel çalışma kitabı (*.xlsx)");
  const QString csv = QStringLiteral("CSV, noktalı virgülle (*.csv)");
  const QString pdf = QStringLiteral("PDF belgesi, yazdırmak için (*.pdf)");
  QString filter = xlsx;
  QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Dışa Aktar"), suggested,
                                              QStringList{xlsx, csv, pdf}.join(QStringLiteral(";;")), &filter);
  if (path.isEmpty()) return;
  if (classlist::OutputKindOf(LocalPath(path)) == std::nullopt) {
    path += filter == csv ? QStringLiteral(".csv") : filter == pdf ? QStringLiteral(".pdf") : QStringLiteral(".xlsx");
  }
  ExportTo(path);
}

bool ListWindow::ExportTo(const QString& path) {
  if (current_ == nullptr || loading()) return false;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  auto created = classlist::OutputFile::Create(LocalPath(path), current_->source());
  std::optional<QString> failure;
  if (auto* why = std::get_if<std::string>(&created)) {
    failure = QString::fromStdString(*why);
  } else {
    auto& file = std::get<std::unique_ptr<classlist::OutputFile>>(created);
    const auto outcome = current_->Write(file->writer());
    if (const auto* failed = std::get_if<classlist::ListFailure>(&outcome)) {
      failure = QString::fromStdString(failed->message);
    } else if (auto refused = file->Commit()) {
      failure = QString::fromStdString(*refused);
    }
  }
  QApplication::restoreOverrideCursor();
  if (failure) {
    Warn(QStringLiteral("Liste dışa aktarılamadı.\n\n%1").arg(*failure));
    return false;
  }
  exported_ = true;
  setWindowModified(false);
  return true;
}

bool ListWindow::PaintPages(QPagedPaintDevice& device) {
  if (current_ == nullptr) return false;
  auto writer = formats::MakePagesWriter(device);
  const auto outcome = current_->Write(*writer);
  if (const auto* failed = std::get_if<classlist::ListFailure>(&outcome)) {
    Warn(QStringLiteral("Sayfalar hazırlanamadı.\n\n%1").arg(QString::fromStdString(failed->message)));
    return false;
  }
  return true;
}

void ListWindow::ShowPrintPreview() {
  if (current_ == nullptr || loading()) return;
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setDocName(windowFilePath().isEmpty() ? kTitle : QFileInfo(windowFilePath()).completeBaseName());
  QPrintPreviewDialog preview(&printer, this);
  preview.setWindowTitle(QStringLiteral("Baskı Önizleme — %1").arg(kTitle));
  preview.resize(900, 700);
  connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* target) { PaintPages(*target); });
  preview.exec();
}

void ListWindow::closeEvent(QCloseEvent* event) {
  if (!ConfirmDiscard()) {
    event->ignore();
    return;
  }
  CancelLoad();
  event->accept();
}

void ListWindow::dragEnterEvent(QDragEnterEvent* event) {
  const QMimeData* mime = event->mimeData();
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
