// SPDX-License-Identifier: GPL-3.0-or-later
// Class lists on disk: a list opened by its file type, and an output file written beside
// its destination and renamed into place only when it is whole.
#pragma once

#include <filesystem>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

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

// The operating system's reason for a failure, in Turkish: "böyle bir dosya ya da
// klasör yok", "erişim izni yok", "diskte yer kalmadı", ...
std::string SystemErrorText(int error);

enum class OutputKind { Csv, Xlsx, Pdf };

// By the extension, in any case; none for others.
std::optional<OutputKind> OutputKindOf(const std::filesystem::path& path);

// A temporary file in the destination's folder; Commit renames it into place, and a file
// not committed is removed. The destination may not be the input.
class OutputFile {
 public:
  static std::variant<std::unique_ptr<OutputFile>, std::string> Create(
      const std::filesystem::path& destination, const std::string& input);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  formats::ListWriter& writer() { return *writer_; }
  // After the writer's Finish succeeded: gives the file the user's usual permissions and
  // renames it into place. A Turkish sentence when that fails.
  std::optional<std::string> Commit();

 private:
  OutputFile() = default;
  std::filesystem::path destination_;
  std::filesystem::path temporary_;
  std::unique_ptr<std::ostream> stream_;
  std::unique_ptr<formats::ListWriter> writer_;
  bool committed_ = false;
};

// The rule sets installed beside the program: every *.json in `folder`, by file name.
// A Turkish sentence names the first file that is refused.
std::variant<std::vector<enrolment::RuleSet>, std::string> LoadRuleFolder(
    const std::filesystem::path& folder);

// share/yasliste/rules beside the running program's bin folder (`../share/...` from the
// executable), so that an unpacked or installed tree works wherever it lies.
std::filesystem::path InstalledRulesFolder();

}  // namespace yas::classlist
