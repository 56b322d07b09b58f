// SPDX-License-Identifier: GPL-3.0-or-later
// What the Kura page reads and writes: plan files, the draw list, the record and its
// preview, the results and the public list, the result kept for the check, the projector.
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QTextBrowser>

#include "classlist/list_files.h"
#include "classlist/output_file.h"
#include "formats/document_pdf.h"
#include "listwindow/kura_page.h"
#include "listwindow/kura_plan_editor.h"
#include "listwindow/kura_projector.h"
#include "listwindow/window_parts.h"
#include "ui/announcer.h"

namespace yas::listwindow {

namespace {

// Moves the Kura page's state between memory and files, the print preview and the projector. The
// Choose methods only ask for a path and pass it to OpenPlan, SavePlan or Export, which do the
// checking and need no dialog. Export works from prepared_ and, for all but the draw list, from
// result_ as well; it picks the layout by the file's extension and hands it to WriteDocument,
// WriteTable or WriteText. Those three report a failure through Warn and return false, so their
// callers just pass the answer on. The preview and the projector read the same two members.
const QString kPdf = QStringLiteral("PDF belgesi (*.pdf)");
const QString kXlsx = QStringLiteral("Excel çalışma kitabı (*.xlsx)");
const QString kCsv = QStringLiteral("CSV, noktalı virgülle (*.csv)");
const QString kJson = QStringLiteral("JSON dosyası (*.json)");

// Only the last extension counts, in lower case: "liste.son.PDF" gives "pdf". A name with no dot
// gives an empty string, which ChooseExport takes as "no extension typed".
QString Suffix(const QString& path) { return QFileInfo(path).suffix().toLower(); }

}  // namespace

// The clock is read at each call, so a record previewed and then saved can carry two different
// minutes.
QString KuraPage::Footer() const {
  return QStringLiteral("Kayıt Listesi " YAS_VERSION " · %1")
      .arg(QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")));
}

// Beside the list, named after it: "başvurular-kura-tutanagi.pdf".
QString KuraPage::SuggestedPath(const QString& suffix) const {
  if (prepared_ && !prepared_->input.empty()) {
    // completeBaseName drops only the last extension: "basvurular.son.xlsx" with "-kura-ilan.pdf"
    // becomes "basvurular.son-kura-ilan.pdf" in the list's own folder.
    const QFileInfo list(QFile::decodeName(prepared_->input.c_str()));
    return list.dir().filePath(list.completeBaseName() + suffix);
  }
  return QStringLiteral("kura") + suffix;
}

void KuraPage::ChooseOpenPlan() {
  const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Kura Planını Aç"), QString(),
                                                    kJson + QStringLiteral(";;Bütün dosyalar (*)"));
  if (!path.isEmpty()) OpenPlan(path);
}

void KuraPage::ChooseSavePlan() {
  QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Kura Planını Kaydet"),
                                              SuggestedPath(QStringLiteral("-kura-plani.json")), kJson);
  if (path.isEmpty()) return;
  // Another extension is kept and added to, not replaced: "plan.txt" becomes "plan.txt.json",
  // while "plan.JSON" stays as typed.
  if (Suffix(path) != QStringLiteral("json")) path += QStringLiteral(".json");
  SavePlan(path);
}

bool KuraPage::OpenPlan(const QString& path) {
  // The file is read in full before the editor is touched, so a plan that cannot be loaded leaves
  // the one on screen as it was.
  auto loaded = kura::LoadPlan(LocalPath(path));
  if (auto* fault = std::get_if<std::string>(&loaded)) {
    Warn(QString::fromStdString(*fault));
    return false;
  }
  const kura::Plan& plan = std::get<kura::Plan>(loaded);
  // ShowPlan looks up the plan's columns in the header the editor holds and marks those it lacks
  // as “(listede yok)”, so the header is brought up to date first.
  RefreshHeader();
  plan_->ShowPlan(plan);
  // The plan's year and rules become the window's, so that the months are counted as
  // the plan says.
  if (plan.schoolYear != source_.schoolYear() || plan.rules != source_.rules().id) {
    // A year or rule set the window cannot choose is a warning, not a failure: the groups and
    // tiers stay shown and the method still returns true.
    if (!source_.choose(plan.rules, plan.schoolYear)) {
      Warn(QStringLiteral("Plan %1 eğitim öğretim yılı ve “%2” kuralları için yazılmış; bunlar bu pencerede "
                          "seçilemiyor. Kura, pencerede seçili yıl ve kurallarla hazırlanır.")
               .arg(SchoolYearText(plan.schoolYear), QString::fromStdString(plan.rules)));
    }
  }
  announcer_->Announce(QStringLiteral("Plan açıldı: %1 grup.").arg(plan.groups.size()));
  return true;
}

