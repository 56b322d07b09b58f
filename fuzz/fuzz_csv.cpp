// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the CSV reader: every record it gives must be valid UTF-8
// within the limit, the only failure a TooLarge one, and the first records written by
// the CSV writer must read back as the same cells.
#include <iconv.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "formats/csv.h"

namespace {

using yas::formats::Cell;
using yas::formats::Row;

constexpr std::size_t kMaxRecordBytes = 1024;
constexpr std::size_t kRoundTripRecords = 16;

void Check(bool condition) {
  if (!condition) std::abort();
}

// glibc's converter, not the reader's own check, says what valid UTF-8 is.
bool IsUtf8(const std::string& text) {
  static const iconv_t cd = iconv_open("UTF-32LE", "UTF-8");
  Check(cd != reinterpret_cast<iconv_t>(-1));
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::vector<char> out(text.size() * 4 + 4);
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  char* outPtr = out.data();
  std::size_t outLeft = out.size();
  return iconv(cd, &in, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1) &&
         inLeft == 0;
}

std::vector<std::vector<std::string>> ReadAll(yas::formats::RowReader& reader) {
  std::vector<std::vector<std::string>> records;
  Row row;
  while (reader.Next(row)) {
    auto& texts = records.emplace_back();
    for (const Cell& cell : row) {
      Check(!cell.date && !cell.number);
      texts.push_back(cell.text);
    }
  }
  return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::istringstream in(input);
  const auto reader = yas::formats::OpenCsvReader(in, kMaxRecordBytes);
  const auto records = ReadAll(*reader);
  if (const auto& error = reader->error()) {
    Check(error->kind == yas::formats::FormatError::Kind::TooLarge && !error->message.empty());
  }

  std::size_t outputBytes = 0;
  for (const auto& record : records) {
    Check(!record.empty() && record.size() <= kMaxRecordBytes + 1);
    for (const std::string& text : record) {
      Check(IsUtf8(text));
      outputBytes += text.size();
    }
  }
  // A byte becomes at most three in UTF-8 (Windows-1254's highest letters are U+2xxx).
  Check(outputBytes <= 3 * size);

  if (records.empty()) return 0;
  const bool byteOrderMark = (data[0] & 1) != 0;
  const std::size_t count = std::min(records.size(), kRoundTripRecords);
  std::ostringstream out;
  const auto writer = yas::formats::MakeCsvWriter(out, byteOrderMark);
  yas::formats::ReportInfo info;
  info.header = records[0];
  writer->Begin(info);
  for (std::size_t i = 1; i < count; ++i) {
    Row row;
    for (const std::string& text : records[i]) row.push_back(Cell{text, {}, {}});
    writer->Add(row, 0);
  }
  Check(!writer->Finish({count - 1}));

  std::istringstream back(out.str());
  const auto again = yas::formats::OpenCsvReader(
      back, yas::formats::CsvDialect{';', yas::formats::TextEncoding::Utf8, byteOrderMark});
  const auto read = ReadAll(*again);
  Check(!again->error());
  Check(read == std::vector<std::vector<std::string>>(records.begin(), records.begin() + count));
  return 0;
}
