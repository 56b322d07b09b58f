// SPDX-License-Identifier: GPL-3.0-or-later
#include "listwindow/list_loader.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QMetaObject>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <exception>
#include <filesystem>
#include <istream>
#include <new>
#include <vector>

namespace yas::listwindow {

namespace {

// A chunk goes to the window after this many records or this much time, whichever first:
// often enough for the progress to move, and small enough for the window to take one in a
// few milliseconds, so that a key pressed meanwhile waits no longer than that.
constexpr std::size_t kChunkRecords = 4'096;
constexpr auto kChunkTime = std::chrono::milliseconds(100);
// How long the window goes on taking chunks in one turn of its event loop before it looks
// at the input again.
constexpr auto kTurn = std::chrono::milliseconds(25);

// Reads a descriptor opened without blocking, waiting for it in slices of a tenth of a
// second so that a cancelled load is noticed while a pipe gives nothing.
class WaitingBuffer final : public std::streambuf {
 public:
  WaitingBuffer(int fd, const std::atomic<bool>& cancelled) : fd_(fd), cancelled_(cancelled) {}
  ~WaitingBuffer() override { ::close(fd_); }
  WaitingBuffer(const WaitingBuffer&) = delete;
  WaitingBuffer& operator=(const WaitingBuffer&) = delete;

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    // A FIFO no writer has opened yet reads as empty but does not poll as hung up: the
    // wait comes first.
    while (!cancelled_) {
      pollfd wanted{fd_, POLLIN, 0};
      const int ready = ::poll(&wanted, 1, 100);
      if (ready == 0 || (ready < 0 && errno == EINTR)) continue;
      const ssize_t n = ::read(fd_, chunk_, sizeof chunk_);
      if (n > 0) {
        setg(chunk_, chunk_, chunk_ + n);
        return traits_type::to_int_type(*gptr());
      }
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
      break;  // the end, or an error the stream reports as its end
    }
    return traits_type::eof();
  }

 private:
  int fd_;
  const std::atomic<bool>& cancelled_;
  char chunk_[1 << 16];
};

class WaitingInput final : public std::istream {
 public:
  WaitingInput(int fd, const std::atomic<bool>& cancelled) : std::istream(&buffer_), buffer_(fd, cancelled) {}

 private:
  WaitingBuffer buffer_;
};

// Takes the next waiting event, if any; whether more wait. On the window's thread.
bool TakeOne(ListLoader::State& state) {
  std::function<void(LoadEvents&)> next;
  bool more = false;
  {
    const std::lock_guard lock(state.mutex);
    if (state.cancelled || state.waiting.empty()) {
      state.wakePosted = false;
      return false;
    }
    next = std::move(state.waiting.front());
    state.waiting.pop_front();
    more = !state.waiting.empty();
    state.wakePosted = more;
  }
  state.taken.notify_one();
  next(state.events);
  // The event may have ended the load (Cancel, or the loader destroyed): then nothing
  // more is taken.
  return more && !state.cancelled;
}

// Asks the window's thread to take the waiting events, for up to kTurn at a time. A call
// posted while the window runs them comes in a later turn of its event loop, after the
// input that came meanwhile.
void WakeWindow(QObject* target, std::shared_ptr<ListLoader::State> state) {
  QMetaObject::invokeMethod(
      target,
      [target, state = std::move(state)] {
        const auto start = std::chrono::steady_clock::now();
        bool more = TakeOne(*state);
        while (more && std::chrono::steady_clock::now() - start < kTurn) more = TakeOne(*state);
        if (more) WakeWindow(target, state);
      },
      Qt::QueuedConnection);
}

QStringList ToQt(const std::vector<std::string>& texts) {
  QStringList list;
  for (const std::string& text : texts) list.push_back(QString::fromStdString(text));
  return list;
}

// One load, on the worker thread: opens the list, finds where it is as yasliste does, and
// hands the records over in chunks, each with what the engine's walk made of it.
class LoadRun {
 public:
  LoadRun(std::shared_ptr<ListLoader::State> state, QObject* target, std::string path, ListOpener open,
          classlist::ListOptions where, std::size_t maxRecords)
      : state_(std::move(state)), target_(target), path_(std::move(path)), open_(std::move(open)),
        where_(std::move(where)), maxRecords_(maxRecords) {}

