// SPDX-License-Identifier: GPL-3.0-or-later
// The .xls reader: freexl parses a copy of the workbook stream that holds only the
// records it reads, in a form it reads safely, and the reader gives out its cells with
// those our own walk made in its place.
//
// freexl trusts its input: it follows sector chains, counts and string lengths as the
// file gives them, and counts a date's days one at a time. So it never sees the file
// itself. We read the compound file (OLE2), take out the workbook stream and walk its
// records with the limits applied, and write a new stream: the globals freexl needs and
// each worksheet's cells, one record a cell, after a DIMENSIONS record that fits them.
// That stream goes into a plain compound file of our own layout, in a memory file
// (memfd_create) that freexl opens by its /proc/self/fd path: it reads only from a path.
// freexl gives the numbers, the sheets' names and BIFF5 text in its code page. The rest
// comes from our walk: BIFF8 text, shared or not (freexl reads no string that goes on
// over more than one record boundary), booleans and errors (freexl makes them 0 and 1),
// formula results (freexl reads none), times (freexl gives only the text of the time of
// day) and dates (freexl counts their days one at a time, and wrongly after 28.02.2100),
// which are days counted here as the .xlsx reader counts them.
#include <fcntl.h>
#include <freexl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "formats/cell_values.h"
#include "formats/reader_support.h"
#include "formats/xls.h"
#include "formats/xls_biff.h"
#include "formats/xls_compound.h"
#include "formats/xls_prepare.h"

namespace yas::formats {
namespace {

using namespace std::chrono;
using namespace xls;

// ---- freexl's cells

std::string ErrorText(std::uint8_t code) {
  switch (code) {
    case 0x00:
      return "#NULL!";
    case 0x07:
      return "#DIV/0!";
    case 0x0F:
      return "#VALUE!";
    case 0x17:
      return "#REF!";
    case 0x1D:
      return "#NAME?";
    case 0x24:
      return "#NUM!";
    default:
      return "#N/A";  // 0x2A, and codes Excel does not have
  }
}

Cell NumberOf(double value) { return NumberCell(value == 0 ? 0.0 : value); }

// freexl's "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS" as a date cell. A time of day that
// freexl rounded up to 24:00:00 is the next midnight; a day that is none (Excel's
// 29.02.1900) is text alone.
Cell DateOf(std::string_view text) {
  const auto field = [&](std::size_t at, std::size_t length) -> std::optional<int> {
    int value = 0;
    if (text.size() < at + length) return std::nullopt;
    const auto [end, ec] = std::from_chars(text.data() + at, text.data() + at + length, value);
    if (ec != std::errc{} || end != text.data() + at + length) return std::nullopt;
    return value;
  };
  const auto year = field(0, 4), month = field(5, 2), day = field(8, 2);
  if (!year || !month || !day || text.size() < 10 || text[4] != '-' || text[7] != '-') return Cell{std::string(text)};
  const year_month_day date{std::chrono::year{*year}, std::chrono::month{static_cast<unsigned>(*month)},
                            std::chrono::day{static_cast<unsigned>(*day)}};
  if (!date.ok()) {
    char shown[16];
    std::snprintf(shown, sizeof shown, "%02d.%02d.%04d", *day % 100, *month % 100, *year);
    return Cell{shown};
  }
  std::int64_t seconds = 0;
  if (text.size() >= 19) {
    const auto h = field(11, 2), m = field(14, 2), s = field(17, 2);
    if (h && m && s) seconds = *h * 3600 + *m * 60 + *s;
  }
  return DateTimeCell(sys_days{date} + days{seconds / 86400}, std::chrono::seconds{seconds % 86400});
}

class XlsReader final : public RowReader {
 public:
  explicit XlsReader(XlsLimits limits) : limits_(limits) {}
  XlsReader(const XlsReader&) = delete;
  XlsReader& operator=(const XlsReader&) = delete;
  ~XlsReader() override {
    if (handle_) freexl_close(handle_);
  }

  void OpenFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Refuse({Kind::Io, "Dosya açılamadı."});
    struct stat info {};
    std::string bytes;
    bool ok = ::fstat(fd, &info) == 0;
    if (ok && S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) > limits_.maxFileBytes) {
      ::close(fd);
      return Refuse(FileTooLarge());
    }
    char chunk[1 << 16];
    while (ok && bytes.size() <= limits_.maxFileBytes) {
      const ssize_t got = ::read(fd, chunk, sizeof chunk);
      if (got == 0) break;
      if (got < 0 && errno == EINTR) continue;
      ok = got > 0;
      if (ok) bytes.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(fd);
    if (!ok) return Refuse({Kind::Io, "Dosya okunamadı."});
    OpenBytes(std::move(bytes));
  }

