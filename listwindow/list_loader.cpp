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

ListLoader::ListLoader(QObject* context, std::string path, ListOpener open, classlist::ListOptions where,
                       LoadEvents events)
    : state_(std::make_shared<State>()) {
  state_->events = std::move(events);
  QObject* target = context;
  thread_ = std::thread([state = state_, target, path = std::move(path), open = std::move(open),
                         where = std::move(where)] {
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
    const auto fail = [&](QString message, bool askWhere = false, QStringList sheets = {}) {
      post([message = std::move(message), askWhere, sheets = std::move(sheets)](LoadEvents& e) {
        e.failed(message, askWhere, sheets);
      });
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

    // The reader's and the layout's sentences do not name the file; OpenList's do.
    const auto failIn = [&](const std::string& why) { fail(QString::fromStdString(path + ": " + why)); };
    if (state->cancelled) return;
    // The sheet and the layout as yasliste finds them.
    auto chosen = classlist::ChooseSheet(*list.reader, where);
    if (state->cancelled) return;
    if (auto* why = std::get_if<classlist::ListFailure>(&chosen)) {
      QStringList sheets;
      for (const std::string& sheet : why->sheets) sheets.push_back(QString::fromStdString(sheet));
      return fail(QString::fromStdString(path + ": " + why->message), why->askWhere, sheets);
    }
    classlist::SheetLayout& sheet = std::get<classlist::SheetLayout>(chosen);
    std::vector<formats::Row>& sample = sheet.sample;
    const classlist::Layout layout = sheet.layout;
    const std::size_t firstData = layout.hasHeader ? layout.headerRecord + 1 : 0;
    // Which records are children, and their sections: the engine's walk.
    classlist::ListWalker walker(layout);
    std::vector<std::string> sectionNames;
    formats::Row row;

    auto chunk = std::make_shared<RowChunk>();
    std::size_t records = 0;
    const auto add = [&](const formats::Row& record) {
      chunk->records.Append(record);
      const bool child = walker.Next(record) == classlist::RowRole::Child;
      chunk->births.push_back(child ? PackBirth(record, layout, walker.dateColumn()) : PackBirth({}, layout));
      if (layout.sections) {
        if (walker.sections().size() > sectionNames.size()) {
          sectionNames = walker.sections();
          chunk->sectionNames = sectionNames;
        }
        const auto at = std::find(sectionNames.begin(), sectionNames.end(), walker.section());
        chunk->sections.push_back(at == sectionNames.end() || walker.section().empty()
                                      ? kNoSection
                                      : static_cast<std::uint16_t>(std::min<std::ptrdiff_t>(at - sectionNames.begin(), kNoSection - 1)));
      }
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
    QStringList notes;
    for (const std::string& note : walker.TakeNotes()) notes.push_back(QString::fromStdString(note));
    post([sheetName = QString::fromStdString(sheet.sheet), notes](LoadEvents& e) { e.finished(sheetName, notes); });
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
