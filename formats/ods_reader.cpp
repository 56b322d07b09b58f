// SPDX-License-Identifier: GPL-3.0-or-later
// The .ods reader: libzip opens the package, expat streams content.xml, and the rows of
// the chosen table come out as they are parsed, repeats expanded only as given out.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/ods.h"
#include "formats/ods_content.h"
#include "formats/reader_support.h"

namespace yas::formats {
namespace {

using namespace ods;
using namespace zipxml;

constexpr std::string_view kManifestNs = "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0";
constexpr std::string_view kMimeType = "application/vnd.oasis.opendocument.spreadsheet";

// Whether META-INF/manifest.xml says content.xml is encrypted (a password-protected
// file).
class ManifestHandler final : public XmlHandler {
 public:
  enum Tag { kOther, kManifest, kContentEntry };

  int Start(std::string_view ns, std::string_view name, const XML_Char** attributes, int parent) override {
    if (ns != kManifestNs) return kOther;
    if (parent == kRoot && name == "manifest") return kManifest;
    if (parent == kManifest && name == "file-entry") {
      const XML_Char* path = Attribute(attributes, kManifestNs, "full-path");
      return path && std::string_view(path) == kContent ? kContentEntry : kOther;
    }
    if (parent == kContentEntry && name == "encryption-data") encrypted = true;
    return kOther;
  }

  bool encrypted = false;
};

class OdsReader final : public PackageReader {
 public:
  explicit OdsReader(const OdsLimits& limits) : PackageReader(kWords, limits.maxFileBytes), limits_(limits) {}

  bool Next(Row& row) override {
    row.clear();
    if (error_ || !stream_) return false;
    while (queue_.empty() && !stream_->finished() && !sheet_->done()) stream_->Step();
    if (queue_.empty()) {
      error_ = stream_->error();
      if (!error_ && !sheet_->done() && sheet_->tables() == 0) {
        error_ = sheet_->sawSpreadsheet() ? FormatError{Kind::Malformed, "Hesap tablosunda hiç sayfa yok."}
                                          : package_.NotThisFormat();
      }
      stream_.reset();
      return false;
    }
    RowRun& run = queue_.front();
    if (run.emptyBefore > 0) {
      --run.emptyBefore;
      return true;
    }
    if (--run.repeat > 0) {
      row = run.cells;
    } else {
      row = std::move(run.cells);
      queue_.pop_front();
    }
    return true;
  }

  std::vector<std::string> Sheets() const override {
    if (opened_ && !names_) ScanNames();
    return names_ ? *names_ : std::vector<std::string>();
  }

  bool SelectSheet(std::size_t index) override {
    if (!opened_) return false;  // the package's own error stays
    if (!names_) ScanNames();
    if (index >= names_->size()) {
      Reset();
      Refuse(scanError_ ? *scanError_
                        : FormatError{Kind::Malformed, "Hesap tablosunda " + std::to_string(index + 1) +
                                                           ". sayfa yok (" + std::to_string(names_->size()) +
                                                           " sayfa var)."});
      return false;
    }
    return Start(index);
  }

 private:
  void Reset() {
    stream_.reset();
    sheet_.reset();
    part_.reset();
    queue_.clear();
    error_.reset();
  }

  bool Start(std::size_t index) {
    Reset();
    part_ = std::make_unique<PartReader>(kWords);
    if (auto error = part_->Open(package_.zip(), content_, std::string(kContent), limits_.maxPartBytes)) {
      Refuse(*error);
      return false;
    }
    sheet_ = std::make_unique<SheetHandler>(limits_, index, queue_);
    stream_ = std::make_unique<XmlStream>(*part_, *sheet_, limits_.maxXmlDepth);
    return true;
  }

  // Parses content.xml once through for the tables' names; a parse that fails keeps the
  // names before the failure.
  void ScanNames() const {
    TableNamesHandler handler(limits_);
    scanError_ =
        package_.Parse(content_, std::string(kContent), handler, limits_.maxPartBytes, limits_.maxXmlDepth);
    names_ = std::move(handler.names);
  }

  // The mimetype, where there is one, must be a spreadsheet's, and content.xml must not
  // be encrypted; then the first table is opened.
  void OpenPackage() override {
    const auto mimetype = package_.Find("mimetype");
    if (mimetype) {
      std::string type;
      if (auto error = package_.Read(*mimetype, "mimetype", 256, type)) return Refuse(*error);
      const std::string_view trimmed = Trim(type);
      if (trimmed != kMimeType && trimmed != std::string(kMimeType) + "-template") {
        if (trimmed.starts_with("application/vnd.oasis.opendocument.")) {
          return Refuse({Kind::NotAList, "Dosya bir OpenDocument belgesi ama hesap tablosu değil."});
        }
        return Refuse(package_.NotThisFormat());
      }
    }
    const auto content = package_.Find(std::string(kContent));
    if (!content) {
      if (!mimetype) return Refuse(package_.NotThisFormat());
      return Refuse({Kind::Malformed, "Hesap tablosunun content.xml bölümü eksik."});
    }
    content_ = *content;
    const std::string manifestName = "META-INF/manifest.xml";
    if (const auto manifest = package_.Find(manifestName)) {
      ManifestHandler handler;
      if (auto error =
              package_.Parse(*manifest, manifestName, handler, limits_.maxPartBytes, limits_.maxXmlDepth)) {
        return Refuse(*error);
      }
      if (handler.encrypted) {
        return Refuse(
            {Kind::NotAList,
             "Hesap tablosu parolayla korunuyor; LibreOffice'te parolasız kaydedip yeniden deneyin."});
      }
    }
    opened_ = true;
    Start(0);
  }

  // Declared in the order they are built on, after the package: the part reads the
  // zip, the stream reads the part and feeds the handler.
  OdsLimits limits_;
  bool opened_ = false;
  zip_uint64_t content_ = 0;
  mutable std::optional<std::vector<std::string>> names_;
  mutable std::optional<FormatError> scanError_;
  std::unique_ptr<PartReader> part_;
  std::deque<RowRun> queue_;
  std::unique_ptr<SheetHandler> sheet_;
  std::unique_ptr<XmlStream> stream_;
};

}  // namespace

std::unique_ptr<RowReader> OpenOdsReader(const std::string& path, OdsLimits limits) {
  return OpenReaderOnFile<OdsReader>(path, limits);
}

std::unique_ptr<RowReader> OpenOdsReaderFromBytes(std::string bytes, OdsLimits limits) {
  return OpenReaderOnBytes<OdsReader>(std::move(bytes), limits);
}

// The zip's first local header: signature, then at 8 the method (0, stored), at 18 the
// stored size, at 26 and 28 the lengths of the name and the extra field, at 30 the name;
// the data follows the extra field.
bool IsOdsPackage(std::string_view firstBytes) {
  constexpr std::string_view kName = "mimetype";
  constexpr std::size_t kHeader = 30;
  if (firstBytes.size() < kHeader || !firstBytes.starts_with(std::string_view("PK\x03\x04", 4))) return false;
  if (Le16(firstBytes, 8) != 0 || Le32(firstBytes, 18) != kMimeType.size()) return false;
  const std::size_t nameLength = Le16(firstBytes, 26);
  const std::size_t data = kHeader + nameLength + Le16(firstBytes, 28);
  return firstBytes.substr(kHeader, nameLength) == kName && firstBytes.size() >= data + kMimeType.size() &&
         firstBytes.substr(data, kMimeType.size()) == kMimeType;
}

}  // namespace yas::formats