bool KuraPage::SavePlan(const QString& path) {
  // The year and rules come from the window, not from the plan file last opened. If OpenPlan could
  // not choose the plan's own year, saving writes the window's.
  auto plan = plan_->ReadPlan(source_.schoolYear(), source_.rules().id);
  if (auto* fault = std::get_if<QString>(&plan)) {
    Warn(*fault);
    return false;
  }
  return WriteText(kura::PlanJson(std::get<kura::Plan>(plan)), path, QStringLiteral("Plan"));
}

bool KuraPage::WriteText(const std::string& text, const QString& path, const QString& what) {
  QSaveFile file(path);
  // QSaveFile writes to a temporary file and renames it at commit, so an existing file stays whole
  // until then. With the fallback off, a folder that allows no temporary file gives an error
  // instead of a write in place.
  file.setDirectWriteFallback(false);
  if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), static_cast<qint64>(text.size())) < 0 ||
      !file.commit()) {
    Warn(QStringLiteral("%1 kaydedilemedi: %2\n\n%3").arg(what, QDir::toNativeSeparators(path), file.errorString()));
    return false;
  }
  return true;
}

void KuraPage::ChooseExport(Output what) {
  struct Choice {
    QString title, suffix;
    QStringList filters;
  };
  // Each case must give at least one filter, because the first is taken below without a check.
  const Choice choice = [what]() -> Choice {
    switch (what) {
      case Output::DrawList:
        return {QStringLiteral("Kura Listesini Kaydet"), QStringLiteral("-kura-listesi"), {kPdf, kXlsx, kCsv}};
      case Output::Record: return {QStringLiteral("Tutanağı Kaydet"), QStringLiteral("-kura-tutanagi"), {kPdf}};
      case Output::Results:
        return {QStringLiteral("Sonuçları Kaydet"), QStringLiteral("-kura-sonuclari"), {kXlsx, kCsv}};
      case Output::PublicList:
        return {QStringLiteral("İlan Listesini Kaydet"), QStringLiteral("-kura-ilan"), {kPdf, kXlsx, kCsv}};
      case Output::ResultJson:
        return {QStringLiteral("Sonuç Dosyasını Kaydet"), QStringLiteral("-kura-sonucu"), {kJson}};
    }
    return {};
  }();
  // Goes in as the filter selected at first and comes back as the one the user left selected.
  QString filter = choice.filters.first();
  // Cuts the extension out of the filter's own text: "PDF belgesi (*.pdf)" leaves ".pdf)" after
  // the star, and dropping the last character gives ".pdf". This holds only while a filter has a
  // single pattern and ends with its bracket.
  const QString extension = filter.section(QStringLiteral("*"), 1).chopped(1);
  QString path = QFileDialog::getSaveFileName(this, choice.title, SuggestedPath(choice.suffix + extension),
                                              choice.filters.join(QStringLiteral(";;")), &filter);
  if (path.isEmpty()) return;
  // "ilan" saved under the CSV filter becomes "ilan.csv". A name with an unsuitable extension,
  // such as "ilan.txt", is left for Export to refuse.
  if (Suffix(path).isEmpty()) path += filter.section(QStringLiteral("*"), 1).chopped(1);
  Export(what, path);
}

