// SPDX-License-Identifier: GPL-3.0-or-later
// The heavy formats as modules in lib/yasliste/modules beside the program's bin folder,
// each loaded the first time it is needed: a list read and written as CSV loads none,
// and starts without libzip, libxml2, freexl, zlib or Qt.
#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>

#include "classlist/format_parts.h"

namespace yas::classlist {
namespace {

namespace fs = std::filesystem;

using Found = std::variant<const formats::FormatModule*, std::string>;

struct ModuleFile {
  const char* name;  // in the modules' folder
  const char* what;  // what it does, for messages
};

ModuleFile FileOf(FormatPart part) {
  switch (part) {
    case FormatPart::Zip: return {"zip.so", ".xlsx ve .ods çalışma kitaplarını okuyan"};
    case FormatPart::Xls: return {"xls.so", "Excel 97–2003 (.xls) çalışma kitaplarını okuyan"};
    case FormatPart::Html: return {"html.so", "web sayfalarının tablolarını okuyan"};
    case FormatPart::XlsxWriter: return {"xlsxwriter.so", ".xlsx dosyalarını yazan"};
    case FormatPart::Pdf: return {"pdf.so", "PDF dosyalarını yazan"};
  }
  return {"", ""};
}

// lib/yasliste/modules beside the running program's bin folder (`../lib/yasliste/modules`
// from the executable), as the rules are found in ../share: the build tree, the tests and
// an installed or unpacked package alike.
fs::path ModulesFolder() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return exe.parent_path().parent_path() / "lib" / "yasliste" / "modules";
}

Found Load(FormatPart part) {
  const ModuleFile module = FileOf(part);
  const fs::path file = ModulesFolder() / module.name;
  const std::string named = std::string(module.what) + " modül (" + file.string() + ")";
  if (::access(file.c_str(), F_OK) != 0) {
    return named + " bulunamadı; program eksik kurulmuş, yeniden kurun.";
  }
  // Never closed: what it makes lives as long as the program.
  void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = ::dlerror();
    return named + " yüklenemedi: dosya bozuk ya da istediği bir kütüphane kurulu değil (" +
           (why != nullptr ? why : "") + ").";
  }
  const auto entry =
      reinterpret_cast<formats::FormatModuleEntry>(::dlsym(handle, formats::kFormatModuleEntry));
  const formats::FormatModule* formats = entry != nullptr ? entry() : nullptr;
  if (formats == nullptr || formats->abi != formats::kFormatModuleAbi ||
      formats->size != sizeof(formats::FormatModule) || formats->version == nullptr ||
      std::strcmp(formats->version, YAS_MODULE_VERSION) != 0 || !Holds(*formats, part)) {
    return named + " programın bu sürümüne ait değil; program eksik ya da karışık kurulmuş, "
                   "yeniden kurun.";
  }
  return formats;
}

}  // namespace

Found FormatsFor(FormatPart part) {
  static std::mutex mutex;
  static std::array<std::optional<Found>, static_cast<std::size_t>(FormatPart::Pdf) + 1> found;
  const std::lock_guard lock(mutex);
  std::optional<Found>& slot = found[static_cast<std::size_t>(part)];
  if (!slot) slot = Load(part);
  return *slot;
}

}  // namespace yas::classlist
