// SPDX-License-Identifier: GPL-3.0-or-later
// The window's side of loading a list: the loader started, its rows shown as they come,
// the list taken or dropped at the end, and where the list is asked for when unclear.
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

// Reads a list file into the window and settles how the load ends. OpenFile asks about unexported
// children, then Load starts a ListLoader whose events drive the rest: started creates pending_
// and shows it, rows fill it, and finished or failed ends it. All endings meet in Finish, which
// either moves pending_ into current_ or drops it and shows the former list again. After a failure
// the user may say where the list is, and Load runs again on the same file.
void ListWindow::OpenFile(const QString& path) {
  if (!ConfirmDiscard()) return;
  Load(path, {});
}

void ListWindow::Load(const QString& path, const classlist::ListOptions& where) {
  // A running load is ended first, because that restores its saved title. Otherwise
  // titleBeforeLoad_ below would store the "okunuyor…" title of the load being replaced.
  CancelLoad();
  pendingPath_ = path;
  // The title says what is being read; a cancelled or failed load gives the old one back.
  titleBeforeLoad_ = windowTitle();
  setWindowTitle(QStringLiteral("%1 okunuyor… — %2").arg(QFileInfo(path).fileName(), kTitle));
  LoadEvents events;
  // Until this event arrives the former list stays in the table. The model takes the year and
  // rules chosen at this moment, not those at the start of the load.
  events.started = [this](const classlist::Layout& layout) {
    pending_ = std::make_unique<ListModel>(layout, LocalPath(pendingPath_), ChosenRules(), ChosenYear());
    Show(pending_.get());
  };
  events.rows = [this](const RowChunk& chunk) {
    // Taken before the append: the columns are fitted to the chunk that arrives in an empty model,
    // and are not measured again for each later one.
    const bool first = pending_->rowCount() == 0;
    pending_->Append(chunk);
    if (!chunk.sectionNames.empty()) RefreshSectionFilter();
    if (first) table_->resizeColumnsToContents();
    RefreshSummary();
  };
  events.progress = [this](std::optional<int> percent, std::size_t records) {
    // A range of 0 to 0 makes the bar show plain activity, for when no percentage is known. With
    // 40 percent the range is 0 to 100 and the value 40.
    progress_->setRange(0, percent ? 100 : 0);
    if (percent) progress_->setValue(*percent);
    loadText_->setText(QStringLiteral("%1 satır okundu").arg(Count(records)));
  };
  events.finished = [this](const QString& sheet, const QStringList& notes) {
    std::vector<std::string> kept;
    for (const QString& note : notes) kept.push_back(note.toStdString());
    // The notes go in before Finish, which moves pending_ into current_ and leaves pending_ null;
    // from there on the list is reached through current_.
    pending_->SetNotes(std::move(kept));
    Finish(true);
    // Where the children were read from, so that a list read from the wrong place shows.
    QString read = QStringLiteral("Doğum tarihi sütunu: %1").arg(QString::fromStdString(current_->layout().dateColumnName));
    if (!sheet.isEmpty()) read = QStringLiteral("Sayfa: %1 · %2").arg(sheet, read);
    for (const QString& note : notes) read += QStringLiteral("\nUyarı: ") + note;
    source_->setText(read);
    source_->show();
    // The message box blocks until it is closed, so it comes last, with the list and its source
    // line already in place.
    if (!notes.isEmpty()) Warn(notes.join(u'\n'));
  };
  events.failed = [this](const QString& message, bool askWhere, const QStringList& sheets) {
    Failed(message, askWhere, sheets);
  };
  progress_->setRange(0, 0);
  loadText_->setText(QStringLiteral("Okunuyor…"));
  showLoadBar_->start();
  // From here on loading() is true, until Finish destroys the loader.
  loader_ = std::make_unique<ListLoader>(this, LocalPath(path), opener_, where, std::move(events));
  cancelKey_->setEnabled(true);
  RefreshActions();
}

