// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the web-page table reader under small limits: every sheet it
// names must read, twice alike, to its end or a clean TooLarge error, with cells of
// valid UTF-8 laid out as a browser would show them, within those limits.
#include <iconv.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "formats/html_table.h"

namespace {

using yas::formats::FormatError;
using yas::formats::Row;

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

// White space as a browser lays it out: single spaces and line breaks, none at the ends,
// no space next to a line break.
bool Collapsed(std::string_view text) {
  if (text.empty()) return true;
  if (text.front() == ' ' || text.front() == '\n' || text.back() == ' ' || text.back() == '\n') {
    return false;
  }
  return text.find_first_of("\t\r\f") == std::string_view::npos &&
         text.find("  ") == std::string_view::npos && text.find(" \n") == std::string_view::npos &&
         text.find("\n ") == std::string_view::npos;
}

void CheckError(const FormatError& error) {
  Check(!error.message.empty() && error.message.find('\n') == std::string::npos);
}

std::vector<std::vector<std::string>> ReadSheet(yas::formats::RowReader& reader,
                                                const yas::formats::HtmlLimits& limits) {
  std::vector<std::vector<std::string>> rows;
  std::size_t cells = 0;
  Row row;
  while (reader.Next(row)) {
    Check(row.size() <= limits.maxColumns);
    Check(row.empty() || !row.back().text.empty());  // no empty cells at the end
    cells += row.size();
    auto& texts = rows.emplace_back();
    for (const auto& cell : row) {
      Check(!cell.date && !cell.number);
      Check(cell.text.size() <= limits.maxCellBytes);
      Check(IsUtf8(cell.text));
      Check(Collapsed(cell.text));
      texts.push_back(cell.text);
    }
  }
  Check(cells <= limits.maxCells);
  Check(!reader.Next(row));  // the end, or the error, stays
  if (const auto& error = reader.error()) {
    Check(error->kind == FormatError::Kind::TooLarge);
    CheckError(*error);
  }
  return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  (void)yas::formats::LooksLikeHtml(input);

  yas::formats::HtmlLimits limits;
  limits.maxFileBytes = 1u << 20;
  limits.maxCells = 10'000;
  limits.maxColumns = 64;
  limits.maxCellBytes = 256;
  limits.maxDepth = 32;
  limits.maxSpan = 50;
  limits.maxTables = 8;
  const auto reader = yas::formats::OpenHtmlTableReader(input, limits);
  const std::vector<std::string> sheets = reader->Sheets();
  Check(sheets.size() <= limits.maxTables);
  Check(sheets.empty() == reader->error().has_value());
  if (sheets.empty()) {
    CheckError(*reader->error());
    return 0;
  }
  for (const std::string& name : sheets) {
    Check(!name.empty() && name.find('\n') == std::string::npos && IsUtf8(name));
  }
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    if (i > 0) Check(reader->SelectSheet(i));
    const auto rows = ReadSheet(*reader, limits);
    Check(reader->SelectSheet(i));
    Check(ReadSheet(*reader, limits) == rows);
  }
  Check(!reader->SelectSheet(sheets.size()));
  Check(reader->error() && reader->error()->kind == FormatError::Kind::NotAList);
  return 0;
}
