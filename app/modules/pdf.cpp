// SPDX-License-Identifier: GPL-3.0-or-later
// yasliste's module that writes PDF (Qt Gui): the pages are laid out with Qt's fonts and
// painter, under an application object of its own that never shows a window.
#include <QGuiApplication>
#include <iostream>
#include <memory>

#include "formats/format_module.h"
#include "formats/pdf.h"

namespace {

using yas::formats::FormatError;
using yas::formats::ListWriter;

// The PDF writer with the Qt application it needs, made where the program has none and
// kept until the writer is done with it.
class OffscreenPdfWriter final : public ListWriter {
 public:
  explicit OffscreenPdfWriter(const std::string& path) {
    if (QGuiApplication::instance() == nullptr) {
      static int argc = 3;
      static char name[] = "yasliste", platform[] = "-platform", offscreen[] = "offscreen";
      static char* argv[] = {name, platform, offscreen, nullptr};
      // Qt's own notes (a missing XDG_RUNTIME_DIR, font fallbacks) are in English and not
      // about the list: standard error carries this program's Turkish lines alone.
      qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtFatalMsg) std::cerr << "yasliste: " << message.toStdString() << '\n';
      });
      application_ = std::make_unique<QGuiApplication>(argc, argv);
    }
    writer_ = yas::formats::MakePdfWriter(path);
  }

  void Begin(const yas::formats::ReportInfo& info) override { writer_->Begin(info); }
  void Add(const yas::formats::Row& row, std::size_t statusIndex) override {
    writer_->Add(row, statusIndex);
  }
  void AddNote(const std::string& note) override { writer_->AddNote(note); }
  std::optional<FormatError> Finish(const std::vector<std::size_t>& counts) override {
    return writer_->Finish(counts);
  }

 private:
  std::unique_ptr<QGuiApplication> application_;  // outlives the writer
  std::unique_ptr<ListWriter> writer_;
};

std::unique_ptr<ListWriter> MakeOffscreenPdfWriter(const std::string& path) {
  return std::make_unique<OffscreenPdfWriter>(path);
}

}  // namespace

YAS_FORMAT_MODULE(.makePdfWriter = MakeOffscreenPdfWriter)
