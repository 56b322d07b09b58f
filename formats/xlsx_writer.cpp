// SPDX-License-Identifier: GPL-3.0-or-later
// The class list as an .xlsx workbook, streamed row by row through libxlsxwriter.
#include <xlsxwriter.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/utf8.h"
#include "formats/xlsx.h"

namespace yas::formats {
namespace {

constexpr std::size_t kMaxRows = LXW_ROW_MAX;     // 1,048,576, the header included
constexpr std::size_t kMaxColumns = LXW_COL_MAX;  // 16,384
constexpr std::size_t kMaxCellChars = 32'767;     // UTF-16 units, as Excel counts them

// Widths in Excel's units (characters of the default font).
constexpr double kMinWidth = 6;
constexpr double kMaxWidth = 60;

// "1048576" as "1.048.576".
std::string Grouped(std::size_t n) {
  std::string digits = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += '.';
    out += digits[i];
  }
  return out;
}

// What one pass over a UTF-8 cell finds out.
struct TextScan {
  std::size_t utf16Units = 0;
  std::size_t longestLine = 0;  // in characters
  bool valid = true;
};

// The length of the well-formed UTF-8 sequence at s[i]; 0 where none stands whole there.
int SequenceAt(std::string_view s, std::size_t i) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  return std::max(0, Utf8SequenceLength(p + i, p + s.size()));
}

TextScan Scan(std::string_view s) {
  TextScan scan;
  std::size_t line = 0;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const int length = SequenceAt(s, i);
    if (length == 0) {
      scan.valid = false;
      ++scan.utf16Units;  // becomes U+FFFD
      ++line;
      ++i;
      continue;
    }
    if (b == '\n') {
      scan.longestLine = std::max(scan.longestLine, line);
      line = 0;
    } else if (b != '\r') {
      ++line;
    }
    scan.utf16Units += length == 4 ? 2 : 1;
    i += static_cast<std::size_t>(length);
  }
  scan.longestLine = std::max(scan.longestLine, line);
  return scan;
}

// An invalid byte would make the sheet's XML unreadable: each becomes U+FFFD.
std::string Repaired(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 8);
  for (std::size_t i = 0; i < s.size();) {
    const int length = SequenceAt(s, i);
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(s.substr(i, static_cast<std::size_t>(length)));
      i += static_cast<std::size_t>(length);
    }
  }
  return out;
}

// Excel's serial day (1900 date system) for the dates Excel can show, none otherwise.
// Serials count from 31 December 1899 as day 0 and include the phantom 29 February 1900,
// so from 1 March 1900 on they equal the days since 30 December 1899.
std::optional<double> ExcelSerial(std::chrono::sys_days day) {
  using namespace std::chrono;
  constexpr sys_days kFirst{year{1900} / January / 1};
  constexpr sys_days kLast{year{9999} / December / 31};
  constexpr sys_days kEpoch{year{1899} / December / 30};
  constexpr sys_days kLeapBug{year{1900} / March / 1};
  if (day < kFirst || day > kLast) return std::nullopt;
  const auto serial = (day - kEpoch).count();
  return static_cast<double>(day < kLeapBug ? serial - 1 : serial);
}

std::string IoMessage(lxw_error error) {
  switch (error) {
    case LXW_ERROR_CREATING_XLSX_FILE:
      return "Excel dosyası oluşturulamadı: klasör yok ya da yazma izni yok.";
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
      return "Excel dosyası için geçici dosya yazılamadı; geçici klasörde yer kalmamış olabilir.";
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
      return "Excel dosyası yazılırken bellek yetmedi.";
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_PARAMETER_ERROR:
    case LXW_ERROR_ZIP_BAD_ZIP_FILE:
    case LXW_ERROR_ZIP_INTERNAL_ERROR:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
      return "Excel dosyası yazılamadı; diskte yer kalmamış olabilir.";
    default:
      return "Excel dosyası yazılamadı.";
  }
}

class XlsxWriter final : public ListWriter {
 public:
  explicit XlsxWriter(std::string path) : path_(std::move(path)) {}

  ~XlsxWriter() override {
    // Never finished: drop the temporary files without writing the workbook.
    if (workbook_ != nullptr) lxw_workbook_free(workbook_);
  }

  void Begin(const ReportInfo& info) override {
    info_ = info;
    tally_.assign(info_.statuses.size(), 0);
    // Every row is written once, in order, and leaves memory: a million rows stream.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    workbook_ = workbook_new_opt(path_.c_str(), &options);
    if (workbook_ == nullptr) {
      Fail(FormatError::Kind::Io, IoMessage(LXW_ERROR_MEMORY_MALLOC_FAILED));
      return;
    }
    bold_ = workbook_add_format(workbook_);
    format_set_bold(bold_);
    date_ = workbook_add_format(workbook_);
    format_set_num_format(date_, "dd.mm.yyyy");
    list_ = workbook_add_worksheet(workbook_, "Sınıf Listesi");
    summary_ = workbook_add_worksheet(workbook_, "Özet");
    if (list_ == nullptr || summary_ == nullptr) {
      Fail(FormatError::Kind::Io, IoMessage(LXW_ERROR_CREATING_TMPFILE));
      return;
    }
    Row header;
    for (const std::string& name : info_.header) header.push_back(Cell{name, {}, {}});
    WriteRow(header, bold_);
  }

  void Add(const Row& row, std::size_t statusIndex) override {
    if (statusIndex < tally_.size()) ++tally_[statusIndex];
    WriteRow(row, nullptr);
  }

