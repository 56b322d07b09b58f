// SPDX-License-Identifier: GPL-3.0-or-later
// What the window shows of a loaded list and writes of it: the filters, the summary and
// what a screen reader is told of it, the birth-date ranges, sorting, the actions' states,
// export and printing.
#include "listwindow/list_window.h"

#include <QAction>
#include <QActionGroup>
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
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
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
#include "listwindow/window_parts.h"
#include "ui/announcer.h"
#include "ui/built_icon.h"

namespace yas::listwindow {

// Carries the user's choices into the list models and brings the widgets and announcements in step
// with them. A change of rule set or year goes to the current and the pending model first, then to
// the status filter, the ranges and the summary. A change of filter runs ApplyFilter, which hands
// the model one RowFilter and rebuilds the summary from the rows left. Announcements read the
// summary label, so they come after these refreshes. Export and printing both pass a writer to the
// current list's Write, whatever the output.
void ListWindow::ApplyChoices() {
  for (ListModel* model : {current_.get(), pending_.get()}) {
    if (model != nullptr) model->SetRules(ChosenRules(), ChosenYear());
  }
  RefreshStatusFilter();
  RefreshRanges();
  RefreshSummary();
}

// The announcement is last because it reads the summary text that ApplyChoices has just rebuilt.
void ListWindow::ChoiceChanged(const QComboBox* changed) {
  ApplyChoices();
  DescribeChoices();
  AnnounceSummary(changed);
}

void ListWindow::FilterChanged(const QComboBox* changed) {
  ApplyFilter();
  DescribeChoices();
  AnnounceSummary(changed);
}

void ListWindow::AnnounceSummary(const QComboBox* changed) {
  // A search pause still running is ended, so that its timeout does not follow this announcement
  // with another.
  searchPause_->stop();
  if (model() == nullptr) return;
  // Orca does not say a combo box's new item itself (Qt 6.4 tells it of the change, not of
  // the item), so the announcement does.
  const QString choice = changed != nullptr ? changed->currentText() + QStringLiteral(". ") : QString();
  // Without a changed box only the summary is said; with one, its new item and a full stop come
  // first.
  announcer_->Announce(choice + summary_->text());
}

void ListWindow::DescribeChoices() {
  for (QComboBox* box : {year_, ruleSet_, statusFilter_, sectionFilter_}) {
    // Only a box whose text differs is written to, so unchanged boxes give a screen reader nothing
    // new.
    if (box->accessibleDescription() != box->currentText()) box->setAccessibleDescription(box->currentText());
  }
}

// Moves the focus to the table only when nothing has it or it rests in an empty search field;
// someone typing a search, or on another control, is not interrupted.
void ListWindow::FocusList() {
  if (stack_->currentWidget() != table_) return;
  const QWidget* focused = focusWidget();
  if (focused == nullptr || (focused == search_ && search_->text().isEmpty())) table_->setFocus();
}

void ListWindow::ApplyFilter() {
  ListModel* shown = model();
  if (shown == nullptr) return;
  RowFilter filter;
  // Item 0 is the "all" entry and leaves the field unset. The others carry a position in the rule
  // set's statuses, not a code, so the number means something only with the rules that filled the
  // box.
  if (statusFilter_->currentIndex() > 0) filter.status = statusFilter_->currentData().toUInt();
  if (sectionFilter_->currentIndex() > 0) filter.section = sectionFilter_->currentData().toUInt();
  // Trimmed and folded once here, the form ContainsFolded expects of a query; a search of blanks
  // alone becomes empty, which ContainsFolded finds in every text.
  filter.foldedSearch = FoldForSearch(search_->text().trimmed().toStdString());
  filter.errorsOnly = errorsOnly_->isChecked();
  shown->SetFilter(std::move(filter));
  RefreshSummary();
}

// Refills the box from the shown list's sections and keeps the choice by name, as the same section
// can stand at another position in another list. A name no longer there falls back to "all". The
// model is not filtered here; the new choice reaches it with the next ApplyFilter.
void ListWindow::RefreshSectionFilter() {
  const ListModel* shown = model();
  const std::vector<std::string> none;
  const std::vector<std::string>& names = shown ? shown->sectionNames() : none;
  const QString chosen = sectionFilter_->currentIndex() > 0 ? sectionFilter_->currentText() : QString();
  // Clearing and refilling change the current index several times; blocked, the box does not
  // signal these passing states.
  const QSignalBlocker blocker(sectionFilter_);
  sectionFilter_->clear();
  sectionFilter_->addItem(QStringLiteral("Tüm şubeler"));
  for (std::size_t i = 0; i < names.size(); ++i) {
    sectionFilter_->addItem(QString::fromStdString(names[i]), static_cast<uint>(i));
    if (QString::fromStdString(names[i]) == chosen) sectionFilter_->setCurrentIndex(sectionFilter_->count() - 1);
  }
  sectionLabel_->setVisible(!names.empty());
  sectionFilter_->setVisible(!names.empty());
  DescribeChoices();
}

// Refills the box for the chosen rules and then filters again. A code at position 2 under the old
// rules may be at 4 under the new, so the choice is found again by code and its position renewed.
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
    // The item's ordinary data already holds the position ApplyFilter reads, so the code goes one
    // role further.
    statusFilter_->setItemData(statusFilter_->count() - 1, code, Qt::UserRole + 1);
    statusFilter_->setItemData(statusFilter_->count() - 1, QStringLiteral("Kod: %1").arg(code), Qt::ToolTipRole);
    if (code == chosen) statusFilter_->setCurrentIndex(statusFilter_->count() - 1);
  }
  // Called directly because the box's signals are still blocked, and needed even when the same
  // status stays chosen, since its position may have changed.
  ApplyFilter();
  DescribeChoices();
}

