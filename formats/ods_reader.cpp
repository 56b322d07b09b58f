// SPDX-License-Identifier: GPL-3.0-or-later
// The .ods reader: libzip opens the package, expat streams content.xml, and the rows of
// the chosen table come out as they are parsed, repeats expanded only as given out.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/cell_values.h"
#include "formats/ods.h"
#include "formats/zip_xml.h"

namespace yas::formats {
namespace {

using namespace std::chrono;
using namespace zipxml;

constexpr DocumentWords kWords{".ods", "hesap tablosu", "Hesap tablosunun", "Hesap tablosunu", ""};

constexpr std::string_view kOfficeNs = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr std::string_view kTableNs = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
constexpr std::string_view kTextNs = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
constexpr std::string_view kCalcExtNs =
    "urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0";
constexpr std::string_view kManifestNs = "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0";

constexpr std::string_view kMimeType = "application/vnd.oasis.opendocument.spreadsheet";
constexpr std::string_view kContent = "content.xml";

std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) {
  return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max()
                                                           : a + b;
}

Cell TextCell(std::string text) {
  Cell cell;
  cell.text = std::move(text);
  return cell;
}

bool IsEmpty(const Cell& cell) {
  return cell.text.empty() && !cell.date && !cell.number && !cell.uncachedFormula;
}

// An xsd:duration as LibreOffice writes a time ("PT09H30M00S", "-PT36H00M00.5S"), in
// days. Years and months have no fixed length and are refused.
std::optional<double> ParseDuration(std::string_view text) {
  text = Trim(text);
  const bool negative = text.starts_with('-');
  if (negative) text.remove_prefix(1);
  if (!text.starts_with('P') || text.size() < 3) return std::nullopt;
  text.remove_prefix(1);
  double seconds = 0;
  bool inTime = false;
  bool any = false;
  while (!text.empty()) {
    if (text.front() == 'T') {
      if (inTime) return std::nullopt;
      inTime = true;
      text.remove_prefix(1);
      continue;
    }
    const auto unitAt = text.find_first_not_of("0123456789.");
    if (unitAt == 0 || unitAt == std::string_view::npos) return std::nullopt;
    const auto value = ParseNumber(text.substr(0, unitAt));
    if (!value || *value < 0) return std::nullopt;
    const char unit = text[unitAt];
    if (!inTime && unit == 'D') {
      seconds += *value * 86400;
    } else if (inTime && unit == 'H') {
      seconds += *value * 3600;
    } else if (inTime && unit == 'M') {
      seconds += *value * 60;
    } else if (inTime && unit == 'S') {
      seconds += *value;
    } else {
      return std::nullopt;
    }
    any = true;
    text.remove_prefix(unitAt + 1);
  }
  if (!any || !std::isfinite(seconds)) return std::nullopt;
  const double result = seconds / 86400;
  return negative && result != 0 ? -result : result;
}

// What the parse of content.xml holds of a sheet: a run of rows, the empty ones before
// it and its cells repeated as often as the file says.
struct RowRun {
  std::uint64_t emptyBefore = 0;
  Row cells;
  std::uint64_t repeat = 1;
};

// The elements down to the tables, shared by the scan for sheet names and the reading
// of one sheet: content.xml of anything but a spreadsheet is refused.
class ContentHandler : public XmlHandler {
 public:
  enum Tag { kOther, kDocument, kBody, kSpreadsheet, kNextTag };

 protected:
  // The elements down to office:spreadsheet; what is inside it is the caller's.
  int StartOutline(std::string_view ns, std::string_view name, int parent) {
    if (parent == kRoot) {
      if (ns != kOfficeNs || name != "document-content") return NotASpreadsheet();
      return kDocument;
    }
    if (parent == kDocument && ns == kOfficeNs && name == "body") return kBody;
    if (parent == kBody && ns == kOfficeNs) {
      if (name != "spreadsheet") return NotASpreadsheet();
      sawSpreadsheet_ = true;
      return kSpreadsheet;
    }
    return kOther;
  }