  std::optional<FormatError> Finish(const std::vector<std::size_t>&) override {
    if (workbook_ == nullptr) return error_;
    if (nextRow_ > kMaxRows) {
      Fail(FormatError::Kind::TooLarge,
           "Liste başlıkla birlikte " + Grouped(nextRow_) + " satır; Excel bir sayfada en çok " +
               Grouped(kMaxRows) + " satır tutar. Listeyi CSV olarak kaydedin.");
    }
    if (columns_ > kMaxColumns) {
      Fail(FormatError::Kind::TooLarge, "Listede " + Grouped(columns_) +
                                            " sütun var; Excel bir sayfada en çok " +
                                            Grouped(kMaxColumns) + " sütun tutar.");
    }
    if (error_) {
      lxw_workbook_free(workbook_);
      workbook_ = nullptr;
      return error_;
    }

    // The widths are written ahead of the rows when the sheet is put together, so the
    // widest cell seen can set them even in constant-memory mode.
    for (std::size_t c = 0; c < columns_; ++c) {
      const auto col = static_cast<lxw_col_t>(c);
      worksheet_set_column(list_, col, col, widths_[c], nullptr);
    }
    if (columns_ > 0) {
      worksheet_freeze_panes(list_, 1, 0);
      worksheet_autofilter(list_, 0, 0, static_cast<lxw_row_t>(nextRow_ - 1),
                           static_cast<lxw_col_t>(columns_ - 1));
    }
    WriteSummary();

    const lxw_error closed = workbook_close(workbook_);
    workbook_ = nullptr;  // freed by workbook_close, whatever it returned
    if (closed != LXW_NO_ERROR) Fail(FormatError::Kind::Io, IoMessage(closed));
    return error_;
  }

 private:
  void Fail(FormatError::Kind kind, std::string message) {
    if (!error_) error_ = FormatError{kind, std::move(message)};
  }

  void WriteRow(const Row& row, lxw_format* format) {
    const std::size_t r = nextRow_++;
    columns_ = std::max(columns_, row.size());
    if (error_ || r >= kMaxRows) return;  // counted, so Finish can say how many
    if (widths_.size() < std::min(row.size(), kMaxColumns)) {
      widths_.resize(std::min(row.size(), kMaxColumns), kMinWidth);
    }
    const auto xr = static_cast<lxw_row_t>(r);
    for (std::size_t c = 0; c < row.size() && c < kMaxColumns; ++c) {
      const Cell& cell = row[c];
      const auto xc = static_cast<lxw_col_t>(c);
      const TextScan scan = Scan(cell.text);
      if (scan.utf16Units > kMaxCellChars) {
        Fail(FormatError::Kind::TooLarge, "Excel bir hücrede en çok " + Grouped(kMaxCellChars) +
                                              " karakter tutar; listenin " + Grouped(r + 1) +
                                              ". satırında daha uzun bir hücre var.");
        return;
      }
      // Bold header text runs a little wider than the body's.
      const double width = static_cast<double>(scan.longestLine) * (format ? 1.15 : 1.0) + 2;
      widths_[c] = std::clamp(std::max(widths_[c], width), kMinWidth, kMaxWidth);

      if (cell.date) {
        if (const auto serial = ExcelSerial(*cell.date)) {
          worksheet_write_number(list_, xr, xc, *serial, date_);
          continue;
        }
      } else if (cell.number && std::isfinite(*cell.number)) {
        worksheet_write_number(list_, xr, xc, *cell.number, format);
        continue;
      }
      if (cell.text.empty()) continue;
      if (scan.valid) {
        worksheet_write_string(list_, xr, xc, cell.text.c_str(), format);
      } else {
        worksheet_write_string(list_, xr, xc, Repaired(cell.text).c_str(), format);
      }
    }
  }

  void WriteSummary() {
    worksheet_write_string(summary_, 0, 0, "Durum", bold_);
    worksheet_write_string(summary_, 0, 1, "Anlamı", bold_);
    worksheet_write_string(summary_, 0, 2, "Sayı", bold_);
    std::size_t codeWidth = 6;
    std::size_t labelWidth = 6;
    std::size_t total = 0;
    lxw_row_t r = 1;
    for (std::size_t i = 0; i < info_.statuses.size(); ++i, ++r) {
      const StatusInfo& status = info_.statuses[i];
      worksheet_write_string(summary_, r, 0, Repaired(status.code).c_str(), nullptr);
      worksheet_write_string(summary_, r, 1, Repaired(status.label).c_str(), nullptr);
      worksheet_write_number(summary_, r, 2, static_cast<double>(tally_[i]), nullptr);
      codeWidth = std::max(codeWidth, Scan(status.code).longestLine);
      labelWidth = std::max(labelWidth, Scan(status.label).longestLine);
      total += tally_[i];
    }
    worksheet_write_string(summary_, r, 0, "Toplam", bold_);
    worksheet_write_number(summary_, r, 2, static_cast<double>(total), bold_);
    worksheet_set_column(summary_, 0, 0, static_cast<double>(codeWidth) + 2, nullptr);
    worksheet_set_column(summary_, 1, 1, std::min(static_cast<double>(labelWidth) + 2, kMaxWidth),
                         nullptr);
    worksheet_set_column(summary_, 2, 2, 10, nullptr);
  }

  std::string path_;
  ReportInfo info_;
  std::vector<std::size_t> tally_;
  lxw_workbook* workbook_ = nullptr;
  lxw_worksheet* list_ = nullptr;
  lxw_worksheet* summary_ = nullptr;
  lxw_format* bold_ = nullptr;
  lxw_format* date_ = nullptr;
  std::size_t nextRow_ = 0;  // rows handed in so far, the header included
  std::size_t columns_ = 0;
  std::vector<double> widths_;
  std::optional<FormatError> error_;
};

}  // namespace

std::unique_ptr<ListWriter> MakeXlsxWriter(const std::string& path) {
  return std::make_unique<XlsxWriter>(path);
}

}  // namespace yas::formats
