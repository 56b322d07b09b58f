// SPDX-License-Identifier: GPL-3.0-or-later
// The class list as printed pages (Qt Gui): A4, a title with the school year, the rule
// set and its regulation, the children grouped by status with counts, page numbers. A
// section whose rows all have the same Açıklama prints it once, above its table.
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
// of the rows added; the footer notes the time of printing.
std::unique_ptr<ListWriter> MakePagesWriter(QPagedPaintDevice& device);

// A PDF file at `path` (A4, 300 dpi, fonts embedded, the title as the document's title).
std::unique_ptr<ListWriter> MakePdfWriter(const std::string& path);

}  // namespace yas::formats
