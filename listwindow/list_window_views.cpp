// SPDX-License-Identifier: GPL-3.0-or-later
// What the window shows of a loaded list and writes of it: the filters, the summary, the
// birth-date ranges, the actions' states, export and printing.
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
#include "listwindow/window_parts.h"
#include "ui/built_icon.h"

namespace yas::listwindow {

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
      if (c == 0) {
        // The code in the tooltip for the mouse, and in the description for the keyboard.
        const QString code = QStringLiteral("Kod: %1").arg(QString::fromStdString(statuses[r].code));
        item->setToolTip(code);
        item->setData(Qt::AccessibleDescriptionRole, code);
      }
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


}  // namespace yas::listwindow