  int NotASpreadsheet() {
    failure = FormatError{Kind::NotAList, "Dosya bir OpenDocument belgesi ama hesap tablosu değil."};
    return kOther;
  }

 public:
  bool sawSpreadsheet() const { return sawSpreadsheet_; }

 private:
  bool sawSpreadsheet_ = false;
};

// The tables' names, their contents skipped.
class TableNamesHandler final : public ContentHandler {
 public:
  explicit TableNamesHandler(const OdsLimits& limits) : limits_(limits) {}

  int Start(std::string_view ns, std::string_view name, const XML_Char** attributes, int parent) override {
    if (parent == kSpreadsheet && ns == kTableNs && name == "table") {
      if (names.size() >= limits_.maxSheets) {
        failure = PartError(kWords, Kind::TooLarge, std::string(kContent),
                            "nde çok fazla sayfa var (en çok " + std::to_string(limits_.maxSheets) + ").");
        return kOther;
      }
      const XML_Char* tableName = Attribute(attributes, kTableNs, "name");
      names.push_back(SheetName(tableName ? tableName : "", names.size()));
      return kOther;
    }
    return StartOutline(ns, name, parent);
  }

  std::vector<std::string> names;

 private:
  const OdsLimits& limits_;
};

// Turns one table into row runs: each <table:table-row> ends in the queue, and the parse
// pauses there so that no more than a run or two are held.
class SheetHandler final : public ContentHandler {
 public:
  enum Tag {
    kTable = kNextTag,
    kRowGroup,  // header rows, row groups: rows inside
    kRow,
    kCell,
    kCovered,
    kCellBlock,  // lists and sections inside a cell: paragraphs inside
    kParagraph,
    kSpan,  // text inside a paragraph: spans, links, fields
  };

  SheetHandler(const OdsLimits& limits, std::size_t target, std::deque<RowRun>& queue)
      : limits_(limits), target_(target), queue_(queue) {}

  // The chosen table has ended: nothing after it is read.
  bool done() const { return done_; }
  // Tables seen, the chosen one's included.
  std::size_t tables() const { return tables_; }

  int Start(std::string_view ns, std::string_view name, const XML_Char** attributes, int parent) override {
    switch (parent) {
      case kSpreadsheet:
        if (ns != kTableNs || name != "table") return kOther;
        return tables_++ == target_ ? int{kTable} : int{kOther};
      case kTable:
      case kRowGroup:
        if (ns != kTableNs) return kOther;
        if (name == "table-row") {
          StartRow(attributes);
          return kRow;
        }
        if (name == "table-header-rows" || name == "table-row-group" || name == "table-rows")
          return kRowGroup;
        return kOther;
      case kRow:
        if (ns != kTableNs) return kOther;
        if (name == "table-cell") {
          StartCell(attributes, false);
          return kCell;
        }
        if (name == "covered-table-cell") {
          StartCell(attributes, true);
          return kCovered;
        }
        return kOther;
      case kCell:
      case kCellBlock:
        if (ns != kTextNs) return kOther;  // annotations, drawings
        if (name == "p" || name == "h") {
          if (paragraphs_++ > 0) Append("\n");
          pendingSpace_ = false;
          paragraphHasText_ = false;
          return kParagraph;
        }
        if (name == "list" || name == "list-item" || name == "list-header" || name == "section") {
          return kCellBlock;
        }
        return kOther;
      case kParagraph:
      case kSpan:
        if (ns != kTextNs) return kOther;  // drawings, annotations anchored in the text
        if (name == "s") {
          const XML_Char* count = Attribute(attributes, kTextNs, "c");
          const auto spaces = count ? ParseUnsigned<std::uint64_t>(count) : std::nullopt;
          Special(std::string_view(" "), spaces && *spaces > 0 ? *spaces : 1);
          return kOther;
        }
        if (name == "tab") {
          Special("\t", 1);
          return kOther;
        }
        if (name == "line-break") {
          Special("\n", 1);
          return kOther;
        }
        // Footnotes and ruby annotations are no part of the paragraph's text.
        if (name == "note" || name == "ruby-text") return kOther;
        return kSpan;
      case kRoot:
      case kDocument:
      case kBody:
        return StartOutline(ns, name, parent);
      default:
        return kOther;
    }
  }