std::optional<classlist::ListOptions> ListWindow::AskWhere(const QStringList& sheets) {
  QDialog dialog(this);
  dialog.setWindowTitle(QStringLiteral("Listenin Yeri — %1").arg(kTitle));
  auto* form = new QFormLayout;
  QComboBox* sheet = nullptr;
  // With one sheet or none there is nothing to choose: sheet stays null and where.sheet is left
  // unset.
  if (sheets.size() > 1) {
    sheet = Named(new QComboBox(&dialog), "whereSheet", QStringLiteral("Sayfa"));
    sheet->addItems(sheets);
    form->addRow(LabelFor(sheet, QStringLiteral("&Sayfa:")), sheet);
  }
  auto* header = Named(new QSpinBox(&dialog), "whereHeaderRow", QStringLiteral("Başlık satırı"));
  // The lowest value, 0, is shown as the text set below and means that no row was given; real
  // header rows count from 1.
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
  // The sheet is passed as its number in text, counted from 1: the third entry has index 2 and
  // gives "3".
  if (sheet) where.sheet = std::to_string(sheet->currentIndex() + 1);
  if (header->value() > 0) where.headerRow = static_cast<std::size_t>(header->value());
  // A field with nothing but blanks counts as empty. A heading and a column number are both passed
  // on as typed.
  if (!column->text().trimmed().isEmpty()) where.dateColumn = column->text().trimmed().toStdString();
  return where;
}

void ListWindow::Finish(bool whole) {
  // Stopped before the bar is hidden, or a load shorter than the timer's delay would bring the bar
  // up after its end.
  showLoadBar_->stop();
  loadBar_->hide();
  // The thread has delivered its last event and ends now.
  loader_.reset();
  cancelKey_->setEnabled(false);
  if (whole) {
    // The table already shows this very model if its rows were shown while loading, so Show below
    // finds the same pointer and keeps the selection and the scroll position.
    current_ = std::move(pending_);
    exported_ = true;
    const QHeaderView* header = table_->horizontalHeader();
    // A column chosen for sorting earlier, even during the load, is applied now that all rows are
    // in. Section -1 means that none is chosen.
    if (header->sortIndicatorSection() >= 0) current_->sort(header->sortIndicatorSection(), header->sortIndicatorOrder());
    setWindowFilePath(pendingPath_);
    setWindowTitle(QStringLiteral("%1[*] — %2").arg(QFileInfo(pendingPath_).fileName(), kTitle));
    setWindowModified(false);
  } else {
    // current_ was not touched by the load, so Show below can put it back, or the hint if there
    // was no list.
    pending_.reset();
    setWindowTitle(titleBeforeLoad_);
  }
  Show(current_.get());
  RefreshSummary();
  RefreshActions();
}

void ListWindow::Failed(const QString& message, bool askWhere, const QStringList& sheets) {
  const QString path = pendingPath_;
  // The load is wound up before any box opens, so the user sees the former list behind it and a
  // new load can start from here.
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
  // This calls Load and not OpenFile, so the question about unexported children is not asked
  // twice. If the second try fails too, control comes back to Failed and the user can correct the
  // answers.
  if (const auto chosen = AskWhere(sheets)) Load(path, *chosen);
}

void ListWindow::CancelLoad() {
  // Without a load this does nothing, so callers need not check first.
  if (loader_ == nullptr) return;
  loader_->Cancel();
  Finish(false);
}

void ListWindow::Show(ListModel* model) {
  if (table_->model() != model) {
    // setModel gives the view a new selection model but does not delete the old one, so it is
    // fetched before and deleted after the change.
    QItemSelectionModel* old = table_->selectionModel();
    table_->setModel(model);
    delete old;
    // The section choices are renewed before ApplyFilter, so that the filter works with those of
    // the new list.
    RefreshSectionFilter();
    if (model != nullptr) ApplyFilter();
  }
  stack_->setCurrentWidget(model != nullptr ? static_cast<QWidget*>(table_) : empty_);
}


}  // namespace yas::listwindow
