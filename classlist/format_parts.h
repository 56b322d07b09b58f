// SPDX-License-Identifier: GPL-3.0-or-later
// The formats that need heavy libraries, by part, as the list files reach them: linked
// into the program (the window and the tests link yas_listfiles) or loaded as a module
// the first time a part is needed (yasliste links yas_listfiles_modules). The choice of
// a reader or a writer is made once, in list_files.cpp and output_file.cpp, for both.
#pragma once

#include <string>
#include <variant>

#include "formats/format_module.h"

namespace yas::classlist {

enum class FormatPart {
  Zip,         // .xlsx and .ods workbooks read
  Xls,         // Excel 97–2003 workbooks read
  Html,        // web pages' tables read
  XlsxWriter,  // .xlsx written
  Pdf,         // PDF written: class lists and documents
};

// The functions of `part`'s formats, every one of them there; or why they cannot be had,
// a whole Turkish sentence.
std::variant<const formats::FormatModule*, std::string> FormatsFor(FormatPart part);

// Whether `module` has every function of `part`.
inline bool Holds(const formats::FormatModule& module, FormatPart part) {
  switch (part) {
    case FormatPart::Zip:
      return module.isOdsPackage && module.openXlsx && module.openXlsxBytes && module.openOds &&
             module.openOdsBytes;
    case FormatPart::Xls: return module.openXls && module.openXlsBytes;
    case FormatPart::Html: return module.looksLikeHtml && module.openHtml;
    case FormatPart::XlsxWriter: return module.makeXlsxWriter != nullptr;
    case FormatPart::Pdf: return module.makePdfWriter && module.writeDocumentPdf;
  }
  return false;
}

}  // namespace yas::classlist