  void Text(std::string_view text, int tag) override {
    if (tag != kParagraph && tag != kSpan) return;
    // White space runs collapse to one space, and none starts or ends a paragraph.
    std::size_t start = 0;
    while (start < text.size() && !failure) {
      const auto space = text.find_first_of(" \t\r\n", start);
      const std::string_view word =
          text.substr(start, space == std::string_view::npos ? space : space - start);
      if (!word.empty()) {
        if (pendingSpace_) Append(" ");
        pendingSpace_ = false;
        Append(word);
        paragraphHasText_ = true;
      }
      if (space == std::string_view::npos) break;
      if (paragraphHasText_) pendingSpace_ = true;
      start = space + 1;
    }
  }

  void End(int tag) override {
    switch (tag) {
      case kCell:
      case kCovered:
        FinishCell();
        break;
      case kRow:
        FinishRow();
        pause = true;
        break;
      case kTable:
        done_ = true;
        pause = true;
        break;
      default:
        break;
    }
  }

 private:
  std::uint64_t RowNumber() const { return rowsGiven_ + pendingRows_ + 1; }
  std::uint64_t ColumnNumber() const { return cells_.size() + pendingCells_ + 1; }
  std::string Here() const { return CellName(ColumnNumber(), RowNumber()); }

  void Fail(Kind kind, std::string message) {
    if (!failure) failure = FormatError{kind, std::move(message)};
  }

  // A repeat count: 1 where the file gives none.
  std::uint64_t Repeat(const XML_Char* text) {
    if (!text) return 1;
    const auto count = ParseUnsigned<std::uint64_t>(text);
    if (!count || *count == 0) {
      Fail(Kind::Malformed, "Sayfanın " + std::to_string(RowNumber()) +
                                ". satırında geçersiz bir tekrar sayısı var: " + Quoted(text) + ".");
      return 1;
    }
    return *count;
  }

  void StartRow(const XML_Char** attributes) {
    cells_.clear();
    pendingCells_ = 0;
    rowBytes_ = 0;
    rowRepeat_ = Repeat(Attribute(attributes, kTableNs, "number-rows-repeated"));
  }

  // The attributes are read in one pass: a list has millions of cells.
  void StartCell(const XML_Char** attributes, bool covered) {
    covered_ = covered;
    text_.clear();
    paragraphs_ = 0;
    pendingSpace_ = false;
    paragraphHasText_ = false;
    valueType_.clear();
    isError_ = formula_ = false;
    value_ = dateValue_ = timeValue_ = booleanValue_ = stringValue_ = std::nullopt;
    const XML_Char* repeat = nullptr;
    for (; *attributes; attributes += 2) {
      const std::string_view ns = NamespaceOf(attributes[0]);
      const std::string_view name = LocalName(attributes[0]);
      const XML_Char* value = attributes[1];
      if (ns == kOfficeNs) {
        if (name == "value-type") valueType_ = value;
        if (name == "value") value_ = value;
        if (name == "date-value") dateValue_ = value;
        if (name == "time-value") timeValue_ = value;
        if (name == "boolean-value") booleanValue_ = value;
        if (name == "string-value") stringValue_ = value;
      } else if (ns == kTableNs) {
        if (name == "formula") formula_ = true;
        if (name == "number-columns-repeated") repeat = value;
      } else if (ns == kCalcExtNs && name == "value-type") {
        isError_ = std::string_view(value) == "error";
      }
    }
    cellRepeat_ = Repeat(repeat);
    if (stringValue_ && stringValue_->size() > limits_.maxCellBytes) TooLong();
  }

  void TooLong() {
    Fail(Kind::TooLarge,
         Here() + " hücresindeki metin çok uzun (en çok " + SizeText(limits_.maxCellBytes) + ").");
  }

  void Append(std::string_view text) {
    if (text_.size() + text.size() > limits_.maxCellBytes) return TooLong();
    text_ += text;
  }

