// SPDX-License-Identifier: GPL-3.0-or-later
// An output file written beside its destination and put in its place only when it is
// whole and on the disk, so that a failed run leaves the earlier file as it was.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "formats/document.h"
#include "formats/report.h"

namespace yas::classlist {

enum class OutputKind { Csv, Xlsx, Pdf };

// By the extension, in any case; none for others.
std::optional<OutputKind> OutputKindOf(const std::filesystem::path& path);

class FileOutput;

// A temporary file in the destination's folder, written by the writer its extension
// calls for. Commit writes it to the disk, renames it over the destination and writes
// the folder to the disk; a file not committed is removed. A destination that is a
// symbolic link stays one: the file it leads to is the one replaced, as an editor
// replaces it. A replaced file keeps its permissions; a new one gets 0666 less the
// user's umask. The destination may not be the input.
class OutputFile {
 public:
  static std::variant<std::unique_ptr<OutputFile>, std::string> Create(
      const std::filesystem::path& destination, const std::string& input);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  formats::ListWriter& writer() { return *writer_; }
  // After the writer's Finish succeeded. A Turkish sentence with the system's reason when
  // the file cannot be written out or put in place; the destination is then untouched.
  std::optional<std::string> Commit();

 private:
  friend std::optional<std::string> WriteDocumentFile(const std::filesystem::path& destination,
                                                      const formats::Document& doc,
                                                      const std::string& input);
  friend std::optional<std::string> WriteTextFile(const std::filesystem::path& destination,
                                                  const std::string& text, const std::string& input);
  OutputFile() = default;
  // The checks and the temporary every output shares: the destination is not the input,
  // a link leads to the file replaced, which is a plain file where it exists, and the
  // temporary beside it, open as `fd`, has its permissions. Or why not.
  static std::variant<std::unique_ptr<OutputFile>, std::string> Stage(
      const std::filesystem::path& destination, const std::string& input, int& fd);
  std::string Failed(int error) const;

  std::filesystem::path destination_;  // as given, for messages
  std::filesystem::path target_;       // the file replaced: the destination, or its link's
  std::filesystem::path temporary_;
  std::unique_ptr<FileOutput> stream_;  // where the writer writes to a stream
  std::unique_ptr<formats::ListWriter> writer_;
  bool committed_ = false;
};

// A printed document (a draw's list, its record) saved as PDF at `destination`, put in
// place as an OutputFile puts a list: written beside it, on the disk before it replaces
// it, a link kept a link, a replaced file's permissions kept, never over `input` (the
// list read; "-" for none); nothing left behind on failure, the earlier file as it was.
// A Turkish sentence where the destination does not end in .pdf, the PDF part cannot be
// had, or the file cannot be written or put in place.
std::optional<std::string> WriteDocumentFile(const std::filesystem::path& destination,
                                             const formats::Document& doc,
                                             const std::string& input);

// A text (a draw's kept result) saved at `destination` the same way, whatever its name.
std::optional<std::string> WriteTextFile(const std::filesystem::path& destination,
                                         const std::string& text, const std::string& input);

}  // namespace yas::classlist