  // Whatever goes wrong on the way is a failed load: the window keeps the list it shows.
  void operator()() {
    try {
      Run();
    } catch (const std::bad_alloc&) {
      Fail(QString::fromStdString(path_ + ": liste okunurken bellek yetmedi; liste bu bilgisayar için çok büyük."));
    } catch (const std::exception& e) {
      Fail(QString::fromStdString(path_ + ": liste okunurken beklenmeyen bir hata oluştu (" + e.what() + ")."));
    } catch (...) {
      Fail(QString::fromStdString(path_ + ": liste okunurken beklenmeyen bir hata oluştu."));
    }
    list_ = {};
    state_->ended = true;
  }

 private:
  // Queues `deliver` for the context's thread, waiting while the window has enough to
  // take; dropped once the load is cancelled.
  template <typename Deliver>
  void Post(Deliver deliver) {
    // Under the lock the context cannot be destroyed: Cancel(), called before that, waits for it.
    std::unique_lock lock(state_->mutex);
    while (!state_->cancelled && state_->waiting.size() >= ListLoader::State::kMaxWaiting) {
      state_->taken.wait_for(lock, std::chrono::milliseconds(100));
    }
    if (state_->cancelled) return;
    state_->waiting.emplace_back(std::move(deliver));
    if (!state_->wakePosted) {
      state_->wakePosted = true;
      WakeWindow(target_, state_);
    }
  }

  void Fail(QString message, bool askWhere = false, QStringList sheets = {}) {
    Post([message = std::move(message), askWhere, sheets = std::move(sheets)](LoadEvents& e) {
      e.failed(message, askWhere, sheets);
    });
  }

  void Run();
  void Add(const formats::Row& record);
  void Send();
  std::optional<int> Percent() const;

  std::shared_ptr<ListLoader::State> state_;
  QObject* target_;
  std::string path_;
  ListOpener open_;
  classlist::ListOptions where_;
  std::size_t maxRecords_;