void ListWindow::RefreshSummary() {
  const ListModel* shown = model();
  if (shown == nullptr) {
    summary_->SetSummary(QStringLiteral("Liste açılmadı."), QString());
    summary_->setToolTip(QString());
    return;
  }
  // Two versions of the counts: `parts` for the line, `all` for the tooltip.
  QStringList parts, all;
  const auto& counts = shown->counts();
  for (std::size_t i = 0; i < counts.size(); ++i) {
    const QString part = QStringLiteral("%1: %2").arg(QString::fromStdString(shown->statuses()[i].label), Count(counts[i]));
    all << part;
    // Statuses no child has are left out to keep the line short, except the errors.
    if (counts[i] > 0 || i == shown->errorStatus()) parts << part;
  }
  QString head = QStringLiteral("%1 çocuk").arg(Count(shown->children()));
  // The second number appears only while a filter hides rows: 24 children with 5 rows left give
  // "24 çocuk (5 gösteriliyor)".
  if (static_cast<std::size_t>(shown->rowCount()) != shown->children()) {
    head += QStringLiteral(" (%1 gösteriliyor)").arg(Count(static_cast<std::size_t>(shown->rowCount())));
  }
  // The errors come last (errorStatus), and stay in sight however narrow the bar.
  const QString separator = QStringLiteral(" · ");
  // The error part is added even at zero, so there is a last part to keep. If it is the only one,
  // the text has " — " before it instead of " · "; both are three characters, so the label still
  // cuts in the right place.
  const bool narrowestChanged =
      summary_->SetSummary(head + QStringLiteral(" — ") + parts.join(separator), separator + parts.last());
  // The whole of it, every status with its count, one a line.
  summary_->setToolTip(QStringList{head, all.join(u'\n')}.join(u'\n'));
  // QMainWindow does not take the status bar's narrowest from the bar's contents: the
  // bar is told it, so that the window never hides the error count. Worked out again only
  // when the count kept changes, not for every chunk of a list being read.
  if (!narrowestChanged) return;
  // The layout caches its sizes; it is made to work them out again now, so that the minimum read
  // below includes the label's new one.
  QLayout* bar = statusBar()->layout();
  bar->invalidate();
  bar->activate();
  statusBar()->setMinimumWidth(bar->totalMinimumSize().width());
}

bool SummaryLabel::SetSummary(const QString& text, const QString& kept) {
  // Compared before `kept_` is overwritten, as the answer is about the previous value.
  const bool narrowestChanged = kept != kept_;
  kept_ = kept;
  setText(text);
  update();
  return narrowestChanged;
}

