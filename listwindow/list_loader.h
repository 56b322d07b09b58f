// SPDX-License-Identifier: GPL-3.0-or-later
// Reads a class list on a worker thread and hands it to the window in chunks, the first
// as soon as the header and the birth-date column are found, so that a long list shows
// its first rows at once and can be cancelled while the rest arrives.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>

#include "classlist/class_list.h"
#include "classlist/list_files.h"
#include "listwindow/list_model.h"

namespace yas::listwindow {

// Called on the thread of the context object given to the loader, never after Cancel().
struct LoadEvents {
  // The layout, as the engine found it.
  std::function<void(const classlist::Layout&)> started;
  std::function<void(const RowChunk&)> rows;
  // Percent of the file read when that is known (text files), and records so far.
  std::function<void(std::optional<int> percent, std::size_t records)> progress;
  // The sheet read (empty for a file of one), and the footers whose count of pupils
  // differs from the children read.
  std::function<void(const QString& sheet, const QStringList& notes)> finished;
  // Why the list cannot be used (after `started`, the rows given so far are to be
  // dropped): a Turkish sentence; where the file was read but the list's place is
  // unclear, the workbook's sheets, so that the user can say where it is.
  std::function<void(const QString& message, bool askWhere, const QStringList& sheets)> failed;
};

// Where lists come from: classlist::OpenList, or what a test puts in its place.
using ListOpener = std::function<std::variant<classlist::OpenedList, std::string>(const std::string& path)>;

class ListLoader {
 public:
  // `where` says where the list is, as far as the user has said: the sheet, the header
  // row, the birth-date column; the rest is found as yasliste finds it. A list longer
  // than `maxRecords` is refused (a table indexes its rows with an int).
  ListLoader(QObject* context, std::string path, ListOpener open, classlist::ListOptions where,
             LoadEvents events, std::size_t maxRecords = ListModel::kMaxRecords);
  // Cancels without waiting: the window must not freeze for a slow disk. The thread
  // stops at its next record, or within a tenth of a second where it waits for a pipe or
  // a device; it is joined as soon as it has ended, at the latest when the program ends.
  ~ListLoader();
  ListLoader(const ListLoader&) = delete;
  ListLoader& operator=(const ListLoader&) = delete;

  // No event is delivered after this returns; the thread stops soon after.
  void Cancel();
  // Whether the thread has done all it will do.
  bool ended() const { return state_->ended; }

  // What the worker has for the window. The window takes one event at a time, each in a
  // turn of its event loop of its own, so keys, clicks and screen readers are answered
  // between chunks; the worker waits while kMaxWaiting events wait, so a fast reader
  // cannot flood the window.
  struct State {
    static constexpr std::size_t kMaxWaiting = 2;
    std::mutex mutex;  // held while an event is queued, so that Cancel waits for it
    std::condition_variable taken;
    std::deque<std::function<void(LoadEvents&)>> waiting;
    bool wakePosted = false;  // a call to take the next event is on its way to the window
    std::atomic<bool> cancelled{false};
    std::atomic<bool> ended{false};
    LoadEvents events;
  };

 private:
  std::shared_ptr<State> state_;
  std::thread thread_;
};

// A pipe, a FIFO or a device opened without blocking and read through poll(), so that a
// cancelled load stops waiting for it; `cancelled` is looked at every tenth of a second.
// Regular files and folders give none: OpenList reads those.
std::optional<std::variant<classlist::OpenedList, std::string>> OpenWaitingInput(
    const std::string& path, const std::atomic<bool>& cancelled);

}  // namespace yas::listwindow