  // Spaces, a tab or a line break the file marks as such: kept whatever is around them.
  void Special(std::string_view text, std::uint64_t count) {
    if (pendingSpace_) Append(" ");
    pendingSpace_ = false;
    paragraphHasText_ = true;
    if (count > limits_.maxCellBytes - std::min<std::size_t>(text_.size(), limits_.maxCellBytes)) {
      return TooLong();
    }
    for (std::uint64_t i = 0; i < count; ++i) text_ += text;
  }

  std::optional<Cell> Bad(std::string_view what, const std::optional<std::string>& value) {
    Fail(Kind::Malformed,
         Here() + " hücresinde " + std::string(what) + ": " + Quoted(value.value_or("")) + ".");
    return std::nullopt;
  }

  std::optional<Cell> MakeCell() {
    if (covered_) return Cell{};
    if (isError_) return TextCell(std::move(text_));
    const auto uncached = [&]() -> std::optional<Cell> {
      Cell cell;
      cell.uncachedFormula = true;
      return cell;
    };
    if (valueType_ == "float" || valueType_ == "percentage" || valueType_ == "currency") {
      if (!value_ && formula_) return uncached();
      const auto number = value_ ? ParseNumber(*value_) : std::nullopt;
      if (!number) return Bad("geçersiz sayı", value_);
      return NumberCell(*number);
    }
    if (valueType_ == "date") {
      if (!dateValue_ && formula_) return uncached();
      const auto when = dateValue_ ? ParseIsoDateTime(*dateValue_) : std::nullopt;
      if (!when) return Bad("geçersiz tarih", dateValue_);
      if (when->date.year() < year{1} || when->date.year() > year{9999}) return TextCell(std::move(text_));
      return DateTimeCell(sys_days{when->date}, when->time);
    }
    if (valueType_ == "time") {
      if (!timeValue_ && formula_) return uncached();
      const auto days = timeValue_ ? ParseDuration(*timeValue_) : std::nullopt;
      if (!days) return Bad("geçersiz süre", timeValue_);
      return NumberCell(*days, "[h]:mm:ss");
    }
    if (valueType_ == "boolean") {
      if (!text_.empty()) return TextCell(std::move(text_));
      if (!booleanValue_) return formula_ ? uncached() : Cell{};
      if (Trim(*booleanValue_) == "true") return TextCell("TRUE");
      if (Trim(*booleanValue_) == "false") return TextCell("FALSE");
      return Bad("geçersiz mantıksal değer", booleanValue_);
    }
    if (valueType_.empty() && formula_ && text_.empty()) return uncached();
    if (stringValue_) return TextCell(std::move(*stringValue_));
    return TextCell(std::move(text_));
  }

  // Empty cells wait: a later value places them, the row's end drops them.
  void FinishCell() {
    auto cell = MakeCell();
    if (!cell || failure) return;
    if (IsEmpty(*cell)) {
      pendingCells_ = SaturatingAdd(pendingCells_, cellRepeat_);
      return;
    }
    const std::uint64_t room = limits_.maxColumns - cells_.size();  // cells_ never passes the limit
    if (pendingCells_ > room || cellRepeat_ > room - pendingCells_) {
      return Fail(Kind::TooLarge,
                  "Sayfada çok fazla sütun var (en çok " + std::to_string(limits_.maxColumns) + ").");
    }
    // cellRepeat_ is within maxColumns now, so the product is far from overflowing.
    rowBytes_ += cell->text.size() * cellRepeat_;
    if (rowBytes_ > limits_.maxRowBytes) {
      return Fail(Kind::TooLarge, "Sayfanın " + std::to_string(RowNumber()) + ". satırı çok büyük (en çok " +
                                      SizeText(limits_.maxRowBytes) + ").");
    }
    cells_.resize(cells_.size() + pendingCells_);
    pendingCells_ = 0;
    for (std::uint64_t i = 1; i < cellRepeat_; ++i) cells_.push_back(*cell);
    cells_.push_back(std::move(*cell));
  }