// Fits the line by shortening only what comes before `kept_`. With 300 pixels of room and a kept
// end of 80, the front is elided to 220 and the end put back whole.
QString SummaryLabel::Shown() const {
  const QFontMetrics metrics = fontMetrics();
  const int width = contentsRect().width();
  const QString& whole = text();
  if (metrics.horizontalAdvance(whole) <= width) return whole;
  const QString cut = whole.left(whole.size() - kept_.size());
  // Where even the kept end is wider than the label, the room for the front is held at 0 rather
  // than going negative.
  return metrics.elidedText(cut, Qt::ElideRight, std::max(0, width - metrics.horizontalAdvance(kept_))) + kept_;
}

QSize SummaryLabel::minimumSizeHint() const {
  // Room for the kept end and the ellipsis before it.
  const QMargins margins = contentsMargins();
  // The margins are added because Shown() measures against the contents rectangle, which excludes
  // them.
  return {fontMetrics().horizontalAdvance(QStringLiteral("…") + kept_) + margins.left() + margins.right(),
          QLabel::minimumSizeHint().height()};
}

// Draws Shown() in place of QLabel's own painting, so that text() can stay the whole line while
// the screen shows the shortened one.
void SummaryLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  style()->drawItemText(&painter, contentsRect(), static_cast<int>(alignment()), palette(), isEnabled(), Shown(),
                        foregroundRole());
}

void SelectAfterFocus(QLineEdit* edit) {
  struct Filter final : QObject {
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() != QEvent::FocusIn) return false;
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      // A mouse click and other reasons go on to the edit untouched, so a click still places the
      // cursor.
      if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason && reason != Qt::ShortcutFocusReason) {
        return false;
      }
      // The same focus, for a reason that selects nothing; the selection once the focus
      // has been told.
      auto* edit = static_cast<QLineEdit*>(watched);
      QFocusEvent other(QEvent::FocusIn, Qt::OtherFocusReason);
      // This event passes through the same filter again, but its reason is not one of the three
      // above, so it reaches the edit and does not loop.
      QCoreApplication::sendEvent(edit, &other);
      // Runs once control is back in the event loop. The edit is the timer's context, so nothing
      // runs if it is destroyed first, and a focus that has already moved on selects nothing.
      QTimer::singleShot(0, edit, [edit] {
        if (edit->hasFocus()) edit->selectAll();
      });
      // The original event is swallowed; otherwise the edit would handle the focus a second time
      // and select at once.
      return true;
    }
  };
  // The filter is the edit's child and is deleted with it.
  edit->installEventFilter(new Filter(edit));
}

// Rebuilds the table from the chosen rules and year alone, so it works with no list open.
void ListWindow::RefreshRanges() {
  const enrolment::RuleSet& rules = ChosenRules();
  const int year = ChosenYear();
  const auto reference = enrolment::ReferenceDay(rules, year);
  // The title is rich text, so the names taken from the rules are escaped before they go in.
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
      if (c == 0) {
        // The code in the tooltip for the mouse, and in the description for the keyboard.
        const QString code = QStringLiteral("Kod: %1").arg(QString::fromStdString(statuses[r].code));
        item->setToolTip(code);
        item->setData(Qt::AccessibleDescriptionRole, code);
      }
      if (c == 1 || c == 2) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      // The table takes ownership of the item; clear() above deletes those of the previous fill.
      ranges_->setItem(static_cast<int>(r), static_cast<int>(c), item);
    }
  }
  ranges_->resizeColumnsToContents();
  ranges_->resizeRowsToContents();
}

// Export, printing and sorting need a list that has finished loading; adding a child or starting a
// new list only needs no loading under way.
void ListWindow::RefreshActions() {
  const bool list = current_ != nullptr && !loading();
  export_->setEnabled(list);
  print_->setEnabled(list);
  addChild_->setEnabled(!loading());
  newList_->setEnabled(!loading());
  sortMenu_->setEnabled(list);
}

