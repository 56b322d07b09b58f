// SPDX-License-Identifier: GPL-3.0-or-later
// What a shell command prints, for tests that read files back with outside tools
// (pdftotext, pdfinfo, sha256sum, Python).
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace yas::testing_support {

inline std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[65536];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// `text` as one word of a shell command, whatever it holds.
inline std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}
inline std::string Quoted(const std::filesystem::path& file) { return Quoted(file.string()); }

}  // namespace yas::testing_support
