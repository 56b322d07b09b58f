// SPDX-License-Identifier: GPL-3.0-or-later
// Tables of web pages as sheets of text rows: the files that school web systems'
// "Excel'e aktar" buttons save (an HTML table, often named .xls), read with libxml2's
// HTML parser.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "formats/table.h"

namespace yas::formats {

// Bounds for untrusted pages; a page beyond them is refused with TooLarge.
struct HtmlLimits {
  std::size_t maxFileBytes = 64u << 20;
  // Cells of one table, the empty ones a span leaves before a value included: a few
  // bytes of rowspan and colspan cover a great many.
  std::size_t maxCells = 16u << 20;
  std::size_t maxColumns = 16'384;    // Excel's own limit (XFD)
  std::size_t maxCellBytes = 32'767;  // a cell's text in UTF-8
  int maxDepth = 256;                 // elements inside one another
  std::size_t maxSpan = 1000;         // a larger colspan or rowspan counts as this
  std::size_t maxTables = 4096;
};

// Whether the first bytes of a file (a BOM and white space skipped, and an XML
// declaration and comments) begin an HTML document or a fragment holding a table:
// "<html", "<!DOCTYPE html" or "<table" first, or another HTML tag first ("<meta",
// "<head", "<style", ...) and "<table" further on within the bytes given. An XML
// spreadsheet ("<Workbook") is no HTML.
bool LooksLikeHtml(std::string_view firstBytes);

// Reads the tables of a page. Every <table>, a nested one too, is a sheet, in the
// order the tables start: Sheets() names each by its <caption> text, or "Tablo 1",
// "Tablo 2", ... where it has none. Next() reads the first table until SelectSheet
// picks another. A page without a table is refused (NotAList, "Dosyada tablo yok.").
//
// A table's rows are its <tr>s, in <thead>, <tbody>, <tfoot> or bare, in file order;
// cells before any <tr> make a row of their own. Each <td> and <th> gives its text as
// a browser shows it: white space collapsed to one space and trimmed at the ends, <br>
// as "\n", the edges of blocks inside (<p>, <div>, <li>, a nested table) as one "\n",
// entities decoded (&nbsp; stays U+00A0), scripts, styles and comments left out, and a
// nested table's text left out too (it is a sheet of its own). Cells are text only: a
// number or a date, and Excel's mso-number-format, stay as the page shows them.
//
// colspan and rowspan keep every value in its column: a spanned cell gives its value
// in its first place and leaves the others empty, as the table's grid has them (rowspan
// ends with its row group; rowspan="0" runs to it). Spans are read as browsers read
// them and count as maxSpan at most. Empty cells at a row's end are dropped, so that a
// row may be empty.
//
// The encoding: a byte-order mark (UTF-8, UTF-16LE or UTF-16BE) where there is one;
// else the first <meta charset> or <meta http-equiv="Content-Type" content="...;
// charset=..."> in the first 64 KiB: windows-1254, iso-8859-9 (as 1254 but for
// 0x80-0x9F, which are C1 controls) or utf-8, where a byte that is no UTF-8 is read as
// Windows-1254; else (none, or another) UTF-8 where the whole page is valid UTF-8, and
// Windows-1254 where it is not.
//
// The page is parsed once when it is opened, to find its tables, and again for every
// sheet read, a chunk at a time: the reader holds the page's bytes and a few rows, never
// a tree of it. libxml2 writes nothing to standard error, and the program's own error
// handlers for it are as they were after each call.
std::unique_ptr<RowReader> OpenHtmlTableReader(std::string bytes, HtmlLimits limits = {});

}  // namespace yas::formats