  void OpenBytes(std::string bytes) {
    if (bytes.empty()) return Refuse({Kind::NotAList, "Dosya boş."});
    if (bytes.size() > limits_.maxFileBytes) return Refuse(FileTooLarge());
    if (!std::string_view(bytes).starts_with(kOle2Magic)) {
      const bool oldExcel = bytes.size() >= 4 && IsOldBof(Le16(bytes, 0)) && Le16(bytes, 2) <= 32;
      return Refuse(oldExcel ? OldVersion() : NotAWorkbook());
    }
    std::string freexlStream;
    {
      auto stream = WorkbookStream(bytes);
      std::string().swap(bytes);
      if (auto* failure = std::get_if<FormatError>(&stream)) return Refuse(*failure);
      auto prepared = Prepare(std::get<std::string>(stream), limits_);
      if (auto* failure = std::get_if<FormatError>(&prepared)) return Refuse(*failure);
      sheets_ = std::move(std::get<Prepared>(prepared).sheets);
      texts_ = std::move(std::get<Prepared>(prepared).texts);
      date1904_ = std::get<Prepared>(prepared).date1904;
      freexlStream = std::move(std::get<Prepared>(prepared).stream);
    }
    if (auto failure = OpenWithFreexl(freexlStream)) return Refuse(*failure);
    std::string().swap(freexlStream);

    unsigned int count = 0;
    if (freexl_get_info(handle_, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK || count != sheets_.size()) {
      return Refuse(Broken("sayfaları okunamadı."));
    }
    for (unsigned short i = 0; i < count; ++i) {
      const char* name = nullptr;
      if (freexl_get_worksheet_name(handle_, i, &name) != FREEXL_OK || !name) {
        return Refuse(Broken("sayfaları okunamadı."));
      }
      names_.emplace_back(name);
    }
    opened_ = true;
    if (names_.empty()) return Refuse({Kind::Malformed, "Çalışma kitabında hiç çalışma sayfası yok."});
    SelectSheet(0);
  }

  bool Next(Row& row) override {
    if (error_ || !selected_) return false;
    if (blankRows_ > 0 && held_) {
      --blankRows_;
      row.clear();
      return true;
    }
    if (held_) {
      row = std::move(*held_);
      held_.reset();
      return true;
    }
    while (nextRow_ < rows_) {
      Row built;
      if (!ReadRow(nextRow_++, built)) return false;
      if (built.empty()) {
        ++blankRows_;
        continue;
      }
      held_ = std::move(built);
      return Next(row);
    }
    return false;
  }

  const std::optional<FormatError>& error() const override { return error_; }
  std::vector<std::string> Sheets() const override { return names_; }

  bool SelectSheet(std::size_t index) override {
    if (!opened_) return false;  // the workbook's own error stays
    error_.reset();
    selected_ = false;
    held_.reset();
    blankRows_ = 0;
    nextRow_ = 0;
    if (index >= names_.size()) {
      Refuse({Kind::Malformed, "Çalışma kitabında " + std::to_string(index + 1) + ". sayfa yok (" +
                                   std::to_string(names_.size()) + " sayfa var)."});
      return false;
    }
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(handle_, static_cast<unsigned short>(index)) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle_, &rows, &columns) != FREEXL_OK) {
      Refuse(Broken("sayfası seçilemedi."));
      return false;
    }
    rows_ = rows;
    columns_ = columns;
    overlays_ = &sheets_[index].overlays;
    nextOverlay_ = 0;
    selected_ = true;
    return true;
  }

 private:
  FormatError FileTooLarge() const {
    return TooLarge("Dosya çok büyük (en çok " + SizeText(limits_.maxFileBytes) + ").");
  }

  void Refuse(FormatError error) { error_ = std::move(error); }

  std::optional<FormatError> OpenWithFreexl(const std::string& stream) {
    const int fd = ::memfd_create("yas-xls", MFD_CLOEXEC);
    if (fd < 0) return FormatError{Kind::Io, "Geçici bellek dosyası oluşturulamadı."};
    const auto write = [fd](std::string_view bytes) {
      while (!bytes.empty()) {
        const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
      }
      return true;
    };
    const CompoundHead head = CompoundFile(stream.size());
    const bool written =
        write(head.bytes) && write(stream) && ::ftruncate(fd, static_cast<off_t>(head.bytes.size() + head.padded)) == 0;
    if (!written) {
      ::close(fd);
      return FormatError{Kind::Io, "Geçici bellek dosyası yazılamadı."};
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    const void* handle = nullptr;
    const int result = freexl_open(path.c_str(), &handle);
    ::close(fd);  // freexl holds its own descriptor until freexl_close
    // A failed open leaves no handle in freexl 1.0. freexl 2 leaves an empty one, at times
    // with FREEXL_OK, that answers nothing and that freexl_close refuses to free.
    unsigned int sheets = 0;
    if (result == FREEXL_OK && handle && freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets) == FREEXL_OK) {
      handle_ = handle;
      return std::nullopt;
    }
    if (handle && freexl_close(handle) != FREEXL_OK) std::free(const_cast<void*>(handle));
    switch (result) {
      case FREEXL_FILE_NOT_FOUND:
        return FormatError{Kind::Io, "Geçici bellek dosyası açılamadı."};
      case FREEXL_INSUFFICIENT_MEMORY:
        return TooLarge("Çalışma kitabını okumaya bellek yetmedi.");
      case FREEXL_UNSUPPORTED_CHARSET:
        return Broken("metinlerin kod sayfası belirtilmemiş ya da desteklenmiyor.");
      case FREEXL_INVALID_CHARACTER:
        return Broken("bir metinde kod sayfasına uymayan bir karakter var.");
      default:
        return Broken("FreeXL okuyamadı (hata " + std::to_string(result) + ").");
    }
  }

