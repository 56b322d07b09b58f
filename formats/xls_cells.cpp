// SPDX-License-Identifier: GPL-3.0-or-later
// A worksheet's cell records, each placed once: numbers freexl would show as dates or
// times, booleans, errors, BIFF8 text and formula results kept aside for the reader, the
// rest written out again as plain NUMBER and LABEL records.
#include "formats/xls_cells.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace yas::formats::xls {
namespace {

// Every record that gives a cell, the pre-BIFF8 INTEGER (0x0201) and MULBLANK (0x00BE)
// among them: each ends the wait for a formula's text result.
bool IsCellRecord(std::uint16_t type) {
  return type == kNumber || type == kRk || type == kMulRk || type == kLabel || type == kRString ||
         type == kLabelSst || type == kBoolErr || type == kFormula || type == 0x0201 || type == 0x00BE;
}

double RkValue(std::uint32_t rk) {
  double value = (rk & 0x02) ? static_cast<double>(static_cast<std::int32_t>(rk) >> 2)
                             : std::bit_cast<double>(std::uint64_t{rk & 0xFFFFFFFCu} << 32);
  if (rk & 0x01) value /= 100;
  return value;
}

FormatError ShortRecord() { return Broken("bir hücre kaydı kısa."); }

}  // namespace

std::optional<FormatError> SheetCells::Read(std::size_t begin) {
  Records records(context_.stream, begin);
  std::optional<FormatError> error;
  int depth = 1;
  while (const auto record = records.Next(error)) {
    if (record->type == kBof) ++depth;
    if (record->type == kEof && --depth == 0) break;
    if (depth != 1) continue;  // a chart inside the sheet
    if (auto failure = Take(*record)) return failure;
  }
  if (error) return error;
  if (pending_) Add(pending_->row, pending_->column, Overlay::What::Unread, 0, 0);
  return std::nullopt;
}

std::optional<FormatError> SheetCells::Take(const BiffRecord& record) {
  const std::string_view data = record.data;
  const auto place = [&](std::size_t minimum) -> std::optional<Place> {
    if (data.size() < minimum) return std::nullopt;
    return Place{Le16(data, 0), Le16(data, 2), Le16(data, 4)};
  };
  if (IsCellRecord(record.type) && pending_) {
    Add(pending_->row, pending_->column, Overlay::What::Unread, 0, 0);
    pending_.reset();
  }
  switch (record.type) {
    case kNumber: {
      const auto at = place(14);
      if (!at) return ShortRecord();
      return Claim(*at, [&] { return Number(*at, F64(data, 6)); });
    }
    case kRk: {
      const auto at = place(10);
      if (!at) return ShortRecord();
      return Claim(*at, [&] { return Number(*at, RkValue(Le32(data, 6))); });
    }
    case kMulRk:
      return MulRk(data);
    case kLabel:
    case kRString: {
      const auto at = place(8);
      const auto text = at ? StringAt(data, 6, context_.biff8) : std::nullopt;
      if (!text) return ShortRecord();
      return Claim(*at, [&] { return Label(*at, *text); });
    }
    case kLabelSst: {
      const auto at = place(10);
      if (!at) return ShortRecord();
      if (Le32(data, 6) >= context_.sharedStrings) {
        return Broken(CellName(at->column + 1, at->row + 1) + " hücresi olmayan bir paylaşılan metne başvuruyor.");
      }
      return Claim(*at, [&] {
        AddText(at->row, at->column, Le32(data, 6));
        return std::optional<FormatError>();
      });
    }
    case kBoolErr: {
      const auto at = place(8);
      if (!at) return ShortRecord();
      return Claim(*at, [&] {
        Add(at->row, at->column, data[7] ? Overlay::What::Error : Overlay::What::Boolean,
            static_cast<std::uint8_t>(data[6]), 0);
        return std::optional<FormatError>();
      });
    }
    case kFormula: {
      const auto at = place(20);
      if (!at) return ShortRecord();
      return Claim(*at, [&] { return Formula(*at, data); });
    }
    case kString:
      return StringResult(data);
    default:
      return std::nullopt;
  }
}

// The first record for a cell is the one that counts: freexl would keep the last and
// lose track of the memory it took for the first.
template <typename Then>
std::optional<FormatError> SheetCells::Claim(const Place& at, Then&& then) {
  if (at.column >= kColumns) {
    return Broken(std::to_string(at.column + 1) + ". sütunda bir hücre var (en çok 256).");
  }
  // Whether the cell was free: the bits grow with the rows the sheet uses.
  const std::uint32_t key = CellKey(at.row, at.column);
  const std::size_t word = key / 64;
  const std::uint64_t bit = std::uint64_t{1} << (key % 64);
  if (word >= taken_.size()) taken_.resize(word + 1, 0);
  if (taken_[word] & bit) return std::nullopt;
  taken_[word] |= bit;
  rows = std::max(rows, at.row + 1);
  columns = std::max(columns, at.column + 1);
  return then();
}

