// SPDX-License-Identifier: GPL-3.0-or-later
// CSV as spreadsheets in Turkey write it: ';', ',' or tab between fields, UTF-8 with or
// without a byte-order mark, Windows-1254, or UTF-16 with its mark (Excel's "Unicode
// Metin"), quoted fields with separators, quotes and line breaks inside.
#pragma once

#include <cstddef>
#include <istream>
#include <memory>
#include <ostream>
#include <string_view>

#include "formats/report.h"
#include "formats/table.h"

namespace yas::formats {

enum class TextEncoding { Utf8, Windows1254 };

struct CsvDialect {
  char separator = ';';
  TextEncoding encoding = TextEncoding::Utf8;
  bool byteOrderMark = false;
};

// Guesses the dialect from the first bytes of a file (a sample of up to 64 KiB): a
// byte-order mark or valid UTF-8 means UTF-8 (a sequence cut by the sample's end
// counts), anything else Windows-1254; the separator is the one of ';', tab and ','
// (preferred in that order) that splits the first records most consistently outside
// quotes: the most of the first 20 non-empty records share one non-zero count of it,
// and more than half do. Where none does, the file is one column, read with ';'.
CsvDialect DetectCsvDialect(std::string_view sample);

// What the reader reads first (the sample), and then at a time.
inline constexpr std::size_t kCsvSampleBytes = 64u << 10;
inline constexpr std::size_t kCsvReadChunk = 1u << 20;

// Reads records from `in`, detecting the dialect from its first bytes. Cells come out
// in UTF-8 whatever the file's encoding; a byte that is not valid UTF-8 in a UTF-8 file
// is read as Windows-1254, so nothing is dropped. A record may span lines inside quotes;
// a record longer than maxRecordBytes (counted in UTF-8) is a TooLarge error.
//
// A file that starts with a UTF-16 byte-order mark (FF FE little-endian, as Excel's
// "Unicode Metin" writes it, or FE FF big-endian) is decoded to UTF-8 read by read,
// never whole; a pair of surrogates split between two reads is joined, a surrogate
// without its partner and an odd byte at the end become U+FFFD. The dialect is then
// detected on the decoded sample (Excel's tabs win), and its encoding is UTF-8.
//
// A record ends at LF, CRLF or a lone CR outside quotes; the last one needs no line end.
// An empty line is a record with one empty cell (callers decide whether it counts).
// Cells carry `text` only, untrimmed. Where a file bends the quoting rules nothing is
// lost: a quote inside an unquoted field is kept as it stands, text after a closing
// quote is kept, and a quote still open at the end of the file takes the rest of it.
// The stream is read kCsvSampleBytes first, the sample the dialect is guessed from, then
// kCsvReadChunk bytes at a time; the reader holds one record and one chunk, never the
// whole file, and a short list costs no more than its sample.
std::unique_ptr<RowReader> OpenCsvReader(std::istream& in,
                                         std::size_t maxRecordBytes = 16u << 20);

// The same with a known dialect, nothing detected (a UTF-8 byte-order mark at the start
// is still skipped, and a UTF-16 one still decides the encoding): for reading back what
// MakeCsvWriter wrote, or a dialect the user chose.
std::unique_ptr<RowReader> OpenCsvReader(std::istream& in, CsvDialect dialect,
                                         std::size_t maxRecordBytes = 16u << 20);

// Writes ';'-separated UTF-8 with CRLF line ends, quoting a field only where it holds
// ';', '"', CR or LF. With byteOrderMark the output starts with one, so that a
// spreadsheet set to Turkish opens it right (files); standard output gets none.
std::unique_ptr<ListWriter> MakeCsvWriter(std::ostream& out, bool byteOrderMark);

// Windows-1254 bytes as UTF-8 (every byte maps to a character; 0x81, 0x8D, 0x8E, 0x8F,
// 0x90, 0x9D and 0x9E, unassigned, map to U+0081... as C1 controls).
std::string Windows1254ToUtf8(std::string_view bytes);

// UTF-16 bytes without their byte-order mark as UTF-8; a surrogate without its partner,
// and an odd last byte, become U+FFFD.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian);

}  // namespace yas::formats
