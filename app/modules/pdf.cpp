// SPDX-License-Identifier: GPL-3.0-or-later
// yasliste's module that writes PDF (Qt Gui): the pages are laid out with Qt's fonts and
// painter, under an application object of its own that never shows a window.
#include <QGuiApplication>
#include <iostream>
#include <memory>

#include "formats/document_pdf.h"
#include "formats/format_module.h"
#include "formats/pdf.h"

namespace {

using yas::formats::FormatError;
using yas::formats::ListWriter;

// The Qt application the pages need, made where the program has none and kept as long
// as this object lives. A program may make one after another (a draw's documents).
class OffscreenApplication {
 public:
  OffscreenApplication() {
    if (QGuiApplication::instance() != nullptr) return;
    // Qt's own notes (a missing XDG_RUNTIME_DIR, font fallbacks) are in English and not
    // about the list: standard error carries this program's Turkish lines alone.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
      if (type == QtFatalMsg) std::cerr << "yasliste: " << message.toStdString() << '\n';
    });
    application_ = std::make_unique<QGuiApplication>(argc_, argv_);
  }
  OffscreenApplication(const OffscreenApplication&) = delete;
  OffscreenApplication& operator=(const OffscreenApplication&) = delete;

 private:
  // The application's own, for its life: Qt takes the options it reads out of them, so
  // the next application needs them afresh.
  char name_[9] = "yasliste";
  char platform_[10] = "-platform";
  char offscreen_[10] = "offscreen";
  int argc_ = 3;
  char* argv_[4] = {name_, platform_, offscreen_, nullptr};
  std::unique_ptr<QGuiApplication> application_;
};

// The PDF writer with its application, kept until the writer is done with it.
class OffscreenPdfWriter final : public ListWriter {
 public:
  explicit OffscreenPdfWriter(const std::string& path)
      : writer_(yas::formats::MakePdfWriter(path)) {}

  void Begin(const yas::formats::ReportInfo& info) override { writer_->Begin(info); }
  void Add(const yas::formats::Row& row, std::size_t statusIndex) override {
    writer_->Add(row, statusIndex);
  }
  void AddNote(const std::string& note) override { writer_->AddNote(note); }
  std::optional<FormatError> Finish(const std::vector<std::size_t>& counts) override {
    return writer_->Finish(counts);
  }

 private:
  OffscreenApplication application_;  // outlives the writer
  std::unique_ptr<ListWriter> writer_;
};

std::unique_ptr<ListWriter> MakeOffscreenPdfWriter(const std::string& path) {
  return std::make_unique<OffscreenPdfWriter>(path);
}

std::optional<FormatError> WriteOffscreenDocumentPdf(const yas::formats::Document& doc,
                                                     const std::string& path) {
  const OffscreenApplication application;
  return yas::formats::WriteDocumentPdf(doc, path);
}

}  // namespace

YAS_FORMAT_MODULE(.makePdfWriter = MakeOffscreenPdfWriter,
                  .writeDocumentPdf = WriteOffscreenDocumentPdf)
