// SPDX-License-Identifier: GPL-3.0-or-later
// Output files written safely: a replaced file keeps its permissions, a new one gets what
// the umask leaves without the program touching the umask, a symbolic link stays one,
// and a write or a sync that fails (a full disk, a quota, a failing disk) or a folder the
// user may not write leaves the earlier file as it was. This program replaces the C
// library's write, fsync and umask with its own, which fail on demand for the files of
// one folder and count the calls: the code under test, linked in, calls these.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "classlist/list_files.h"
#include "tests/list_fixtures.h"

namespace {

namespace fs = std::filesystem;
using yas::classlist::OutputFile;

// The faults to give: the errno that writes and syncs of files under `folder` fail with
// (0: none).
struct Faults {
  std::string folder;
  std::atomic<int> write{0};
  std::atomic<int> sync{0};
  std::atomic<int> umaskCalls{0};
};
Faults faults;

bool Faulty(int fd) {
  if (faults.folder.empty()) return false;
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[PATH_MAX];
  const ssize_t n = ::readlink(link, target, sizeof target - 1);
  if (n <= 0) return false;
  return std::string(target, static_cast<std::size_t>(n)).starts_with(faults.folder + "/");
}

}  // namespace

extern "C" ssize_t write(int fd, const void* data, size_t size) {
  if (const int error = faults.write.load(); error != 0 && Faulty(fd)) {
    errno = error;
    return -1;
  }
  return ::syscall(SYS_write, fd, data, size);
}

extern "C" int fsync(int fd) {
  if (const int error = faults.sync.load(); error != 0 && Faulty(fd)) {
    errno = error;
    return -1;
  }
  return static_cast<int>(::syscall(SYS_fsync, fd));
}

extern "C" mode_t umask(mode_t mask) noexcept {
  ++faults.umaskCalls;
  return static_cast<mode_t>(::syscall(SYS_umask, mask));
}

namespace {

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void Put(const fs::path& file, const std::string& bytes, mode_t mode) {
  std::ofstream(file, std::ios::binary) << bytes;
  ASSERT_EQ(::chmod(file.c_str(), mode), 0);
}

mode_t Mode(const fs::path& file) {
  struct stat status {};
  if (::stat(file.c_str(), &status) != 0) return 0;
  return status.st_mode & 07777;
}

// The hidden files of a folder: a temporary left behind.
std::vector<std::string> Hidden(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".")) names.push_back(name);
  }
  return names;
}

// A child's row through OutputFile to `destination`: the refusal of Create, of the
// writer or of Commit, or none.
std::optional<std::string> WriteList(const fs::path& destination) {
  auto created = OutputFile::Create(destination, "-");
  if (auto* why = std::get_if<std::string>(&created)) return *why;
  OutputFile& file = *std::get<std::unique_ptr<OutputFile>>(created);
  yas::formats::ListWriter& writer = file.writer();
  writer.Begin(yas::testing_lists::ClassListReport());
  writer.Add({yas::testing_lists::Text("1"), yas::testing_lists::Text("Çağrı Güneş"),
              yas::testing_lists::Date(2019, 3, 15), yas::testing_lists::Text("78"),
              yas::testing_lists::Text("ILKOKUL_ZORUNLU"), yas::testing_lists::Text("zorunlu")},
             0);
  if (auto error = writer.Finish({1, 0, 0, 0})) return error->message;
  return file.Commit();
}

// What a written file starts with: CSV's byte-order mark, a workbook's zip.
bool Written(const fs::path& file) {
  const std::string bytes = Read(file);
  return bytes.starts_with(file.extension() == ".csv" ? "\xEF\xBB\xBF" : "PK\x03\x04");
}

class OutputFileTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::path(testing::TempDir()) / "cikti-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    umask_ = static_cast<mode_t>(::syscall(SYS_umask, 022));
  }
  void TearDown() override {
    ::syscall(SYS_umask, umask_);
    faults.folder.clear();
    faults.write = 0;
    faults.sync = 0;
    std::error_code ec;
    fs::permissions(folder_, fs::perms::owner_all, ec);
    fs::remove_all(folder_, ec);
  }
  fs::path folder_;
  mode_t umask_ = 0;
};

