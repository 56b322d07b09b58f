// SPDX-License-Identifier: GPL-3.0-or-later
// A printed document that is not a class list (document.h) as pages (Qt Gui): upright,
// 15 mm margins, the title and subtitle atop the first page, the blocks in order, and at
// every page's foot the document's footer with "Sayfa N / M". A heading keeps with the
// block after it, a table's header (and the heading above it) comes again on the pages
// it goes on to, and a block of lines to sign on is never split across pages. A table
// too wide for the page wraps its cells; the page is never turned. The same pages go to
// a PDF file or, in the window's print preview, to a printer.
#pragma once

#include <optional>
#include <string>

#include "formats/document.h"
#include "formats/table.h"

class QPagedPaintDevice;

namespace yas::formats {

// Lays the pages out on `device`, a QPdfWriter or a QPrinter the caller owns; a
// QGuiApplication must exist. Keeps the device's paper size, sets the margins and turns
// the page upright.
std::optional<FormatError> PaintDocument(QPagedPaintDevice& device, const Document& doc);

// A PDF file at `path`: A4, 300 dpi, fonts embedded, doc.title as the file's title. An Io
// error where the file cannot be made or written out.
std::optional<FormatError> WriteDocumentPdf(const Document& doc, const std::string& path);

}  // namespace yas::formats
