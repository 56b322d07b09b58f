// SPDX-License-Identifier: GPL-3.0-or-later
// Output files: written beside the destination, on the disk before they replace it.
#include "classlist/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ostream>
#include <random>

#include "classlist/format_parts.h"
#include "classlist/list_files.h"
#include "formats/csv.h"

namespace yas::classlist {

namespace fs = std::filesystem;

// A file descriptor as a stream that keeps the reason of the first failed write, which
// std::ofstream forgets. Once a write has failed the rest are dropped.
class FileOutput : public std::ostream {
 public:
  explicit FileOutput(int fd) : std::ostream(&buffer_), buffer_(fd) {}

  // Writes out what is buffered, then to the disk, and closes: the first error's errno,
  // or 0.
  int Close() { return buffer_.Close(); }
  // Why a write failed (errno), or 0.
  int error() const { return buffer_.error(); }

 private:
  class Buffer : public std::streambuf {
   public:
    explicit Buffer(int fd) : fd_(fd) { setp(data_, data_ + sizeof data_); }
    ~Buffer() override {
      if (fd_ >= 0) ::close(fd_);
    }

    int error() const { return error_; }
    int Close() {
      Drain();
      if (error_ == 0 && ::fsync(fd_) != 0) error_ = errno;
      if (::close(fd_) != 0 && error_ == 0) error_ = errno;
      fd_ = -1;
      return error_;
    }

   protected:
    int_type overflow(int_type c) override {
      if (!Drain()) return traits_type::eof();
      if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
      }
      return traits_type::not_eof(c);
    }
    int sync() override { return Drain() ? 0 : -1; }

   private:
    bool Drain() {
      for (const char* next = pbase(); error_ == 0 && next < pptr();) {
        const ssize_t written = ::write(fd_, next, static_cast<std::size_t>(pptr() - next));
        if (written >= 0) {
          next += written;
        } else if (errno != EINTR) {
          error_ = errno;
        }
      }
      setp(data_, data_ + sizeof data_);
      return error_ == 0;
    }

    int fd_;
    int error_ = 0;
    char data_[1 << 16];
  };
  Buffer buffer_;
};

namespace {

// A writer that, where its stream's write failed, says why as the system does rather than
// guess: a full disk, a quota, a failing disk.
class ReasonedWriter final : public formats::ListWriter {
 public:
  ReasonedWriter(std::unique_ptr<formats::ListWriter> writer, const FileOutput& stream)
      : writer_(std::move(writer)), stream_(stream) {}
  void Begin(const formats::ReportInfo& info) override { writer_->Begin(info); }
  void Add(const formats::Row& row, std::size_t statusIndex) override { writer_->Add(row, statusIndex); }
  void AddNote(const std::string& note) override { writer_->AddNote(note); }
  std::optional<formats::FormatError> Finish(const std::vector<std::size_t>& counts) override {
    std::optional<formats::FormatError> error = writer_->Finish(counts);
    if (error && stream_.error() != 0) {
      error->message = "Çıktı dosyası yazılamadı: " + SystemErrorText(stream_.error()) + ".";
    }
    return error;
  }

 private:
  std::unique_ptr<formats::ListWriter> writer_;
  const FileOutput& stream_;
};

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return s;
}

// Where a write to `path` lands: the file a chain of symbolic links leads to, else `path`
// itself; or errno. A link may lead to a file yet to be made.
std::variant<fs::path, int> LinkTarget(fs::path path) {
  constexpr int kMaxLinks = 40;  // as the kernel counts before ELOOP
  for (int links = 0;; ++links) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    if (links == kMaxLinks) return ELOOP;
    std::error_code ec;
    const fs::path next = fs::read_symlink(path, ec);
    if (ec) return ec.value();
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
}

// A new file beside `target`, hidden, named at random: open for writing, made by this
// call alone (O_EXCL), with 0666 less the umask as any new file gets; its path goes to
// `temporary`. Or -1 and errno.
int CreateTemporary(const fs::path& target, fs::path& temporary) {
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device random;
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  const std::string base = target.filename().string();
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Appended piece by piece: "." + name trips GCC 12's -Wrestrict at -O3.
    std::string name(1, '.');
    name += base;
    name += '.';
    for (int i = 0; i < 6; ++i) name += kLetters[pick(random)];
    const fs::path candidate = folder / name;
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) temporary = candidate;
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Writes a closed file's data to the disk: errno, or 0.
int SyncFile(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int error = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return error;
}

