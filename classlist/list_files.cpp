// SPDX-License-Identifier: GPL-3.0-or-later
#include "classlist/list_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>

#include "classlist/format_parts.h"
#include "formats/csv.h"

namespace yas::classlist {

namespace fs = std::filesystem;

namespace {

// What the first bytes say about a file that is no list at all.
std::optional<std::string> RefuseByContent(std::string_view head) {
  if (head.substr(0, 2) != "\xFF\xFE" && head.substr(0, 2) != "\xFE\xFF" &&
      head.find('\0') != std::string_view::npos) {
    return "bir liste dosyası değil: CSV, metin, .xlsx, .xls, .ods ya da bir web sayfasının tablosu "
           "olmalı.";
  }
  return std::nullopt;
}

bool IsOle2(std::string_view head) {
  return head.substr(0, 8) == std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
}

bool IsZip(std::string_view head) { return head.substr(0, 4) == std::string_view("PK\x03\x04", 4); }

// Whether a file may be a web page: its first character past a byte-order mark and white
// space is '<'. Zero bytes are passed over too, so that UTF-16 is seen through. The
// web pages' part decides; a list in CSV or text never needs it.
bool MayBeMarkup(std::string_view head) {
  for (const std::string_view mark : {"\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"}) {
    if (head.starts_with(mark)) {
      head.remove_prefix(mark.size());
      break;
    }
  }
  const std::size_t first = head.find_first_not_of(std::string_view(" \t\n\r\f\v\0", 7));
  return first != std::string_view::npos && head[first] == '<';
}

// Standard input cannot be rewound: this gives the bytes already looked at first, then
// the rest as it comes.
class PrefixedInput : public std::istream {
 public:
  PrefixedInput(std::string prefix, std::istream& rest, std::unique_ptr<std::istream> owned = {})
      : std::istream(&buffer_), owned_(std::move(owned)), buffer_(std::move(prefix), *rest.rdbuf()) {}

 private:
  class Buffer : public std::streambuf {
   public:
    Buffer(std::string prefix, std::streambuf& rest) : prefix_(std::move(prefix)), rest_(rest) {
      setg(prefix_.data(), prefix_.data(), prefix_.data() + prefix_.size());
    }

   protected:
    int_type underflow() override {
      if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
      const std::streamsize n = rest_.sgetn(chunk_, sizeof chunk_);
      if (n <= 0) return traits_type::eof();
      setg(chunk_, chunk_, chunk_ + n);
      return traits_type::to_int_type(*gptr());
    }

   private:
    std::string prefix_;
    std::streambuf& rest_;
    char chunk_[1 << 16];
  };
  std::unique_ptr<std::istream> owned_;
  Buffer buffer_;
};

}  // namespace

std::string SystemErrorText(int error) {
  switch (error) {
    case ENOENT: return "böyle bir dosya ya da klasör yok";
    case EACCES:
    case EPERM: return "erişim izni yok";
    case ENOSPC: return "diskte yer kalmadı";
    case EDQUOT: return "disk kotası doldu";
    case EROFS: return "dosya sistemi salt okunur";
    case EISDIR: return "bu bir klasör";
    case ENOTDIR: return "yolun bir parçası klasör değil";
    case ENAMETOOLONG: return "dosya adı çok uzun";
    case EIO: return "disk okunurken ya da yazılırken bir donanım hatası oldu";
    case EMFILE:
    case ENFILE: return "aynı anda açık dosya sayısı sınırda";
    case ENOMEM: return "bellek yetmedi";
    case ETXTBSY:
    case EBUSY: return "dosya başka bir program tarafından kullanılıyor";
    case ELOOP: return "yol, kendine dönen bağlantılar içeriyor";
    case EXDEV: return "dosya başka bir diske taşınamadı";
    default: return "sistem hatası " + std::to_string(error);
  }
}

namespace {

// Opens what `input` reads by its content. `path` names a file a workbook's reader can open
// again by itself; an empty one means a stream read once (a workbook is taken in whole).
// `name` says what is read in messages.
std::variant<OpenedList, std::string> OpenListAt(std::istream& input, std::unique_ptr<std::istream> owned,
                                                 const std::string& path, const std::string& name) {
  OpenedList opened;
  std::istream* in = &input;
  opened.stream = std::move(owned);
  // Enough of the file to tell its kind by content, whatever its name says: an .xls
  // may be a BIFF workbook, a web page's table, or a workbook of another kind.
  std::string head(4096, '\0');
  in->read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(in->gcount()));
  if (in->bad()) return name + " okunamıyor.";
  in->clear();

  // Formats read whole: a workbook from standard input is taken in first, within its limit.
  const auto allBytes = [&](std::size_t limit) -> std::optional<std::string> {
    std::string bytes(head);
    char chunk[1 << 16];
    while (in->read(chunk, sizeof chunk) || in->gcount() > 0) {
      bytes.append(chunk, static_cast<std::size_t>(in->gcount()));
      if (bytes.size() > limit) return std::nullopt;
    }
    if (in->bad()) return std::nullopt;
    return bytes;
  };
  const auto tooLarge = [&](std::size_t limit) {
    return name + " okunamadı ya da " + std::to_string(limit >> 20) + " MB sınırından büyük.";
  };

