// SPDX-License-Identifier: GPL-3.0-or-later
// The class list as printed pages (Qt Gui): A4, a title naming the list and the school
// year, the birth-date column, the rule set and its regulation, the notes on the list in
// a box, the counts, then the children grouped by status, page numbers. A list with
// sections (ReportInfo::sectionColumn) is grouped by section first, in the order the
// list names them, each under its name and its own counts. A group whose rows all have
// the same explanation prints it once, above its table. The result columns are those
// ReportInfo names (the last three where it names none); the status is left out of the
// tables, the explanation printed last. Rows are numbered within their group, or by the
// list's own numbering column where it has one. Title rows, headers, footers and blank
// lines (kHeaderRow, kNoStatus) are the file's and are not printed.
// The same pages go to a PDF file or, in the window, to a printer.
#pragma once

#include <memory>
#include <string>

#include "formats/report.h"

class QPagedPaintDevice;

namespace yas::formats {

// Keeps every row until Finish, then lays the pages out on `device`. The caller owns
// the device (a QPdfWriter or a QPrinter) and a QGuiApplication must exist. Finish keeps
// the device's paper size but sets 15 mm margins, and turns the page to landscape where
// the columns would not fit upright (portrait otherwise). The counts printed are those
// of the rows added; the footer names the program that printed (ReportInfo::program) and
// the time of printing.
std::unique_ptr<ListWriter> MakePagesWriter(QPagedPaintDevice& device);

// A PDF file at `path` (A4, 300 dpi, fonts embedded, the list's name and the title as
// the document's title).
std::unique_ptr<ListWriter> MakePdfWriter(const std::string& path);

}  // namespace yas::formats
