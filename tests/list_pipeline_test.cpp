// SPDX-License-Identifier: GPL-3.0-or-later
// The window's side of the class-list engine: what the table shows and what it writes
// agree row by row; statuses of rule sets with hundreds of bands; the loader's thread
// failing, refusing, cancelled while it waits for a pipe.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "classlist/class_list.h"
#include "classlist/list_files.h"
#include "enrolment/rule_set.h"
#include "enrolment/status.h"
#include "formats/csv.h"
#include "listwindow/list_loader.h"
#include "listwindow/list_model.h"

namespace yas::listwindow {
namespace {

using namespace std::chrono;

enrolment::RuleSet Rules(const char* id) {
  return std::get<enrolment::RuleSet>(enrolment::LoadRuleSet(std::string(YAS_RULES_DIR) + "/" + id + ".json"));
}

// What a load ended with: the model filled, or the failure's sentence.
struct Loaded {
  std::unique_ptr<ListModel> model;
  QString failure;
  bool done = false;
};

// Loads `path` through the loader, as the window does, into a model of its own.
Loaded Load(const std::string& path, const enrolment::RuleSet& rules, int year, ListOpener open = classlist::OpenList,
            std::size_t maxRecords = ListModel::kMaxRecords) {
  QObject context;
  Loaded loaded;
  LoadEvents events;
  events.started = [&](const classlist::Layout& layout) {
    loaded.model = std::make_unique<ListModel>(layout, path, rules, year);
  };
  events.rows = [&](const RowChunk& chunk) { loaded.model->Append(chunk); };
  events.progress = [](std::optional<int>, std::size_t) {};
  events.finished = [&](const QString&, const QStringList& notes) {
    std::vector<std::string> kept;
    for (const QString& note : notes) kept.push_back(note.toStdString());
    loaded.model->SetNotes(kept);
    loaded.done = true;
  };
  events.failed = [&](const QString& message, bool, const QStringList&) {
    loaded.failure = message;
    loaded.model.reset();
    loaded.done = true;
  };
  ListLoader loader(&context, path, std::move(open), {year}, std::move(events), maxRecords);
  EXPECT_TRUE(QTest::qWaitFor([&] { return loaded.done; }, 20000)) << path;
  return loaded;
}

// The rows the model writes, read back with the CSV reader.
std::vector<formats::Row> Written(const ListModel& model) {
  std::stringstream out;
  auto writer = formats::MakeCsvWriter(out, false);
  const auto summary = model.Write(*writer);
  EXPECT_TRUE(std::holds_alternative<classlist::ListSummary>(summary));
  std::vector<formats::Row> rows;
  auto reader = formats::OpenCsvReader(out);
  formats::Row row;
  while (reader->Next(row)) rows.push_back(row);
  return rows;
}

std::string Line(QString text) { return text.replace(u'\n', u' ').toStdString(); }

// A list with a child on both sides of every band's edge, a child born after the day
// counted to, every kind of date the engine refuses, a blank line, a title, a footer, and
// a second section whose header moves the birth dates one column to the right.
std::string EdgeList(const enrolment::RuleSet& rules, int year) {
  std::vector<sys_days> days;
  for (const enrolment::BirthRange& range : enrolment::BirthRanges(rules, year)) {
    if (range.empty) continue;
    for (const auto& day : {range.first, range.last}) {
      if (!day) continue;
      days.insert(days.end(), {*day - std::chrono::days{1}, *day, *day + std::chrono::days{1}});
    }
  }
  days.push_back(sys_days{enrolment::ReferenceDay(rules, year)} + std::chrono::days{1});
  const auto text = [](sys_days day) { return formats::DayText(day); };
  std::string list = "İLKOKUL - 1. Sınıf / A Şubesi\nS.No;Adı Soyadı;Doğum Tarihi;Not\n";
  int n = 0;
  const auto next = [&n] {
    const std::string number = std::to_string(++n);
    return number + ";Çocuk " + number + ";";
  };
  for (sys_days day : days) list += next() + text(day) + ";\n";
  for (const char* bad : {"", "abc", "31.02.2019", "5.3.18", "01.01.1850", "43500"}) list += next() + bad + ";not\n";
  list += "\nToplam Öğrenci Sayısı : 3\nİLKOKUL - 1. Sınıf / B Şubesi\nS.No;Not;Adı Soyadı;Doğum Tarihi\n";
  // Number;Not;Name;Date: the note column left empty.
  const auto moved = [&] {
    const std::string number = std::to_string(++n);
    return number + ";;Öğrenci " + number + ";";
  };
  for (std::size_t i = 0; i < days.size(); i += 3) list += moved() + text(days[i]) + "\n";
  list += moved() + "32.13.2019\n";
  return list;
}

// The table and the file it writes agree on every record, under both rule sets and two
// school years: the months, the status code, the explanation, the section.
TEST(ListPipeline, TheTableAndItsExportAgreeOnEveryRow) {
  QTemporaryDir dir;
  for (const char* id : {"2013", "2019"}) {
    for (int year : {2025, 2026}) {
      SCOPED_TRACE(std::string(id) + " " + std::to_string(year));
      const enrolment::RuleSet rules = Rules(id);
      const std::string path = dir.filePath(QStringLiteral("kenar-%1-%2.csv").arg(id).arg(year)).toStdString();
      std::ofstream(path) << EdgeList(rules, year);
      Loaded loaded = Load(path, rules, year);
      ASSERT_NE(loaded.model, nullptr) << loaded.failure.toStdString();
      const ListModel& model = *loaded.model;
      const classlist::Layout& layout = model.layout();
      ASSERT_TRUE(layout.sections);
      const std::vector<formats::Row> rows = Written(model);
      const std::size_t months = layout.monthsColumn();
      std::size_t errors = 0, children = 0;
      for (int r = 0; r < model.rowCount(); ++r) {
        const std::size_t record = model.headerData(r, Qt::Vertical, Qt::DisplayRole).toULongLong() - 1;
        ASSERT_LT(record, rows.size());
        const formats::Row& row = rows[record];
        ASSERT_GT(row.size(), months + 2) << record;
        const auto shown = [&](std::size_t column, int role = Qt::DisplayRole) {
          return model.index(r, static_cast<int>(column)).data(role).toString();
        };
        EXPECT_EQ(shown(1).toStdString(), row[1].text) << record;
        EXPECT_EQ(shown(months).toStdString(), row[months].text) << row[1].text;
        EXPECT_EQ(shown(months + 1, Qt::UserRole).toStdString(), row[months + 1].text) << row[1].text;
        EXPECT_EQ(Line(shown(months + 2)), Line(QString::fromStdString(row[months + 2].text))) << row[1].text;
        EXPECT_EQ(shown(months - 1).toStdString(), row[months - 1].text) << row[1].text;
        ++children;
        errors += row[months + 1].text == "HATA";
      }
      // Every band and every refusal turned up; nothing else was a child.
      EXPECT_EQ(children, model.children());
      EXPECT_GE(errors, 8u);
      std::size_t bands = 0, ranges = 0;
      for (std::size_t s = 0; s + 1 < model.statuses().size(); ++s) bands += model.counts()[s] > 0;
      for (const enrolment::BirthRange& range : enrolment::BirthRanges(rules, year)) ranges += !range.empty;
      EXPECT_EQ(bands, ranges);
    }
  }
}

// Blank lines, and a line of empty cells, before the header: the window skips them as
// yasliste does, so the header is no child, and the window's counts, its export and
// yasliste's run on the same file agree.
TEST(ListPipeline, BlankLinesBeforeTheHeaderAreNoChild) {
  QTemporaryDir dir;
  const std::string path = dir.filePath(QStringLiteral("bosluklu.csv")).toStdString();
  std::ofstream(path) << "\r\n\r\n;;\r\nSıra No;Adı Soyadı;Doğum Tarihi\r\n"
                         "1;Çağrı Güneş;15.03.2018\r\n2;Ömer Çelik;31.02.2019\r\n3;Ece Su;01.01.2020\r\n";
  const enrolment::RuleSet rules = Rules("2019");
  Loaded loaded = Load(path, rules, 2025);
  ASSERT_NE(loaded.model, nullptr) << loaded.failure.toStdString();
  const ListModel& model = *loaded.model;
  EXPECT_EQ(model.children(), 3u);
  EXPECT_EQ(model.rowCount(), 3);
  EXPECT_EQ(model.index(0, 1).data().toString(), QStringLiteral("Çağrı Güneş"));

  auto opened = classlist::OpenList(path);
  ASSERT_TRUE(std::holds_alternative<classlist::OpenedList>(opened));
  std::stringstream out;
  auto writer = formats::MakeCsvWriter(out, false);
  const auto run = classlist::ProcessList(*std::get<classlist::OpenedList>(opened).reader, *writer, rules, {2025});
  ASSERT_TRUE(std::holds_alternative<classlist::ListSummary>(run));
  const auto& summary = std::get<classlist::ListSummary>(run);
  EXPECT_EQ(summary.rows, model.children());
  EXPECT_EQ(summary.counts, model.counts());
  // The same file either way, the lines before the header kept in their places.
  std::vector<formats::Row> theirs;
  auto reader = formats::OpenCsvReader(out);
  for (formats::Row row; reader->Next(row);) theirs.push_back(row);
  EXPECT_EQ(Written(model), theirs);
}

// A rule set of 300 one-month bands: every status index past 255 stays itself.
TEST(ListPipeline, StatusesOfRuleSetsWithHundredsOfBands) {
  std::string json = R"({"id":"genis","name":"Geniş","regulation":"Deneme","in_force_from":"2019-01-01",
                         "reference_day":"09-30","month_count":"calendar","bands":[)";
  for (int b = 0; b < 300; ++b) {
    json += (b ? "," : "") + std::string(R"({"from":)") + std::to_string(b) +
            (b == 299 ? "" : R"(,"to":)" + std::to_string(b)) + R"(,"code":"B)" + std::to_string(b) +
            R"(","text":"bant )" + std::to_string(b) + "\"}";
  }
  json += "]}";
  const auto parsed = enrolment::ParseRuleSet(json, "genis.json");
  ASSERT_TRUE(std::holds_alternative<enrolment::RuleSet>(parsed)) << std::get<enrolment::RuleSetError>(parsed).message;
  const enrolment::RuleSet& rules = std::get<enrolment::RuleSet>(parsed);
  QTemporaryDir dir;
  const std::string path = dir.filePath(QStringLiteral("sinif.csv")).toStdString();
  // 30 September 2025: 5, 71 and 200 months; then a date that cannot be.
  std::ofstream(path) << "Adı;Doğum Tarihi\nAli;30.04.2025\nEce;30.10.2019\nCan;30.01.2009\nNur;31.02.2019\n";
  Loaded loaded = Load(path, rules, 2025);
  ASSERT_NE(loaded.model, nullptr) << loaded.failure.toStdString();
  const ListModel& model = *loaded.model;
  ASSERT_EQ(model.rowCount(), 4);
  QStringList codes;
  for (int r = 0; r < 4; ++r) codes << model.index(r, 3).data(Qt::UserRole).toString();
  EXPECT_EQ(codes, (QStringList{"B5", "B71", "B200", "HATA"}));
  EXPECT_EQ(model.index(3, 3).data(Qt::DisplayRole).toString(), QStringLiteral("Hatalı satır"));
  EXPECT_EQ(model.counts().back(), 1u);
  EXPECT_EQ(model.counts()[classlist::StatusIndex(rules, 5)], 1u);

