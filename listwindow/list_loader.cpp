// SPDX-License-Identifier: GPL-3.0-or-later
#include "listwindow/list_loader.h"

#include <QMetaObject>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>


namespace yas::listwindow {

namespace {

// A chunk goes to the window after this many records or this much time, whichever first:
// often enough for the progress to move, seldom enough for the window to keep up.
constexpr std::size_t kChunkRecords = 20'000;
constexpr auto kChunkTime = std::chrono::milliseconds(150);

}  // namespace

ListLoader::ListLoader(QObject* context, std::string path, ListOpener open, LoadEvents events)
    : state_(std::make_shared<State>()) {
  state_->events = std::move(events);
  QObject* target = context;
  thread_ = std::thread([state = state_, target, path = std::move(path), open = std::move(open)] {
    // Runs `deliver` on the context's thread unless the load was cancelled meanwhile.
    const auto post = [&](auto deliver) {
      // Under the lock the context cannot be destroyed: Cancel(), called before that,
      // waits for it.
      const std::lock_guard lock(state->posting);
      if (state->cancelled) return;
      QMetaObject::invokeMethod(
          target,
          [state, deliver = std::move(deliver)]() mutable {
            if (!state->cancelled) deliver(state->events);
          },
          Qt::QueuedConnection);
    };
    const auto fail = [&](QString message) {
      post([message = std::move(message)](LoadEvents& e) { e.failed(message); });
    };

    auto opened = open(path);
    if (auto* why = std::get_if<std::string>(&opened)) return fail(QString::fromStdString(*why));
    classlist::OpenedList& list = std::get<classlist::OpenedList>(opened);
    std::error_code sizeError;
    const auto fileSize = std::filesystem::file_size(path, sizeError);
    const auto percent = [&]() -> std::optional<int> {
      if (!list.stream || sizeError || fileSize == 0) return std::nullopt;
      const auto at = list.stream->tellg();
      if (at < 0) return std::nullopt;
      return static_cast<int>(std::min<std::uintmax_t>(100, static_cast<std::uintmax_t>(at) * 100 / fileSize));
    };

    std::vector<formats::Row> sample;
    formats::Row row;
    while (sample.size() < classlist::kSampleRows && !state->cancelled && list.reader->Next(row)) {
      sample.push_back(row);
    }
    if (state->cancelled) return;
    // The reader's and the layout's sentences do not name the file; OpenList's do.
    const auto failIn = [&](const std::string& why) { fail(QString::fromStdString(path + ": " + why)); };
    if (const auto& error = list.reader->error()) return failIn(error->message);
    auto found = classlist::FindLayout(sample, std::nullopt);
    if (auto* why = std::get_if<std::string>(&found)) {
      // The engine's sentence points at yasliste's --date-column, which the window has not.
      const bool empty = std::all_of(sample.begin(), sample.end(), classlist::IsBlank);
      return failIn(empty ? *why
                          : "Doğum tarihi sütunu bulunamadı: başlığı “Doğum Tarihi” olan ya da "
                            "hücreleri tarih olan bir sütun yok.");
    }
    const classlist::Layout layout = std::get<classlist::Layout>(found);
    // Title rows above the header are not children either.
    const std::size_t firstData = layout.hasHeader ? layout.headerRecord + 1 : 0;

    auto chunk = std::make_shared<RowChunk>();
    std::size_t records = 0;
    const auto add = [&](const formats::Row& record) {
      chunk->records.Append(record);
      chunk->births.push_back(records < firstData ? PackBirth({}, layout) : PackBirth(record, layout));
      ++records;
    };
    const auto send = [&] {
      post([chunk, records, progress = percent()](LoadEvents& e) {
        e.rows(*chunk);
        e.progress(progress, records);
      });
      chunk = std::make_shared<RowChunk>();
    };
    for (const formats::Row& record : sample) add(record);
    sample = {};
    post([layout, firstData](LoadEvents& e) { e.started(layout, firstData); });
    send();

    auto last = std::chrono::steady_clock::now();
    while (!state->cancelled && list.reader->Next(row)) {
      add(row);
      if (chunk->births.size() >= kChunkRecords ||
          (chunk->births.size() % 256 == 0 && std::chrono::steady_clock::now() - last >= kChunkTime)) {
        send();
        last = std::chrono::steady_clock::now();
      }
    }
    if (state->cancelled) return;
    if (const auto& error = list.reader->error()) return failIn(error->message);
    if (!chunk->births.empty()) send();
    post([](LoadEvents& e) { e.finished(); });
  });
}

ListLoader::~ListLoader() {
  Cancel();
  thread_.detach();
}

void ListLoader::Cancel() {
  const std::lock_guard lock(state_->posting);
  state_->cancelled = true;
}

}  // namespace yas::listwindow
