// SPDX-License-Identifier: GPL-3.0-or-later
// What a class-list writer is told about the list it writes, and the writer interface.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "formats/table.h"

namespace yas::formats {

// A status a row can have, in the order the report groups and counts them.
struct StatusInfo {
  std::string code;   // "ILKOKUL_ZORUNLU", ..., "HATA"
  std::string label;  // short Turkish meaning, "İlkokul, zorunlu"
};

struct ReportInfo {
  std::string title;       // "2025–2026 Eğitim Öğretim Yılı"
  std::string rulesName;   // the rule set's name
  std::string regulation;  // the regulation it comes from, cited
  std::vector<std::string> header;  // every output column: the input's, then Ay, Durum, Açıklama
  std::vector<StatusInfo> statuses;  // every status a row may have, HATA last
};

// The status index of a blank line of the list: kept in tables, left out of reports.
inline constexpr std::size_t kNoStatus = static_cast<std::size_t>(-1);

// Writes one output file. Begin once, Add every row in input order (the full output row,
// with the three appended cells; statusIndex indexes ReportInfo::statuses, or is
// kNoStatus), then Finish with the count of each status. A writer reports failures only from Finish; after a
// failure the caller discards the file.
class ListWriter {
 public:
  virtual ~ListWriter() = default;
  virtual void Begin(const ReportInfo& info) = 0;
  virtual void Add(const Row& row, std::size_t statusIndex) = 0;
  virtual std::optional<FormatError> Finish(const std::vector<std::size_t>& counts) = 0;
};

}  // namespace yas::formats