  // The checker's cap: one band too many is refused, with the cap named.
  std::string tooMany = R"({"id":"x","name":"x","regulation":"x","in_force_from":"2019-01-01",
                            "reference_day":"09-30","month_count":"calendar","bands":[)";
  for (std::size_t b = 0; b <= enrolment::kMaxBands; ++b) tooMany += (b ? "," : "") + std::string("{}");
  tooMany += "]}";
  const auto refused = enrolment::ParseRuleSet(tooMany, "fazla.json");
  ASSERT_TRUE(std::holds_alternative<enrolment::RuleSetError>(refused));
  EXPECT_NE(std::get<enrolment::RuleSetError>(refused).message.find("en çok 1201 bant"), std::string::npos)
      << std::get<enrolment::RuleSetError>(refused).message;
}

TEST(ListPipeline, TwoRuleFilesWithOneIdAreRefusedByName) {
  QTemporaryDir dir;
  for (const char* name : {"a.json", "b.json"}) {
    ASSERT_TRUE(QFile::copy(QStringLiteral(YAS_RULES_DIR "/2019.json"), dir.filePath(QString::fromLatin1(name))));
  }
  const auto loaded = classlist::LoadRuleFolder(dir.path().toStdString());
  ASSERT_TRUE(std::holds_alternative<std::string>(loaded));
  const std::string& why = std::get<std::string>(loaded);
  EXPECT_NE(why.find("a.json ve b.json"), std::string::npos) << why;
  EXPECT_NE(why.find("“2019”"), std::string::npos) << why;
  ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("b.json"))));
  EXPECT_TRUE(std::holds_alternative<std::vector<enrolment::RuleSet>>(classlist::LoadRuleFolder(dir.path().toStdString())));
}

