// SPDX-License-Identifier: GPL-3.0-or-later
// The .xlsx reader: libzip opens the package, expat parses its parts, and the chosen
// worksheet is parsed a chunk at a time as its rows are asked for.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/reader_support.h"
#include "formats/xlsx.h"
#include "formats/xlsx_parts.h"
#include "formats/xlsx_sheet.h"

namespace yas::formats {
namespace {

using namespace xlsx;
using namespace zipxml;

class XlsxReader final : public PackageReader {
 public:
  explicit XlsxReader(const XlsxLimits& limits) : PackageReader(kWords, limits.maxFileBytes), limits_(limits) {}

  bool Next(Row& row) override {
    row.clear();
    if (error_ || !stream_) return false;
    while (queue_.empty() && !stream_->finished()) stream_->Step();
    if (queue_.empty()) {
      error_ = stream_->error();
      stream_.reset();
      return false;
    }
    if (nextRow_ < queue_.front().number) {
      ++nextRow_;
      return true;
    }
    row = std::move(queue_.front().cells);
    queue_.pop_front();
    ++nextRow_;
    return true;
  }

  std::vector<std::string> Sheets() const override {
    std::vector<std::string> names;
    names.reserve(sheets_.size());
    for (const auto& sheet : sheets_) names.push_back(sheet.name);
    return names;
  }

  bool SelectSheet(std::size_t index) override {
    if (!opened_) return false;  // the package's own error stays
    stream_.reset();
    sheet_.reset();
    sheetPart_.reset();
    queue_.clear();
    nextRow_ = 1;
    error_.reset();
    if (index >= sheets_.size()) {
      Refuse({Kind::Malformed, "Çalışma kitabında " + std::to_string(index + 1) + ". sayfa yok (" +
                                   std::to_string(sheets_.size()) + " sayfa var)."});
      return false;
    }
    const Sheet& sheet = sheets_[index];
    const auto part = package_.Find(sheet.part);
    if (!part) {
      Refuse({Kind::Malformed,
              "Çalışma kitabının " + Quoted(sheet.name) + " sayfası (" + sheet.part + ") dosyada yok."});
      return false;
    }
    sheetPart_ = std::make_unique<PartReader>(kWords);
    if (auto error = sheetPart_->Open(package_.zip(), *part, sheet.part, limits_.maxPartBytes)) {
      Refuse(*error);
      return false;
    }
    sheet_ = std::make_unique<SheetHandler>(limits_, strings_, styles_, date1904_, queue_);
    stream_ = std::make_unique<XmlStream>(*sheetPart_, *sheet_, limits_.maxXmlDepth);
    return true;
  }

 private:
  struct Sheet {
    std::string name;
    std::string part;
  };

  std::optional<FormatError> Parse(zip_uint64_t index, const std::string& name, XmlHandler& handler) {
    return package_.Parse(index, name, handler, limits_.maxPartBytes, limits_.maxXmlDepth);
  }

  // Relationships of a part, if it has any: nullopt when there are none.
  std::optional<RelationshipsHandler> Relationships(const std::string& part) {
    const std::string name = RelsPartOf(part);
    const auto index = package_.Find(name);
    if (!index) return std::nullopt;
    RelationshipsHandler handler;
    if (auto error = Parse(*index, name, handler)) {
      Refuse(*error);
      return std::nullopt;
    }
    return handler;
  }

  // The part a relationship of this kind names, else the usual part if present.
  std::string Locate(const std::optional<RelationshipsHandler>& rels, std::string_view kind,
                     const std::string& folder, std::string_view usual) {
    if (rels) {
      if (const Relationship* relationship = rels->FindType(kind)) {
        return ResolveTarget(folder, relationship->target);
      }
    }
    return folder + std::string(usual);
  }

  // From the package's relationships to the workbook, from the workbook's to its
  // worksheets, its styles and shared strings; then the first worksheet is opened.
  void OpenPackage() override {
    const auto packageRels = Relationships("");
    if (error_) return;
    const Relationship* office = packageRels ? packageRels->FindType("officeDocument") : nullptr;
    const std::string workbookName = office ? ResolveTarget("", office->target) : "xl/workbook.xml";
    const auto workbookIndex = package_.Find(workbookName);
    if (!workbookIndex) {
      if (!office) return Refuse(package_.NotThisFormat());
      return Refuse({Kind::Malformed, "Çalışma kitabının ana bölümü (" + workbookName + ") eksik."});
    }
    WorkbookHandler workbook(limits_, workbookName);
    if (auto error = Parse(*workbookIndex, workbookName, workbook)) return Refuse(*error);
    if (!workbook.isWorkbook) return Refuse(package_.NotThisFormat());
    date1904_ = workbook.date1904;

    // Chart sheets, dialog sheets and macro sheets hold no rows.
    const std::string folder = Folder(workbookName);
    const auto rels = Relationships(workbookName);
    if (error_) return;
    if (rels) {
      for (auto& entry : workbook.sheets) {
        const Relationship* relationship = rels->Find(entry.id);
        if (relationship && TypeIs(*relationship, "worksheet")) {
          sheets_.push_back({std::move(entry.name), ResolveTarget(folder, relationship->target)});
        }
      }
      if (sheets_.empty()) return Refuse({Kind::Malformed, "Çalışma kitabında hiç çalışma sayfası yok."});
    } else {
      sheets_.push_back({workbook.sheets.empty() ? "Sayfa1" : std::move(workbook.sheets.front().name),
                         folder + "worksheets/sheet1.xml"});
    }

    const std::string stylesName = Locate(rels, "styles", folder, "styles.xml");
    if (const auto index = package_.Find(stylesName)) {
      StylesHandler styles(stylesName);
      if (auto error = Parse(*index, stylesName, styles)) return Refuse(*error);
      styles_ = styles.Styles();
    }
    const std::string stringsName = Locate(rels, "sharedStrings", folder, "sharedStrings.xml");
    if (const auto index = package_.Find(stringsName)) {
      SharedStringsHandler strings(limits_, strings_);
      if (auto error = Parse(*index, stringsName, strings)) return Refuse(*error);
    }
    opened_ = true;
    SelectSheet(0);
  }

  // Declared in the order they are built on, after the package: the sheet's part reads
  // the zip, the stream reads the part and feeds the handler.
  XlsxLimits limits_;
  bool opened_ = false;
  std::vector<Sheet> sheets_;
  bool date1904_ = false;
  CellStyles styles_;
  SharedStrings strings_;
  std::unique_ptr<PartReader> sheetPart_;
  std::deque<NumberedRow> queue_;
  std::unique_ptr<SheetHandler> sheet_;
  std::unique_ptr<XmlStream> stream_;
  std::uint64_t nextRow_ = 1;
};

}  // namespace

std::unique_ptr<RowReader> OpenXlsxReader(const std::string& path, XlsxLimits limits) {
  return OpenReaderOnFile<XlsxReader>(path, limits);
}

std::unique_ptr<RowReader> OpenXlsxReaderFromBytes(std::string bytes, XlsxLimits limits) {
  return OpenReaderOnBytes<XlsxReader>(std::move(bytes), limits);
}

}  // namespace yas::formats