// The rename is only lasting once the folder is on the disk too. By then the file is in
// place, so a failure here is not reported: some file systems cannot sync a folder.
void SyncFolder(const fs::path& file) {
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::optional<OutputKind> OutputKindOf(const fs::path& path) {
  const std::string ext = Lower(path.extension().string());
  if (ext == ".csv") return OutputKind::Csv;
  if (ext == ".xlsx") return OutputKind::Xlsx;
  if (ext == ".pdf") return OutputKind::Pdf;
  return std::nullopt;
}

std::variant<std::unique_ptr<OutputFile>, std::string> OutputFile::Stage(
    const fs::path& destination, const std::string& input, int& fd) {
  std::error_code ec;
  if (input != "-" && fs::exists(destination, ec) && fs::equivalent(destination, input, ec)) {
    return "Çıktı, okunan listenin kendisi olamaz: " + destination.string() +
           ". Başka bir dosya adı verin.";
  }
  std::unique_ptr<OutputFile> file(new OutputFile);
  file->destination_ = destination;
  const auto target = LinkTarget(destination);
  if (const int* error = std::get_if<int>(&target)) return file->Failed(*error);
  file->target_ = std::get<fs::path>(target);
  if (fs::is_directory(file->target_, ec)) return destination.string() + " bir klasör.";
  struct stat old {};
  const bool replacing = ::stat(file->target_.c_str(), &old) == 0;
  if (replacing && !S_ISREG(old.st_mode)) {
    return destination.string() + " sıradan bir dosya değil; başka bir dosya adı verin.";
  }

  fd = CreateTemporary(file->target_, file->temporary_);
  if (fd < 0) return file->Failed(errno);
  if (replacing) {
    // As the file was: its owner where this user may give it (root may), and its
    // permission bits. The special bits mean nothing on a list and are not carried over.
    struct stat made {};
    if (::fstat(fd, &made) == 0 && (made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
        ::fchown(fd, old.st_uid, old.st_gid) != 0) {
      // Left to this user; the permissions below still hold.
    }
    if (::fchmod(fd, old.st_mode & 0777) != 0) {
      const int error = errno;
      ::close(fd);
      return file->Failed(error);
    }
  }
  return file;
}

std::variant<std::unique_ptr<OutputFile>, std::string> OutputFile::Create(
    const fs::path& destination, const std::string& input) {
  const std::optional<OutputKind> kind = OutputKindOf(destination);
  if (!kind) {
    return "Çıktı dosyasının uzantısı .csv, .xlsx ya da .pdf olmalı: " + destination.string();
  }
  // The writer's part first: a missing module is told before anything is made.
  const formats::FormatModule* formats = nullptr;
  if (*kind != OutputKind::Csv) {
    auto found = FormatsFor(*kind == OutputKind::Xlsx ? FormatPart::XlsxWriter : FormatPart::Pdf);
    if (auto* why = std::get_if<std::string>(&found)) return *why;
    formats = std::get<const formats::FormatModule*>(found);
  }
  int fd = -1;
  auto staged = Stage(destination, input, fd);
  if (std::holds_alternative<std::string>(staged)) return staged;
  OutputFile* file = std::get<std::unique_ptr<OutputFile>>(staged).get();
  switch (*kind) {
    case OutputKind::Csv:
      file->stream_ = std::make_unique<FileOutput>(fd);
      file->writer_ = std::make_unique<ReasonedWriter>(
          formats::MakeCsvWriter(*file->stream_, /*byteOrderMark=*/true), *file->stream_);
      break;
    case OutputKind::Xlsx:
      ::close(fd);
      file->writer_ = formats->makeXlsxWriter(file->temporary_.string());
      break;
    case OutputKind::Pdf:
      ::close(fd);
      file->writer_ = formats->makePdfWriter(file->temporary_.string());
      break;
  }
  return staged;
}

OutputFile::~OutputFile() {
  writer_.reset();
  stream_.reset();
  if (!committed_ && !temporary_.empty()) {
    std::error_code ec;
    fs::remove(temporary_, ec);
  }
}

std::string OutputFile::Failed(int error) const {
  return destination_.string() + " yazılamadı: " + SystemErrorText(error) + ".";
}

std::optional<std::string> WriteDocumentFile(const fs::path& destination,
                                             const formats::Document& doc,
                                             const std::string& input) {
  if (OutputKindOf(destination) != OutputKind::Pdf) {
    return "Belge yalnızca PDF olarak kaydedilir; dosya adı .pdf ile bitmeli: " +
           destination.string();
  }
  auto found = FormatsFor(FormatPart::Pdf);
  if (auto* why = std::get_if<std::string>(&found)) return *why;
  int fd = -1;
  auto staged = OutputFile::Stage(destination, input, fd);
  if (auto* why = std::get_if<std::string>(&staged)) return *why;
  OutputFile& file = *std::get<std::unique_ptr<OutputFile>>(staged);
  ::close(fd);
  const formats::FormatModule& module = *std::get<const formats::FormatModule*>(found);
  if (auto error = module.writeDocumentPdf(doc, file.temporary_.string())) {
    return destination.string() + ": " + error->message;
  }
  return file.Commit();
}

std::optional<std::string> WriteTextFile(const fs::path& destination, const std::string& text,
                                         const std::string& input) {
  int fd = -1;
  auto staged = OutputFile::Stage(destination, input, fd);
  if (auto* why = std::get_if<std::string>(&staged)) return *why;
  OutputFile& file = *std::get<std::unique_ptr<OutputFile>>(staged);
  file.stream_ = std::make_unique<FileOutput>(fd);
  file.stream_->write(text.data(), static_cast<std::streamsize>(text.size()));
  return file.Commit();
}

std::optional<std::string> OutputFile::Commit() {
  writer_.reset();
  int error = 0;
  if (stream_) {
    error = stream_->Close();
    stream_.reset();
  } else {
    error = SyncFile(temporary_);
  }
  if (error != 0) return Failed(error);
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) return Failed(errno);
  committed_ = true;
  SyncFolder(target_);
  return std::nullopt;
}

}  // namespace yas::classlist