  // A workbook: its reader opens a file by its path, standard input whole.
  using Result = std::variant<OpenedList, std::string>;
  const auto workbook = [&]<typename Limits>(Limits limits, auto fromPath, auto fromBytes) -> Result {
    if (!path.empty()) {
      opened.stream.reset();
      opened.reader = fromPath(path, limits);
      return std::move(opened);
    }
    auto bytes = allBytes(limits.maxFileBytes);
    opened.stream.reset();
    if (!bytes) return tooLarge(limits.maxFileBytes);
    opened.reader = fromBytes(std::move(*bytes), limits);
    return std::move(opened);
  };
  // The heavy formats' functions, where the program keeps them (format_parts.h).
  const formats::FormatModule* part = nullptr;
  const auto reach = [&](FormatPart which) -> std::optional<std::string> {
    auto found = FormatsFor(which);
    if (auto* why = std::get_if<std::string>(&found)) return name + " okunamıyor: " + *why;
    part = std::get<const formats::FormatModule*>(found);
    return std::nullopt;
  };
  if (IsZip(head)) {
    if (auto why = reach(FormatPart::Zip)) return *why;
    if (part->isOdsPackage(head)) return workbook(formats::OdsLimits{}, part->openOds, part->openOdsBytes);
    return workbook(formats::XlsxLimits{}, part->openXlsx, part->openXlsxBytes);
  }
  if (IsOle2(head)) {
    if (auto why = reach(FormatPart::Xls)) return *why;
    return workbook(formats::XlsLimits{}, part->openXls, part->openXlsBytes);
  }
  if (MayBeMarkup(head)) {
    if (auto why = reach(FormatPart::Html)) return *why;
    if (part->looksLikeHtml(head)) {
      const formats::HtmlLimits limits;
      auto bytes = allBytes(limits.maxFileBytes);
      opened.stream.reset();
      if (!bytes) return tooLarge(limits.maxFileBytes);
      opened.reader = part->openHtml(std::move(*bytes), limits);
      return opened;
    }
  }
  if (const auto refusal = RefuseByContent(head)) return name + " " + *refusal;

  if (path.empty()) {
    opened.stream = std::make_unique<PrefixedInput>(std::move(head), *in, std::move(opened.stream));
  } else {
    in->seekg(0);
  }
  opened.reader = formats::OpenCsvReader(*opened.stream);
  return opened;
}

}  // namespace

std::variant<OpenedList, std::string> OpenList(const std::string& path) {
  if (path == "-") return OpenListFrom(std::cin, {}, "Standart girdi");
  std::error_code ec;
  if (fs::is_directory(path, ec)) return path + " bir klasör, liste dosyası değil.";
  auto file = std::make_unique<std::ifstream>(path, std::ios::binary);
  if (!*file) return path + " açılamıyor: " + SystemErrorText(errno) + ".";
  std::istream& in = *file;
  // A pipe or a device is read once, as it comes: a workbook's reader cannot open it again.
  struct stat status {};
  const bool regular = ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
  return OpenListAt(in, std::move(file), regular ? path : std::string(), path);
}

std::variant<OpenedList, std::string> OpenListFrom(std::istream& in, std::unique_ptr<std::istream> owned,
                                                   const std::string& name) {
  return OpenListAt(in, std::move(owned), {}, name);
}

std::variant<std::vector<enrolment::RuleSet>, std::string> LoadRuleFolder(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  }
  if (ec || files.empty()) {
    return "Kural dosyaları bulunamadı (" + folder.string() + "); program eksik kurulmuş.";
  }
  std::sort(files.begin(), files.end());
  std::vector<enrolment::RuleSet> sets;
  for (std::size_t i = 0; i < files.size(); ++i) {
    enrolment::RuleSetResult result = enrolment::LoadRuleSet(files[i].string());
    if (auto* error = std::get_if<enrolment::RuleSetError>(&result)) return error->message;
    auto& rules = std::get<enrolment::RuleSet>(result);
    // A rule set is chosen by its id: two files with one id would leave one unreachable.
    for (std::size_t j = 0; j < sets.size(); ++j) {
      if (sets[j].id == rules.id) {
        return "Kural dosyaları " + files[j].filename().string() + " ve " + files[i].filename().string() +
               " aynı kimliği (“" + rules.id + "”) taşıyor; birini kaldırın ya da kimliğini değiştirin.";
      }
    }
    sets.push_back(std::move(rules));
  }
  return sets;
}

fs::path InstalledRulesFolder() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return exe.parent_path().parent_path() / "share" / "yasliste" / "rules";
}

}  // namespace yas::classlist
