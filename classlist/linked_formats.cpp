// SPDX-License-Identifier: GPL-3.0-or-later
// The heavy formats linked into the program, for the window and the tests.
#include "classlist/format_parts.h"
#ifdef YAS_LINKED_PDF
#include "formats/document_pdf.h"
#include "formats/pdf.h"
#endif

namespace yas::classlist {

// The result points at one table shared by every caller. It has static storage, so the pointer
// stays good until the program ends and nobody frees it.
std::variant<const formats::FormatModule*, std::string> FormatsFor(FormatPart part) {
  static const formats::FormatModule linked{
      .isOdsPackage = formats::IsOdsPackage,
      .openXlsx = formats::OpenXlsxReader,
      .openXlsxBytes = formats::OpenXlsxReaderFromBytes,
      .openOds = formats::OpenOdsReader,
      .openOdsBytes = formats::OpenOdsReaderFromBytes,
      .openXls = formats::OpenXlsReader,
      .openXlsBytes = formats::OpenXlsReaderFromBytes,
      .looksLikeHtml = formats::LooksLikeHtml,
      .openHtml = formats::OpenHtmlTableReader,
      .makeXlsxWriter = formats::MakeXlsxWriter,
#ifdef YAS_LINKED_PDF
      .makePdfWriter = formats::MakePdfWriter,
      .writeDocumentPdf = formats::WriteDocumentPdf,
#endif
  };
  // The other parts' functions are set unconditionally above, so only FormatPart::Pdf can fail
  // here, in a build without YAS_LINKED_PDF. That is why the sentence may speak of PDF alone.
  if (!Holds(linked, part)) return std::string("Bu derleme PDF yazamaz: Qt olmadan derlenmiş.");
  return &linked;
}

}  // namespace yas::classlist