// A file written over keeps its permission bits, whatever the umask: a class list kept
// private (0640), one made read-only, one readable by others alone.
TEST_F(OutputFileTest, ReplacedFileKeepsItsPermissions) {
  struct Case {
    const char* name;
    mode_t mode;
  };
  for (const char* extension : {".csv", ".xlsx"}) {
    for (const Case& c : {Case{"private", 0640}, Case{"read-only", 0444}, Case{"odd", 0604}}) {
      SCOPED_TRACE(std::string(extension) + " " + c.name);
      const fs::path file = folder_ / (std::string("liste") + extension);
      Put(file, "eski", c.mode);
      ASSERT_EQ(WriteList(file), std::nullopt);
      EXPECT_TRUE(Written(file));
      EXPECT_EQ(Mode(file), c.mode);
      EXPECT_EQ(Hidden(folder_), std::vector<std::string>{});
      fs::remove(file);
    }
  }
}

// A new file gets 0666 less the umask, and the umask is never changed on the way: it is
// the whole process's, and the window's loader thread makes files at the same time.
TEST_F(OutputFileTest, NewFileFollowsTheUmask) {
  struct Case {
    mode_t mask;
    mode_t mode;
  };
  for (const char* extension : {".csv", ".xlsx"}) {
    for (const Case& c : {Case{022, 0644}, Case{077, 0600}, Case{002, 0664}}) {
      SCOPED_TRACE(std::string(extension) + " umask " + std::to_string(c.mask));
      ::syscall(SYS_umask, c.mask);
      faults.umaskCalls = 0;
      const fs::path file = folder_ / (std::string("yeni") + extension);
      ASSERT_EQ(WriteList(file), std::nullopt);
      EXPECT_EQ(faults.umaskCalls.load(), 0);
      EXPECT_EQ(static_cast<mode_t>(::syscall(SYS_umask, c.mask)), c.mask);
      EXPECT_TRUE(Written(file));
      EXPECT_EQ(Mode(file), c.mode);
      fs::remove(file);
    }
  }
}

// A destination that is a symbolic link stays a link: the file it leads to is replaced,
// its permissions kept, with the temporary beside it rather than beside the link. A link
// to nothing yet makes the file it names; links that lead round in a circle are refused.
TEST_F(OutputFileTest, LinkStaysALink) {
  const fs::path lists = folder_ / "listeler";
  const fs::path other = folder_ / "arsiv";
  fs::create_directories(lists);
  fs::create_directories(other);
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // link, where it points
    std::string file;                                        // where the bytes must land
  };
  const std::vector<Case> cases = {
      {"beside it", {{"listeler/son.csv", "gercek.csv"}}, "listeler/gercek.csv"},
      {"chain into another folder",
       {{"listeler/son.csv", "ara.csv"}, {"listeler/ara.csv", "../arsiv/gercek.csv"}},
       "arsiv/gercek.csv"},
      {"absolute", {{"listeler/son.csv", (other / "mutlak.csv").string()}}, "arsiv/mutlak.csv"},
      {"to a file yet to be made", {{"listeler/son.csv", "../arsiv/yok.csv"}}, "arsiv/yok.csv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = folder_ / c.file;
    const bool existed = c.name != std::string("to a file yet to be made");
    if (existed) Put(file, "eski", 0640);
    for (const auto& [link, to] : c.links) fs::create_symlink(to, folder_ / link);
    ASSERT_EQ(WriteList(lists / "son.csv"), std::nullopt);
    for (const auto& [link, to] : c.links) {
      EXPECT_TRUE(fs::is_symlink(folder_ / link)) << link;
      EXPECT_EQ(fs::read_symlink(folder_ / link), fs::path(to)) << link;
    }
    EXPECT_TRUE(Written(file));
    EXPECT_EQ(Mode(file), existed ? 0640 : 0644);
    EXPECT_EQ(Hidden(lists), std::vector<std::string>{});
    EXPECT_EQ(Hidden(other), std::vector<std::string>{});
    for (const auto& entry : c.links) fs::remove(folder_ / entry.first);
    fs::remove(file);
  }

  fs::create_symlink("b.csv", lists / "a.csv");
  fs::create_symlink("a.csv", lists / "b.csv");
  const std::optional<std::string> refused = WriteList(lists / "a.csv");
  ASSERT_TRUE(refused.has_value());
  EXPECT_NE(refused->find("kendine dönen"), std::string::npos) << *refused;
  EXPECT_TRUE(fs::is_symlink(lists / "a.csv"));
  EXPECT_EQ(Hidden(lists), std::vector<std::string>{});
}

