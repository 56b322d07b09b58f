// SPDX-License-Identifier: GPL-3.0-or-later
// One .xls worksheet's cell records walked: the cells freexl reads well copied as records
// it reads safely, the others kept aside as overlays made from our own walk. Internal to
// the .xls reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/xls_biff.h"

namespace yas::formats::xls {

inline constexpr std::uint32_t kColumns = 256;

// A cell freexl does not give, or gives otherwise: we make it from our own walk.
struct Overlay {
  enum class What : std::uint8_t { Boolean, Error, Number, Date, DateTime, Text, Unread };
  std::uint32_t key;  // row * 256 + column
  What what;
  std::uint8_t code;  // the boolean, or the error code
  union {
    double number;
    std::uint32_t index;  // of the text, in Prepared::texts
  };
};
static_assert(sizeof(Overlay) == 16);

inline std::uint32_t CellKey(std::uint32_t row, std::uint32_t column) { return row * kColumns + column; }

struct PreparedSheet {
  std::vector<Overlay> overlays;  // sorted by key, one a cell
};

// What a worksheet's cells need of the workbook's globals.
struct CellContext {
  std::string_view stream;
  bool biff8;
  std::size_t sharedStrings;          // the first texts, those LABELSST records name
  Texts& texts;                       // where BIFF8 cells' own texts are added
  const std::vector<Shows>& xfShows;  // what each XF makes of a number, as freexl sees it

  Shows ShowsOf(std::uint16_t xf) const { return xf < xfShows.size() ? xfShows[xf] : Shows::Number; }
};

// One worksheet's cells: those freexl reads go to `cells` as records, the others to
// the sheet's overlays; `rows` and `columns` grow to hold them all.
class SheetCells {
 public:
  SheetCells(const CellContext& context, PreparedSheet& sheet) : context_(context), sheet_(sheet) {}

  // Reads the substream from the record at `begin`, after its BOF, to its EOF.
  std::optional<FormatError> Read(std::size_t begin);

  std::string cells;
  std::uint32_t rows = 0;
  std::uint32_t columns = 0;

 private:
  struct Place {
    std::uint32_t row;
    std::uint32_t column;
    std::uint16_t xf;
  };

  std::optional<FormatError> Take(const BiffRecord& record);
  template <typename Then>
  std::optional<FormatError> Claim(const Place& at, Then&& then);
  std::optional<FormatError> MulRk(std::string_view data);
  std::optional<FormatError> Formula(const Place& at, std::string_view data);
  std::optional<FormatError> StringResult(std::string_view data);
  std::optional<FormatError> Label(const Place& at, const BiffString& text);
  std::optional<FormatError> Number(const Place& at, double value);
  void Add(std::uint32_t row, std::uint32_t column, Overlay::What what, std::uint8_t code, double number);
  void AddText(std::uint32_t row, std::uint32_t column, std::uint32_t index);

  const CellContext& context_;
  PreparedSheet& sheet_;
  std::optional<Place> pending_;      // a formula whose text result is still to come
  std::vector<std::uint64_t> taken_;  // the cells so far, a bit each, as far as the last row
};

}  // namespace yas::formats::xls
