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

#include "formats/csv.h"
#include "formats/html_table.h"
#include "formats/ods.h"
#include "formats/pdf.h"
#include "formats/xls.h"
#include "formats/xlsx.h"

namespace yas::classlist {

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return s;
}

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

// Standard input cannot be rewound: this gives the bytes already looked at first, then
// the rest as it comes.
class PrefixedInput : public std::istream {
 public:
  PrefixedInput(std::string prefix, std::istream& rest)
      : std::istream(&buffer_), buffer_(std::move(prefix), *rest.rdbuf()) {}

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
  Buffer buffer_;
};

std::string Named(const std::string& path) { return path == "-" ? "Standart girdi" : path; }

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

std::variant<OpenedList, std::string> OpenList(const std::string& path) {
  OpenedList opened;
  std::istream* in = &std::cin;
  if (path != "-") {
    std::error_code ec;
    if (fs::is_directory(path, ec)) return path + " bir klasör, liste dosyası değil.";
    auto file = std::make_unique<std::ifstream>(path, std::ios::binary);
    if (!*file) return path + " açılamıyor: " + SystemErrorText(errno) + ".";
    in = file.get();
    opened.stream = std::move(file);
  }
  // Enough of the file to tell its kind by content, whatever its name says: an .xls
  // may be a BIFF workbook, a web page's table, or a workbook of another kind.
  std::string head(4096, '\0');
  in->read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(in->gcount()));
  if (in->bad()) return Named(path) + " okunamıyor.";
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
    return Named(path) + " okunamadı ya da " + std::to_string(limit >> 20) + " MB sınırından büyük.";
  };

  // A workbook: its reader opens a file by its path, standard input whole.
  using Result = std::variant<OpenedList, std::string>;
  const auto workbook = [&]<typename Limits>(Limits limits, auto fromPath, auto fromBytes) -> Result {
    opened.stream.reset();
    if (path != "-") {
      opened.reader = fromPath(path, limits);
      return std::move(opened);
    }
    auto bytes = allBytes(limits.maxFileBytes);
    if (!bytes) return tooLarge(limits.maxFileBytes);
    opened.reader = fromBytes(std::move(*bytes), limits);
    return std::move(opened);
  };
  if (IsZip(head) && formats::IsOdsPackage(head)) {
    return workbook(formats::OdsLimits{}, formats::OpenOdsReader, formats::OpenOdsReaderFromBytes);
  }
  if (IsZip(head)) {
    return workbook(formats::XlsxLimits{}, formats::OpenXlsxReader, formats::OpenXlsxReaderFromBytes);
  }
  if (IsOle2(head)) {
    return workbook(formats::XlsLimits{}, formats::OpenXlsReader, formats::OpenXlsReaderFromBytes);
  }
  if (formats::LooksLikeHtml(head)) {
    const formats::HtmlLimits limits;
    auto bytes = allBytes(limits.maxFileBytes);
    if (!bytes) return tooLarge(limits.maxFileBytes);
    opened.stream.reset();
    opened.reader = formats::OpenHtmlTableReader(std::move(*bytes), limits);
    return opened;
  }
  if (const auto refusal = RefuseByContent(head)) return Named(path) + " " + *refusal;

  if (path == "-") {
    opened.stream = std::make_unique<PrefixedInput>(std::move(head), *in);
  } else {
    in->seekg(0);
  }
  opened.reader = formats::OpenCsvReader(*opened.stream);
  return opened;
}

std::optional<OutputKind> OutputKindOf(const fs::path& path) {
  const std::string ext = Lower(path.extension().string());
  if (ext == ".csv") return OutputKind::Csv;
  if (ext == ".xlsx") return OutputKind::Xlsx;
  if (ext == ".pdf") return OutputKind::Pdf;
  return std::nullopt;
}

std::variant<std::unique_ptr<OutputFile>, std::string> OutputFile::Create(
    const fs::path& destination, const std::string& input) {
  const std::optional<OutputKind> kind = OutputKindOf(destination);
  if (!kind) {
    return "Çıktı dosyasının uzantısı .csv, .xlsx ya da .pdf olmalı: " + destination.string();
  }
  std::error_code ec;
  if (input != "-" && fs::exists(destination, ec) && fs::equivalent(destination, input, ec)) {
    return "Çıktı, okunan listenin kendisi olamaz: " + destination.string() +
           ". Başka bir dosya adı verin.";
  }
  if (fs::is_directory(destination, ec)) return destination.string() + " bir klasör.";

  std::unique_ptr<OutputFile> file(new OutputFile);
  file->destination_ = destination;
  const fs::path folder = destination.has_parent_path() ? destination.parent_path() : fs::path(".");
  std::string name = ".";
  name += destination.filename().string();
  name += ".XXXXXX";
  std::string pattern = (folder / name).string();
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) {
    return destination.string() + " yazılamıyor: " + SystemErrorText(errno) + ".";
  }
  ::close(fd);
  file->temporary_ = pattern;

  switch (*kind) {
    case OutputKind::Csv: {
      auto stream = std::make_unique<std::ofstream>(file->temporary_, std::ios::binary | std::ios::trunc);
      file->writer_ = formats::MakeCsvWriter(*stream, /*byteOrderMark=*/true);
      file->stream_ = std::move(stream);
      break;
    }
    case OutputKind::Xlsx:
      file->writer_ = formats::MakeXlsxWriter(file->temporary_.string());
      break;
    case OutputKind::Pdf:
      file->writer_ = formats::MakePdfWriter(file->temporary_.string());
      break;
  }
  return file;
}

OutputFile::~OutputFile() {
  writer_.reset();
  stream_.reset();
  if (!committed_ && !temporary_.empty()) {
    std::error_code ec;
    fs::remove(temporary_, ec);
  }
}

std::optional<std::string> OutputFile::Commit() {
  writer_.reset();
  if (stream_) {
    stream_->flush();
    const bool ok = stream_->good();
    stream_.reset();
    if (!ok) return destination_.string() + " yazılamadı.";
  }
  // mkstemp makes the file private; a list the user writes gets their usual permissions.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::chmod(temporary_.c_str(), 0666 & ~mask);
  std::error_code ec;
  fs::rename(temporary_, destination_, ec);
  if (ec) return destination_.string() + " yazılamadı: " + SystemErrorText(ec.value()) + ".";
  committed_ = true;
  return std::nullopt;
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
  for (const fs::path& file : files) {
    enrolment::RuleSetResult result = enrolment::LoadRuleSet(file.string());
    if (auto* error = std::get_if<enrolment::RuleSetError>(&result)) return error->message;
    sets.push_back(std::move(std::get<enrolment::RuleSet>(result)));
  }
  return sets;
}

fs::path InstalledRulesFolder() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return exe.parent_path().parent_path() / "share" / "yasliste" / "rules";
}

}  // namespace yas::classlist
