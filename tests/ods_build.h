// SPDX-License-Identifier: GPL-3.0-or-later
// Builds .ods packages in memory, for the reader's tests and fuzz target.
#pragma once

#include <string>
#include <string_view>

#include "tests/xlsx_build.h"

namespace yas::ods_build {

inline constexpr std::string_view kMimeType = "application/vnd.oasis.opendocument.spreadsheet";
inline constexpr std::string_view kNamespaces =
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:calcext=\"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0\" "
    "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
    "xmlns:xlink=\"http://www.w3.org/1999/xlink\"";

// content.xml of a spreadsheet holding these <table:table> elements.
inline std::string Content(std::string_view tables) {
  return "<office:document-content " + std::string(kNamespaces) +
         " office:version=\"1.3\"><office:body><office:spreadsheet>" + std::string(tables) +
         "</office:spreadsheet></office:body></office:document-content>";
}

// A table holding these <table:table-row> elements.
inline std::string Table(std::string_view name, std::string_view rows) {
  return "<table:table table:name=\"" + xlsx_build::XmlEscaped(name) + "\">" + std::string(rows) +
         "</table:table>";
}

// A string cell of one paragraph.
inline std::string TextCell(std::string_view text) {
  return "<table:table-cell office:value-type=\"string\"><text:p>" + std::string(text) +
         "</text:p></table:table-cell>";
}

// The mimetype first, then content.xml; all entries stored unless `deflate`.
inline std::string Package(std::string_view content, bool deflate = false) {
  return xlsx_build::Zip({{"mimetype", std::string(kMimeType)}, {"content.xml", std::string(content)}},
                         deflate);
}

}  // namespace yas::ods_build