  bool ReadRow(std::uint32_t row, Row& out) {
    const auto& overlays = *overlays_;
    for (std::uint32_t column = 0; column < columns_; ++column) {
      while (nextOverlay_ < overlays.size() && overlays[nextOverlay_].key < CellKey(row, column)) ++nextOverlay_;
      Cell cell;
      if (nextOverlay_ < overlays.size() && overlays[nextOverlay_].key == CellKey(row, column)) {
        cell = FromOverlay(overlays[nextOverlay_]);
      } else {
        FreeXL_CellValue value{};
        if (freexl_get_cell_value(handle_, row, static_cast<unsigned short>(column), &value) != FREEXL_OK) {
          Refuse(Broken(CellName(column + 1, row + 1) + " hücresi okunamadı."));
          return false;
        }
        cell = FromFreexl(value);
      }
      if (cell.text.size() > limits_.maxCellBytes) {
        Refuse(TooLarge(CellName(column + 1, row + 1) + " hücresindeki metin çok uzun (en çok " +
                        SizeText(limits_.maxCellBytes) + ")."));
        return false;
      }
      out.push_back(std::move(cell));
    }
    while (!out.empty() && out.back() == Cell{}) out.pop_back();
    return true;
  }

  Cell FromOverlay(const Overlay& overlay) const {
    switch (overlay.what) {
      case Overlay::What::Boolean:
        return Cell{overlay.code ? "TRUE" : "FALSE"};
      case Overlay::What::Error:
        return Cell{ErrorText(overlay.code)};
      case Overlay::What::Number:
        return NumberOf(overlay.number);
      case Overlay::What::DateTime:
        return SerialDateCell(overlay.number, date1904_);
      case Overlay::What::Date: {
        // A date format shows the day alone.
        Cell cell = SerialDateCell(overlay.number, date1904_);
        if (cell.date) cell = DateCell(*cell.date);
        return cell;
      }
      case Overlay::What::Text:
        return Cell{std::string(texts_[overlay.index])};
      case Overlay::What::Unread:
        break;
    }
    Cell cell;
    cell.uncachedFormula = true;
    return cell;
  }

  static Cell FromFreexl(const FreeXL_CellValue& value) {
    switch (value.type) {
      case FREEXL_CELL_INT:
        return NumberOf(value.value.int_value);
      case FREEXL_CELL_DOUBLE:
        return NumberOf(value.value.double_value);
      case FREEXL_CELL_TEXT:
      case FREEXL_CELL_SST_TEXT:
        return Cell{value.value.text_value ? value.value.text_value : ""};
      case FREEXL_CELL_DATE:
      case FREEXL_CELL_DATETIME:
        return DateOf(value.value.text_value ? value.value.text_value : "");
      case FREEXL_CELL_TIME:
        return Cell{value.value.text_value ? value.value.text_value : ""};
      default:
        return Cell{};
    }
  }

  XlsLimits limits_;
  const void* handle_ = nullptr;
  bool opened_ = false;
  std::vector<std::string> names_;
  std::vector<PreparedSheet> sheets_;
  Texts texts_;
  bool date1904_ = false;
  bool selected_ = false;
  std::uint32_t rows_ = 0;
  std::uint32_t columns_ = 0;
  std::uint32_t nextRow_ = 0;
  const std::vector<Overlay>* overlays_ = nullptr;
  std::size_t nextOverlay_ = 0;
  std::size_t blankRows_ = 0;  // empty rows read but not yet given: they count only before a used row
  std::optional<Row> held_;    // the used row after them
  std::optional<FormatError> error_;
};

}  // namespace

std::unique_ptr<RowReader> OpenXlsReader(const std::string& path, XlsLimits limits) {
  return OpenReaderOnFile<XlsReader>(path, limits);
}

std::unique_ptr<RowReader> OpenXlsReaderFromBytes(std::string bytes, XlsLimits limits) {
  return OpenReaderOnBytes<XlsReader>(std::move(bytes), limits);
}

}  // namespace yas::formats
