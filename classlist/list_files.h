// SPDX-License-Identifier: GPL-3.0-or-later
// Class lists on disk: a list opened by its file type, and an output file written beside
// its destination and renamed into place only when it is whole (output_file.h).
#pragma once

#include <filesystem>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "classlist/output_file.h"
#include "enrolment/rule_set.h"
#include "formats/report.h"
#include "formats/table.h"

namespace yas::classlist {

// A reader with whatever it reads from.
struct OpenedList {
  std::unique_ptr<std::istream> stream;  // none for a workbook
  std::unique_ptr<formats::RowReader> reader;
};

// Opens `path` ("-" for standard input) by its content, whatever its name: an .xlsx or
// .ods workbook (a zip), an Excel 97–2003 workbook (OLE2), a web page's table, else CSV
// or tab-separated text (UTF-8, Windows-1254 or UTF-16). Refused with a Turkish sentence:
// a missing or unreadable file, a folder, a binary file of another kind.
std::variant<OpenedList, std::string> OpenList(const std::string& path);
// The same for a stream read once, as it comes (standard input, a pipe): a workbook is
// taken in whole within its reader's limit. `owned`, where given, is kept for as long as
// the reader reads (`in` is then its object); `name` says what is read in messages.
std::variant<OpenedList, std::string> OpenListFrom(std::istream& in, std::unique_ptr<std::istream> owned,
                                                   const std::string& name);

// The operating system's reason for a failure, in Turkish: "böyle bir dosya ya da
// klasör yok", "erişim izni yok", "diskte yer kalmadı", ...
std::string SystemErrorText(int error);

// The rule sets installed beside the program: every *.json in `folder`, by file name.
// A Turkish sentence names the first file that is refused.
std::variant<std::vector<enrolment::RuleSet>, std::string> LoadRuleFolder(
    const std::filesystem::path& folder);

// share/yasliste/rules beside the running program's bin folder (`../share/...` from the
// executable), so that an unpacked or installed tree works wherever it lies.
std::filesystem::path InstalledRulesFolder();

}  // namespace yas::classlist