void ListWindow::RefreshSortMenu() {
  // Emptied before the check, so without a list the menu holds no entries of an earlier one.
  sortMenu_->clear();
  const ListModel* shown = model();
  if (shown == nullptr) return;
  const QHeaderView* header = table_->horizontalHeader();
  const int sorted = header->sortIndicatorSection();  // -1: the file's order
  const Qt::SortOrder order = header->sortIndicatorOrder();
  // A column chosen anew sorts upwards, as a first click on its header does.
  auto* columns = new QActionGroup(sortMenu_);
  for (int c = 0; c < shown->columnCount(); ++c) {
    QString name = shown->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    // A single & in a menu text marks a shortcut letter; doubled, it is shown as itself.
    QAction* column = columns->addAction(name.replace(u'&', QStringLiteral("&&")));
    column->setCheckable(true);
    column->setChecked(c == sorted);
    // The entries hold the sort state of the moment the menu was filled, so it must be filled
    // again after a sort. With column 2 descending, choosing 2 keeps descending and choosing 3
    // sorts ascending.
    connect(column, &QAction::triggered, this, [this, c, sorted, order] { SortBy(c, c == sorted ? order : Qt::AscendingOrder); });
  }
  QAction* file = columns->addAction(QStringLiteral("&Dosyadaki sıra"));
  file->setCheckable(true);
  file->setChecked(sorted < 0);
  connect(file, &QAction::triggered, this, [this] { SortBy(-1, Qt::AscendingOrder); });
  sortMenu_->addActions(columns->actions());
  sortMenu_->addSeparator();
  auto* orders = new QActionGroup(sortMenu_);
  for (const auto& [text, way] : {std::pair{QStringLiteral("&Artan"), Qt::AscendingOrder},
                                  std::pair{QStringLiteral("A&zalan"), Qt::DescendingOrder}}) {
    QAction* item = orders->addAction(text);
    item->setCheckable(true);
    // The file's own order has no direction, so neither entry is checked or enabled then.
    item->setChecked(sorted >= 0 && order == way);
    item->setEnabled(sorted >= 0);
    connect(item, &QAction::triggered, this, [this, sorted, way = way] { SortBy(sorted, way); });
  }
  sortMenu_->addActions(orders->actions());
}

// Sorts through the header's indicator, the same state RefreshSortMenu reads back. A column of 0
// or more needs a model, for its name; -1 does not.
void ListWindow::SortBy(int column, Qt::SortOrder order) {
  table_->horizontalHeader()->setSortIndicator(column, order);
  const QString how =
      column < 0 ? QStringLiteral("dosyadaki sıra")
                 : QStringLiteral("%1, %2").arg(model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(),
                                               order == Qt::AscendingOrder ? QStringLiteral("artan") : QStringLiteral("azalan"));
  announcer_->Announce(QStringLiteral("Sıralama: %1").arg(how));
}

void ListWindow::ChooseExport() {
  if (current_ == nullptr) return;
  QString suggested;
  // A list with a source is offered a name beside it: "3A.csv" gives "3A-durum.xlsx".
  // completeBaseName drops only the last ending, so "liste.2.csv" keeps its "liste.2".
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
  // A name whose ending gives no output kind gets that of the type picked in the dialog: "liste"
  // with the CSV type becomes "liste.csv".
  if (classlist::OutputKindOf(LocalPath(path)) == std::nullopt) {
    path += filter == csv ? QStringLiteral(".csv") : filter == pdf ? QStringLiteral(".pdf") : QStringLiteral(".xlsx");
  }
  ExportTo(path);
}

// Writes the current list to `path` and returns whether it was committed. Each step yields either
// a result or a message, and the first message stops the rest and is shown.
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
  // Both outcomes pass here, before the warning, so that its box does not appear under a wait
  // cursor.
  QApplication::restoreOverrideCursor();
  if (failure) {
    Warn(QStringLiteral("Liste dışa aktarılamadı.\n\n%1").arg(*failure));
    return false;
  }
  // Set only after the commit; a failed export leaves the window marked as it was.
  exported_ = true;
  setWindowModified(false);
  return true;
}

// Draws through the same Write as an export, with a writer that paints on the device.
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
  preview.resize(FittedSize(QSize(900, 700), preview));
  // The preview asks for the pages anew when its settings change, so they are laid out each time
  // for the printer it passes.
  connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* target) { PaintPages(*target); });
  preview.exec();
}


}  // namespace yas::listwindow