// A reader that gives a header and children, then throws what it is told to.
template <typename Thrown>
ListOpener Throwing(int after) {
  class Reader final : public formats::RowReader {
   public:
    explicit Reader(int after) : after_(after) {}
    bool Next(formats::Row& row) override {
      if (next_ == after_) throw Thrown();
      row = next_++ == 0 ? formats::Row{{"Adı", {}, {}}, {"Doğum Tarihi", {}, {}}}
                         : formats::Row{{"Çocuk", {}, {}}, {"15.03.2019", {}, {}}};
      return true;
    }
    const std::optional<formats::FormatError>& error() const override { return none_; }

   private:
    int after_, next_ = 0;
    std::optional<formats::FormatError> none_;
  };
  return [after](const std::string&) -> std::variant<classlist::OpenedList, std::string> {
    classlist::OpenedList opened;
    opened.reader = std::make_unique<Reader>(after);
    return opened;
  };
}

// Whatever the worker meets is a failed load with a sentence, never the end of the
// program: memory running out early or late in the list, another exception, a list
// longer than the table can index.
TEST(ListPipeline, TheLoadersFailuresAreSentences) {
  const enrolment::RuleSet rules = Rules("2019");
  struct Case {
    const char* name;
    ListOpener open;
    std::size_t maxRecords;
    const char* says;
  };
  const Case cases[] = {
      {"memory, in the sample", Throwing<std::bad_alloc>(10), ListModel::kMaxRecords, "bellek yetmedi"},
      {"memory, after the sample", Throwing<std::bad_alloc>(5000), ListModel::kMaxRecords, "bellek yetmedi"},
      {"another exception", Throwing<std::bad_variant_access>(3000), ListModel::kMaxRecords, "beklenmeyen bir hata"},
      {"too long for the table", Throwing<std::bad_alloc>(100000), 2000, "2000 satırdan uzun"},
  };
  for (const Case& c : cases) {
    Loaded loaded = Load("liste.csv", rules, 2025, c.open, c.maxRecords);
    EXPECT_EQ(loaded.model, nullptr) << c.name;
    EXPECT_TRUE(loaded.failure.startsWith(QStringLiteral("liste.csv: "))) << c.name;
    EXPECT_TRUE(loaded.failure.contains(QString::fromUtf8(c.says))) << c.name << ": " << loaded.failure.toStdString();
  }
}

// A FIFO is read like a file when something writes to it; while nothing does, a
// cancelled load stops waiting for it, and its thread ends.
TEST(ListPipeline, AFifoIsReadOrItsWaitCancelled) {
  QTemporaryDir dir;
  const std::string fifo = dir.filePath(QStringLiteral("boru")).toStdString();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&] {
    std::ofstream(fifo) << "Adı;Doğum Tarihi\nAli;15.03.2019\nEce;10.10.2019\n";
  });
  Loaded loaded = Load(fifo, Rules("2019"), 2025);
  writer.join();
  ASSERT_NE(loaded.model, nullptr) << loaded.failure.toStdString();
  EXPECT_EQ(loaded.model->children(), 2u);

  QObject context;
  LoadEvents silent;
  silent.failed = [](const QString&, bool, const QStringList&) {};
  ListLoader waiting(&context, fifo, classlist::OpenList, {2025}, silent);
  QTest::qWait(300);
  EXPECT_FALSE(waiting.ended());  // no writer yet
  waiting.Cancel();
  EXPECT_TRUE(QTest::qWaitFor([&] { return waiting.ended(); }, 5000));
}

}  // namespace
}  // namespace yas::listwindow