std::optional<FormatError> SheetCells::MulRk(std::string_view data) {
  if (data.size() < 12 || (data.size() - 6) % 6 != 0) return ShortRecord();
  const std::size_t count = (data.size() - 6) / 6;
  const std::uint32_t first = Le16(data, 2);
  if (std::size_t{Le16(data, data.size() - 2)} != first + count - 1) {
    return Broken("bir hücre kaydı tutarsız.");
  }
  for (std::size_t i = 0; i < count; ++i) {
    const Place at{Le16(data, 0), static_cast<std::uint32_t>(first + i), Le16(data, 4 + 6 * i)};
    if (auto failure = Claim(at, [&] { return Number(at, RkValue(Le32(data, 6 + 6 * i))); })) return failure;
  }
  return std::nullopt;
}

std::optional<FormatError> SheetCells::Formula(const Place& at, std::string_view data) {
  if (Le16(data, 12) != 0xFFFF) return Number(at, F64(data, 6));
  switch (data[6]) {
    case 0:
      pending_ = at;
      break;  // the text follows in a STRING record
    case 1:
      Add(at.row, at.column, Overlay::What::Boolean, static_cast<std::uint8_t>(data[8]), 0);
      break;
    case 2:
      Add(at.row, at.column, Overlay::What::Error, static_cast<std::uint8_t>(data[8]), 0);
      break;
    default:
      break;  // an empty text
  }
  return std::nullopt;
}

// A formula's text result, in the STRING record after it.
std::optional<FormatError> SheetCells::StringResult(std::string_view data) {
  if (!pending_) return std::nullopt;
  const Place at = *pending_;
  pending_.reset();
  const auto text = StringAt(data, 0, context_.biff8);
  // A text longer than one record goes on in CONTINUE records, and a BIFF5 LABEL of it
  // would not fit freexl's record buffer.
  if (!text || (!context_.biff8 && 6 + 2 + text->chars.size() > kMaxRecord)) {
    Add(at.row, at.column, Overlay::What::Unread, 0, 0);
    return std::nullopt;
  }
  return Label(at, *text);
}

// BIFF8 text is UTF-16 and read here; BIFF5 text is in the workbook's code page, which
// freexl converts.
std::optional<FormatError> SheetCells::Label(const Place& at, const BiffString& text) {
  if (text.count == 0) return std::nullopt;  // freexl takes an empty text for an attack
  if (context_.biff8) {
    AddText(at.row, at.column, context_.texts.Add(Units(text)));
    return std::nullopt;
  }
  std::string payload;
  Put16(payload, at.row);
  Put16(payload, at.column);
  Put16(payload, at.xf);
  Put16(payload, text.count);
  payload.append(text.chars);
  Emit(cells, kLabel, payload);
  return std::nullopt;
}

std::optional<FormatError> SheetCells::Number(const Place& at, double value) {
  if (!std::isfinite(value)) {
    Add(at.row, at.column, Overlay::What::Error, 0x24, 0);  // #NUM!
    return std::nullopt;
  }
  switch (context_.ShowsOf(at.xf)) {
    case Shows::Number:
      break;
    case Shows::Time:
      Add(at.row, at.column, Overlay::What::Number, 0, value);
      return std::nullopt;
    case Shows::Date:
      Add(at.row, at.column, Overlay::What::Date, 0, value);
      return std::nullopt;
    case Shows::DateTime:
      Add(at.row, at.column, Overlay::What::DateTime, 0, value);
      return std::nullopt;
  }
  std::string payload;
  Put16(payload, at.row);
  Put16(payload, at.column);
  Put16(payload, at.xf);
  const auto bits = std::bit_cast<std::uint64_t>(value);
  Put32(payload, static_cast<std::uint32_t>(bits));
  Put32(payload, static_cast<std::uint32_t>(bits >> 32));
  Emit(cells, kNumber, payload);
  return std::nullopt;
}

void SheetCells::Add(std::uint32_t row, std::uint32_t column, Overlay::What what, std::uint8_t code, double number) {
  sheet_.overlays.push_back(Overlay{CellKey(row, column), what, code, {number}});
}

void SheetCells::AddText(std::uint32_t row, std::uint32_t column, std::uint32_t index) {
  Overlay overlay{CellKey(row, column), Overlay::What::Text, 0, {0}};
  overlay.index = index;
  sheet_.overlays.push_back(overlay);
}

}  // namespace yas::formats::xls
