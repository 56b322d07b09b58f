// SPDX-License-Identifier: GPL-3.0-or-later
// The formats that need heavy libraries, as one table of functions: what a format
// module loaded at run time gives (its own formats' functions, the others null), and
// what a program that links the formats in fills itself.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "formats/document.h"
#include "formats/html_table.h"
#include "formats/ods.h"
#include "formats/report.h"
#include "formats/xls.h"
#include "formats/xlsx.h"

namespace yas::formats {

// Raised whenever FormatModule or a type it hands over changes, so that a module of
// another build is refused instead of called wrongly. Kept with `size` at the front of
// the table, where every build finds them.
inline constexpr std::uint32_t kFormatModuleAbi = 2;

struct FormatModule {
  std::uint32_t abi = kFormatModuleAbi;
  std::uint32_t size = sizeof(FormatModule);
  const char* version = nullptr;  // the program's version the module was built with

  // .xlsx and .ods workbooks (libzip, expat).
  bool (*isOdsPackage)(std::string_view firstBytes) = nullptr;
  std::unique_ptr<RowReader> (*openXlsx)(const std::string& path, XlsxLimits limits) = nullptr;
  std::unique_ptr<RowReader> (*openXlsxBytes)(std::string bytes, XlsxLimits limits) = nullptr;
  std::unique_ptr<RowReader> (*openOds)(const std::string& path, OdsLimits limits) = nullptr;
  std::unique_ptr<RowReader> (*openOdsBytes)(std::string bytes, OdsLimits limits) = nullptr;
  // Excel 97–2003 workbooks (freexl).
  std::unique_ptr<RowReader> (*openXls)(const std::string& path, XlsLimits limits) = nullptr;
  std::unique_ptr<RowReader> (*openXlsBytes)(std::string bytes, XlsLimits limits) = nullptr;
  // Web pages' tables (libxml2).
  bool (*looksLikeHtml)(std::string_view firstBytes) = nullptr;
  std::unique_ptr<RowReader> (*openHtml)(std::string bytes, HtmlLimits limits) = nullptr;
  // Writers (zlib and minizip; Qt Gui). The PDF writer of a module makes the Qt
  // application it needs where the program has none.
  std::unique_ptr<ListWriter> (*makeXlsxWriter)(const std::string& path) = nullptr;
  std::unique_ptr<ListWriter> (*makePdfWriter)(const std::string& path) = nullptr;
  // A printed document (a draw's list, its record) as a PDF file: the PDF module's, made
  // the same way.
  std::optional<FormatError> (*writeDocumentPdf)(const Document& doc,
                                                 const std::string& path) = nullptr;
};

// The one function a module exports, by name. A module defines it with its functions:
// YAS_FORMAT_MODULE(.openXls = OpenXlsReader, .openXlsBytes = OpenXlsReaderFromBytes)
inline constexpr const char* kFormatModuleEntry = "yasliste_format_module";
using FormatModuleEntry = const FormatModule* (*)();
#define YAS_FORMAT_MODULE(...)                                                              \
  extern "C" __attribute__((visibility("default"))) const yas::formats::FormatModule*      \
  yasliste_format_module() {                                                                \
    static const yas::formats::FormatModule module{.version = YAS_MODULE_VERSION, __VA_ARGS__}; \
    return &module;                                                                         \
  }

}  // namespace yas::formats