  // Empty rows wait as cells do.
  void FinishRow() {
    if (failure) return;
    if (cells_.empty()) {
      pendingRows_ = SaturatingAdd(pendingRows_, rowRepeat_);
      return;
    }
    const std::uint64_t before = SaturatingAdd(rowsGiven_, pendingRows_);
    if (before > limits_.maxRows || rowRepeat_ > limits_.maxRows - before) {
      return Fail(Kind::TooLarge,
                  "Sayfada çok fazla satır var (en çok " + std::to_string(limits_.maxRows) + ").");
    }
    // Both factors are within the row and column limits.
    const std::uint64_t added = cells_.size() * rowRepeat_;
    if (added > limits_.maxCells - std::min<std::uint64_t>(cellCount_, limits_.maxCells)) {
      return Fail(Kind::TooLarge,
                  "Sayfada çok fazla hücre var (en çok " + std::to_string(limits_.maxCells) + ").");
    }
    cellCount_ += added;
    queue_.push_back({pendingRows_, std::move(cells_), rowRepeat_});
    rowsGiven_ = before + rowRepeat_;
    pendingRows_ = 0;
    cells_ = Row();
  }

  const OdsLimits& limits_;
  const std::size_t target_;
  std::deque<RowRun>& queue_;
  std::size_t tables_ = 0;
  bool done_ = false;

  std::uint64_t rowsGiven_ = 0;    // rows queued, the empty ones before them included
  std::uint64_t pendingRows_ = 0;  // empty rows since, saturating
  std::uint64_t cellCount_ = 0;
  std::uint64_t rowRepeat_ = 1;
  Row cells_;
  std::uint64_t pendingCells_ = 0;  // empty cells since the last with a value, saturating
  std::size_t rowBytes_ = 0;

  // The cell being read.
  std::uint64_t cellRepeat_ = 1;
  bool covered_ = false;
  std::string valueType_;
  bool isError_ = false;
  bool formula_ = false;
  std::optional<std::string> value_, dateValue_, timeValue_, booleanValue_, stringValue_;
  std::string text_;
  std::size_t paragraphs_ = 0;
  bool paragraphHasText_ = false;
  bool pendingSpace_ = false;
};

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

class OdsReader final : public RowReader {
 public:
  explicit OdsReader(const OdsLimits& limits) : limits_(limits) {}

  void OpenFile(const std::string& path) {
    if (auto error = package_.OpenFile(path, limits_.maxFileBytes)) return Refuse(*error);
    OpenPackage();
  }

  void OpenBytes(std::string bytes) {
    if (auto error = package_.OpenBytes(std::move(bytes), limits_.maxFileBytes)) return Refuse(*error);
    OpenPackage();
  }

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

  const std::optional<FormatError>& error() const override { return error_; }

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
  void Refuse(FormatError error) { error_ = std::move(error); }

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
  void OpenPackage() {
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

  // Declared in the order they are built on: the zip reads its bytes, the part reads
  // the zip, the stream reads the part and feeds the handler.
  OdsLimits limits_;
  ZipPackage package_{kWords};
  bool opened_ = false;
  zip_uint64_t content_ = 0;
  mutable std::optional<std::vector<std::string>> names_;
  mutable std::optional<FormatError> scanError_;
  std::unique_ptr<PartReader> part_;
  std::deque<RowRun> queue_;
  std::unique_ptr<SheetHandler> sheet_;
  std::unique_ptr<XmlStream> stream_;
  std::optional<FormatError> error_;
};

std::uint16_t Le16(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    static_cast<unsigned char>(bytes[at + 1]) << 8);
}

std::uint32_t Le32(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint32_t>(Le16(bytes, at)) | static_cast<std::uint32_t>(Le16(bytes, at + 2)) << 16;
}

}  // namespace

std::unique_ptr<RowReader> OpenOdsReader(const std::string& path, OdsLimits limits) {
  auto reader = std::make_unique<OdsReader>(limits);
  reader->OpenFile(path);
  return reader;
}

std::unique_ptr<RowReader> OpenOdsReaderFromBytes(std::string bytes, OdsLimits limits) {
  auto reader = std::make_unique<OdsReader>(limits);
  reader->OpenBytes(std::move(bytes));
  return reader;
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
