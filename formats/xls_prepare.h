// SPDX-License-Identifier: GPL-3.0-or-later
// The copy of an .xls workbook stream that freexl is given: the globals it needs and
// each worksheet's cells in records it reads safely, with the cells it would read wrong
// kept aside. Internal to the .xls reader.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "formats/xls.h"
#include "formats/xls_biff.h"
#include "formats/xls_cells.h"

namespace yas::formats::xls {

struct Prepared {
  std::string stream;  // what freexl reads
  bool date1904 = false;
  std::vector<PreparedSheet> sheets;  // the worksheets, in the workbook's order
  Texts texts;                        // the shared strings, then the BIFF8 cells' own texts
};

// Walks the workbook stream with the limits applied and writes freexl's copy: a BOF, the
// code page (BIFF5), the date system, the date and time formats as the letters that
// make them so for freexl, the XFs, the worksheets' BOUNDSHEETs, then each worksheet as
// a BOF, a DIMENSIONS that fits its cells, the cells, and an EOF.
std::variant<Prepared, FormatError> Prepare(std::string_view stream, const XlsLimits& limits);

}  // namespace yas::formats::xls