// A write or a sync that fails leaves the earlier file as it was, bytes and permissions,
// with no temporary behind, and says why in Turkish: from the writer where a write
// failed, from Commit, naming the destination, where the sync did. The workbook's writer
// writes through the C library's buffered files, which this program cannot make fail;
// its sync can.
TEST_F(OutputFileTest, FailedWriteLeavesTheOldFile) {
  struct Case {
    const char* name;
    const char* extension;
    int writeError;
    int syncError;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"full disk", ".csv", ENOSPC, 0, "diskte yer kalmadı"},
      {"full disk found on sync", ".csv", 0, ENOSPC, "diskte yer kalmadı"},
      {"quota", ".csv", EDQUOT, 0, "disk kotası doldu"},
      {"failing disk found on sync", ".csv", 0, EIO, "donanım hatası"},
      {"workbook, full disk found on sync", ".xlsx", 0, ENOSPC, "diskte yer kalmadı"},
  };
  faults.folder = folder_.string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = folder_ / (std::string("liste") + c.extension);
    Put(file, "eski", 0640);
    faults.write = c.writeError;
    faults.sync = c.syncError;
    const std::optional<std::string> refused = WriteList(file);
    faults.write = 0;
    faults.sync = 0;
    ASSERT_TRUE(refused.has_value());
    EXPECT_NE(refused->find(c.reason), std::string::npos) << *refused;
    if (c.syncError != 0) {
      EXPECT_NE(refused->find(file.string()), std::string::npos) << *refused;
    }
    EXPECT_EQ(Read(file), "eski");
    EXPECT_EQ(Mode(file), 0640);
    EXPECT_EQ(Hidden(folder_), std::vector<std::string>{});
  }
}

// Runs `write` as an unprivileged user where this program is root, for whom a folder's
// missing write permission means nothing: in a child process that gives up root first.
// What `write` returns, or why the child could not run it.
std::optional<std::string> AsUser(const std::function<std::optional<std::string>()>& write) {
  if (::geteuid() != 0) return write();
  int pipe[2];
  if (::pipe(pipe) != 0) return "pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe[0]);
    constexpr uid_t kNobody = 65534;
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(3);
    const std::string result = write().value_or("");
    (void)!::write(pipe[1], result.data(), result.size());
    ::_exit(0);
  }
  ::close(pipe[1]);
  std::string result;
  char chunk[4096];
  for (ssize_t n; (n = ::read(pipe[0], chunk, sizeof chunk)) > 0;) result.append(chunk, std::size_t(n));
  ::close(pipe[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child could not drop root";
  if (result.empty()) return std::nullopt;
  return result;
}

// A folder the user may not write in: refused before anything is written, the earlier
// file as it was.
TEST_F(OutputFileTest, ReadOnlyFolderLeavesTheOldFile) {
  const fs::path file = folder_ / "liste.csv";
  Put(file, "eski", 0644);
  ASSERT_EQ(::chmod(folder_.c_str(), 0555), 0);
  const std::optional<std::string> refused = AsUser([&] { return WriteList(file); });
  ::chmod(folder_.c_str(), 0755);
  ASSERT_TRUE(refused.has_value());
  EXPECT_NE(refused->find("erişim izni yok"), std::string::npos) << *refused;
  EXPECT_EQ(Read(file), "eski");
  EXPECT_EQ(Mode(file), 0644);
  EXPECT_EQ(Hidden(folder_), std::vector<std::string>{});
}

}  // namespace