  classlist::OpenedList list_;
  std::uintmax_t fileSize_ = 0;  // where it is known: the progress is the share read
  std::optional<classlist::Layout> layout_;
  std::optional<classlist::ListWalker> walker_;
  std::size_t dateColumn_ = 0;
  std::vector<std::string> sectionNames_;
  std::shared_ptr<RowChunk> chunk_ = std::make_shared<RowChunk>();
  std::size_t records_ = 0;
};

void LoadRun::Run() {
  std::variant<classlist::OpenedList, std::string> opened;
  if (auto waiting = OpenWaitingInput(path_, state_->cancelled)) {
    opened = std::move(*waiting);
  } else {
    opened = open_(path_);
  }
  if (auto* why = std::get_if<std::string>(&opened)) return Fail(QString::fromStdString(*why));
  list_ = std::move(std::get<classlist::OpenedList>(opened));
  std::error_code sizeError;
  fileSize_ = std::filesystem::file_size(path_, sizeError);
  if (sizeError) fileSize_ = 0;
  if (state_->cancelled) return;

  auto chosen = classlist::ChooseSheet(*list_.reader, where_);
  if (state_->cancelled) return;
  if (auto* why = std::get_if<classlist::ListFailure>(&chosen)) {
    return Fail(QString::fromStdString(path_ + ": " + why->message), why->askWhere, ToQt(why->sheets));
  }
  classlist::SheetLayout& sheet = std::get<classlist::SheetLayout>(chosen);
  layout_ = sheet.layout;
  walker_.emplace(*layout_);
  dateColumn_ = layout_->dateColumn;
  for (const formats::Row& record : sheet.sample) Add(record);
  sheet.sample = {};
  Post([layout = *layout_](LoadEvents& e) { e.started(layout); });
  Send();

  formats::Row row;
  auto last = std::chrono::steady_clock::now();
  while (!state_->cancelled && records_ <= maxRecords_ && list_.reader->Next(row)) {
    Add(row);
    if (chunk_->roles.size() >= kChunkRecords ||
        (chunk_->roles.size() % 256 == 0 && std::chrono::steady_clock::now() - last >= kChunkTime)) {
      Send();
      last = std::chrono::steady_clock::now();
    }
  }
  if (state_->cancelled) return;
  if (records_ > maxRecords_) {
    return Fail(QStringLiteral("%1: liste bu pencerenin gösterebileceği %2 satırdan uzun; yasliste ile bir "
                               "dosyaya yazdırılabilir.")
                    .arg(QString::fromStdString(path_))
                    .arg(maxRecords_));
  }
  // The reader's sentences do not name the file; OpenList's do.
  if (const auto& error = list_.reader->error()) return Fail(QString::fromStdString(path_ + ": " + error->message));
  if (!chunk_->roles.empty()) Send();
  Post([sheetName = QString::fromStdString(sheet.sheet), notes = ToQt(walker_->TakeNotes())](LoadEvents& e) {
    e.finished(sheetName, notes);
  });
}

void LoadRun::Add(const formats::Row& record) {
  RowChunk& chunk = *chunk_;
  chunk.records.Append(record);
  const classlist::RowRole role = walker_->Next(record);
  chunk.roles.push_back(role);
  if (walker_->dateColumn() != dateColumn_) {
    dateColumn_ = walker_->dateColumn();
    chunk.dateColumns.emplace_back(records_, dateColumn_);
  }
  chunk.births.push_back(role == classlist::RowRole::Child ? PackBirth(record, *layout_, dateColumn_) : PackedBirth{});
  if (layout_->sections) {
    if (walker_->sections().size() > sectionNames_.size()) {
      sectionNames_ = walker_->sections();
      chunk.sectionNames = sectionNames_;
    }
    const auto at = std::find(sectionNames_.begin(), sectionNames_.end(), walker_->section());
    chunk.sections.push_back(at == sectionNames_.end() || walker_->section().empty()
                                 ? kNoSection
                                 : static_cast<std::uint32_t>(at - sectionNames_.begin()));
  }
  ++records_;
}

void LoadRun::Send() {
  Post([chunk = chunk_, records = records_, progress = Percent()](LoadEvents& e) {
    e.rows(*chunk);
    e.progress(progress, records);
  });
  chunk_ = std::make_shared<RowChunk>();
}

std::optional<int> LoadRun::Percent() const {
  if (!list_.stream || fileSize_ == 0) return std::nullopt;
  const auto at = list_.stream->tellg();
  if (at < 0) return std::nullopt;
  return static_cast<int>(std::min<std::uintmax_t>(100, static_cast<std::uintmax_t>(at) * 100 / fileSize_));
}

// The threads of cancelled loads that had not ended yet: each is joined once it has, and
// all of them before the program ends.
class EndingThreads {
 public:
  static EndingThreads& Instance() {
    static EndingThreads threads;
    return threads;
  }
  ~EndingThreads() {
    for (auto& [thread, state] : threads_) thread.join();
  }
  void Add(std::thread thread, std::shared_ptr<ListLoader::State> state) {
    const std::lock_guard lock(mutex_);
    std::erase_if(threads_, [](auto& entry) {
      if (!entry.second->ended) return false;
      entry.first.join();
      return true;
    });
    threads_.emplace_back(std::move(thread), std::move(state));
  }

 private:
  std::mutex mutex_;
  std::vector<std::pair<std::thread, std::shared_ptr<ListLoader::State>>> threads_;
};

}  // namespace

std::optional<std::variant<classlist::OpenedList, std::string>> OpenWaitingInput(
    const std::string& path, const std::atomic<bool>& cancelled) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode) || S_ISDIR(status.st_mode)) {
    return std::nullopt;
  }
  // Opening a FIFO for reading would wait for a writer; without blocking it does not.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return path + " açılamıyor: " + classlist::SystemErrorText(errno) + ".";
  auto input = std::make_unique<WaitingInput>(fd, cancelled);
  std::istream& in = *input;
  return classlist::OpenListFrom(in, std::move(input), path);
}

ListLoader::ListLoader(QObject* context, std::string path, ListOpener open, classlist::ListOptions where,
                       LoadEvents events, std::size_t maxRecords)
    : state_(std::make_shared<State>()) {
  state_->events = std::move(events);
  thread_ = std::thread(LoadRun(state_, context, std::move(path), std::move(open), std::move(where), maxRecords));
}

ListLoader::~ListLoader() {
  Cancel();
  if (state_->ended) {
    thread_.join();
  } else {
    EndingThreads::Instance().Add(std::move(thread_), state_);
  }
}

void ListLoader::Cancel() {
  {
    const std::lock_guard lock(state_->mutex);
    state_->cancelled = true;
    state_->waiting.clear();
  }
  state_->taken.notify_all();
}

}  // namespace yas::listwindow