bool KuraPage::Export(Output what, const QString& path) {
  const bool needsResult = what != Output::DrawList;
  if (!prepared_ || (needsResult && !result_)) {
    Warn(needsResult ? QStringLiteral("Önce kurayı çekin.") : QStringLiteral("Önce kura listesini hazırlayın."));
    return false;
  }
  const Prepared& p = *prepared_;
  const QString suffix = Suffix(path);
  const bool pdf = suffix == QStringLiteral("pdf");
  const bool table = suffix == QStringLiteral("csv") || suffix == QStringLiteral("xlsx");
  const QString footer = Footer();
  // Each case returns once it finds a layout for the extension; a break means there is none, and
  // leads to the warning below the switch.
  switch (what) {
    case Output::DrawList:
      if (pdf) {
        return WriteDocument(
            kura::DrawListDocument(p.list, p.plan, p.draw, p.rules, masked_->isChecked(), footer.toStdString()), path);
      }
      if (table) return WriteTable(kura::DrawListTable(p.list, p.plan, p.draw, masked_->isChecked()), path);
      break;
    case Output::Record:
      if (pdf) {
        return WriteDocument(
            kura::RecordDocument(p.list, p.plan, p.draw, *result_, p.rules, Act(), footer.toStdString()), path);
      }
      break;
    case Output::Results:
      if (table) return WriteTable(kura::ResultTable(p.list, p.plan, p.draw, *result_, false), path);
      break;
    case Output::PublicList:
      if (pdf)
        return WriteDocument(kura::PublicResultDocument(p.plan, p.draw, *result_, footer.toStdString()), path);
      // The builder is the one used for Results; the last argument, false there and true here,
      // asks for the public form.
      if (table) return WriteTable(kura::ResultTable(p.list, p.plan, p.draw, *result_, true), path);
      break;
    case Output::ResultJson:
      if (suffix == QStringLiteral("json")) {
        return WriteText(kura::ResultJson(*result_, p.draw, p.plan), path, QStringLiteral("Sonuç dosyası"));
      }
      break;
  }
  // Must agree with the extensions accepted in the switch above. The draw list and the public list
  // share the last text.
  const QString allowed = what == Output::Record       ? QStringLiteral(".pdf")
                          : what == Output::Results    ? QStringLiteral(".xlsx ya da .csv")
                          : what == Output::ResultJson ? QStringLiteral(".json")
                                                       : QStringLiteral(".pdf, .xlsx ya da .csv");
  Warn(QStringLiteral("Dosya kaydedilmedi: bu çıktı %1 uzantılı bir dosyaya yazılır.\n\n%2")
           .arg(allowed, QDir::toNativeSeparators(path)));
  return false;
}

bool KuraPage::WriteDocument(const formats::Document& doc, const QString& path) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Needs prepared_, which Export has checked. The list's own path goes along because that file
  // must not be written over; "-" is passed when the list has no path.
  const auto failure =
      classlist::WriteDocumentFile(LocalPath(path), doc, prepared_->input.empty() ? "-" : prepared_->input);
  // Restored before Warn, so that the message box does not open under the wait cursor.
  QApplication::restoreOverrideCursor();
  if (failure) {
    Warn(QStringLiteral("Belge kaydedilemedi.\n\n%1").arg(QString::fromStdString(*failure)));
    return false;
  }
  return true;
}

bool KuraPage::WriteTable(const kura::Table& table, const QString& path) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  auto created = classlist::OutputFile::Create(LocalPath(path), prepared_->input.empty() ? "-" : prepared_->input);
  std::optional<std::string> failure;
  if (auto* why = std::get_if<std::string>(&created)) {
    failure = *why;
  } else {
    auto& file = std::get<std::unique_ptr<classlist::OutputFile>>(created);
    // Commit is reached only when the whole table was written; the first step that fails, be it
    // creating, writing or committing, supplies the message.
    if (auto refused = kura::WriteTable(table, file->writer())) {
      failure = refused->message;
    } else {
      failure = file->Commit();
    }
  }
  QApplication::restoreOverrideCursor();
  if (failure) {
    Warn(QStringLiteral("Tablo kaydedilemedi.\n\n%1").arg(QString::fromStdString(*failure)));
    return false;
  }
  return true;
}

bool KuraPage::PaintRecord(QPagedPaintDevice& device) {
  if (!prepared_ || !result_) return false;
  const Prepared& p = *prepared_;
  const auto failure = formats::PaintDocument(
      device, kura::RecordDocument(p.list, p.plan, p.draw, *result_, p.rules, Act(), Footer().toStdString()));
  if (failure) {
    Warn(QStringLiteral("Tutanağın sayfaları hazırlanamadı.\n\n%1").arg(QString::fromStdString(failure->message)));
    return false;
  }
  return true;
}

void KuraPage::ShowRecordPreview() {
  if (!result_) return;
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setDocName(QStringLiteral("Kura tutanağı"));
  QPrintPreviewDialog preview(&printer, this);
  preview.setObjectName(QStringLiteral("kuraRecordPreview"));
  preview.setWindowTitle(QStringLiteral("Kura Tutanağı — Baskı Önizleme"));
  preview.resize(FittedSize(QSize(900, 700), preview));
  // The dialog asks for a repaint whenever its page settings change, and each time PaintRecord
  // builds the record anew for the printer it is given.
  connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* target) { PaintRecord(*target); });
  preview.exec();
}

QWidget* KuraPage::ShowProjector() {
  if (!prepared_ || !result_) return nullptr;
  auto* projector = new KuraProjector(prepared_->plan, prepared_->draw, *result_, window());
  projector->showFullScreen();
  projector->activateWindow();
  // Focus goes to the view once the window is shown and active, so that key presses reach it at
  // once.
  projector->view()->setFocus();
  return projector;
}

}  // namespace yas::listwindow
