// SPDX-License-Identifier: GPL-3.0-or-later
// Builds .xlsx packages in memory with libzip, for the reader's tests and fuzz target.
#pragma once

#include <zip.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace yas::xlsx_build {

using Parts = std::vector<std::pair<std::string, std::string>>;

// Turns worksheet XML into the bytes of a complete .xlsx package. The small string builders wrap
// XML fragments in their root elements, WorkbookParts links the resulting parts through
// relationships, and Zip packs them into an in-memory archive; MakeWorkbook runs the last two in
// one call. Fragments are inserted as given, so a test can pass malformed XML on purpose, or skip
// the helpers and hand Zip its own list of parts.
inline constexpr std::string_view kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline constexpr std::string_view kRelNs =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr std::string_view kPackageRelNs =
    "http://schemas.openxmlformats.org/package/2006/relationships";

// A zip of `parts` in order, deflated or stored; empty if libzip fails.
inline std::string Zip(const Parts& parts, bool deflate = true) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* zip = buffer ? zip_open_from_source(buffer, ZIP_TRUNCATE, &error) : nullptr;
  zip_error_fini(&error);
  if (!zip) {
    // A failed open leaves the source with the caller; a successful one hands it to the archive.
    if (buffer) zip_source_free(buffer);
    return {};
  }
  // Without this second reference, zip_close would free the buffer before it is read back below.
  zip_source_keep(buffer);  // the archive's bytes outlive the archive
  for (const auto& [name, data] : parts) {
    // The final 0 means libzip neither copies nor frees the data. It is read only at zip_close, so
    // `parts` must stay alive and unchanged until then.
    zip_source_t* source = zip_source_buffer(zip, data.data(), data.size(), 0);
    const zip_int64_t index = source ? zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
    // zip_file_add takes over the source only when it succeeds.
    if (index < 0 && source) zip_source_free(source);
    if (index >= 0 && !deflate) {
      zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
  }
  std::string bytes;
  if (zip_close(zip) != 0) {
    // A failed zip_close leaves the archive open, so it still has to be released.
    zip_discard(zip);
  } else if (zip_source_open(buffer) == 0) {
    char chunk[4096];
    // Ends on 0 at the end of the data and on a negative result for an error.
    for (zip_int64_t n; (n = zip_source_read(buffer, chunk, sizeof chunk)) > 0;) {
      bytes.append(chunk, static_cast<std::size_t>(n));
    }
    zip_source_close(buffer);
  }
  zip_source_free(buffer);
  return bytes;
}

inline std::string Relationships(std::string_view body) {
  return "<Relationships xmlns=\"" + std::string(kPackageRelNs) + "\">" + std::string(body) +
         "</Relationships>";
}

inline std::string Relationship(std::string_view id, std::string_view type, std::string_view target) {
  // `type` is only the last segment of the type URI, such as "worksheet" or "styles".
  return "<Relationship Id=\"" + std::string(id) + "\" Type=\"" + std::string(kRelNs) + "/" +
         std::string(type) + "\" Target=\"" + std::string(target) + "\"/>";
}

// A workbook listing these <sheet> elements.
inline std::string WorkbookXml(std::string_view sheets, std::string_view properties = "") {
  // The r prefix must be bound here because the sheet elements refer to their parts by r:id.
  // Properties go before the sheets, as the schema orders them.
  return "<workbook xmlns=\"" + std::string(kMainNs) + "\" xmlns:r=\"" + std::string(kRelNs) + "\">" +
         std::string(properties) + "<sheets>" + std::string(sheets) + "</sheets></workbook>";
}

// Shared strings holding these <si> elements.
inline std::string SharedStrings(std::string_view items) {
  return "<sst xmlns=\"" + std::string(kMainNs) + "\">" + std::string(items) + "</sst>";
}

// A worksheet holding these <row> elements.
inline std::string Sheet(std::string_view rows) {
  return "<worksheet xmlns=\"" + std::string(kMainNs) + "\"><sheetData>" + std::string(rows) +
         "</sheetData></worksheet>";
}

// Covers what a double-quoted attribute needs. Each input character is handled once, so the
// ampersands it adds are not escaped again: 0 "gün" becomes 0 &quot;gün&quot;.
inline std::string XmlEscaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '"') {
      out += "&quot;";
    } else {
      out += c;
    }
  }
  return out;
}

// Cell styles 0.. with these number formats; formats 164 on are `custom`, in order.
inline std::string Styles(const std::vector<unsigned>& styleFormats,
                          const std::vector<std::string>& custom = {}) {
  std::string xml = "<styleSheet xmlns=\"" + std::string(kMainNs) + "\"><numFmts>";
  for (std::size_t i = 0; i < custom.size(); ++i) {
    xml +=
        "<numFmt numFmtId=\"" + std::to_string(164 + i) + "\" formatCode=\"" + XmlEscaped(custom[i]) + "\"/>";
  }
  xml += "</numFmts><cellXfs>";
  // A cell's s attribute is an index into this list: with styleFormats {0, 164}, s="1" selects
  // format 164, which is custom[0].
  for (unsigned id : styleFormats) xml += "<xf numFmtId=\"" + std::to_string(id) + "\"/>";
  return xml + "</cellXfs></styleSheet>";
}

// Tests also fill this by position, so swapping the string fields would still compile but put the
// XML in the wrong parts.
struct Workbook {
  std::string sheet;          // the first worksheet
  std::string sharedStrings;  // no part when empty
  std::string styles;         // no part when empty
  bool date1904 = false;
};

inline Parts WorkbookParts(const Workbook& workbook) {
  // Ids need to be unique only within one relationships part, so this rId1 does not clash with the
  // package's own rId1. It must match the r:id of the sheet listed below.
  std::string rels = Relationship("rId1", "worksheet", "worksheets/sheet1.xml");
  if (!workbook.styles.empty()) rels += Relationship("rId2", "styles", "styles.xml");
  if (!workbook.sharedStrings.empty()) rels += Relationship("rId3", "sharedStrings", "sharedStrings.xml");
  Parts parts = {
      {"_rels/.rels", Relationships(Relationship("rId1", "officeDocument", "xl/workbook.xml"))},
      {"xl/workbook.xml", WorkbookXml("<sheet name=\"Sayfa1\" sheetId=\"1\" r:id=\"rId1\"/>",
                                      workbook.date1904 ? "<workbookPr date1904=\"1\"/>" : "")},
      {"xl/_rels/workbook.xml.rels", Relationships(rels)},
      {"xl/worksheets/sheet1.xml", workbook.sheet},
  };
  // These conditions mirror the ones on the relationships above, so no relationship points to an
  // absent part.
  if (!workbook.styles.empty()) parts.emplace_back("xl/styles.xml", workbook.styles);
  if (!workbook.sharedStrings.empty()) parts.emplace_back("xl/sharedStrings.xml", workbook.sharedStrings);
  return parts;
}

inline std::string MakeWorkbook(const Workbook& workbook, bool deflate = true) {
  return Zip(WorkbookParts(workbook), deflate);
}

}  // namespace yas::xlsx_build
