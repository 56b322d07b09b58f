// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of writing a class list as an .xlsx workbook, up to a million rows, streamed.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "formats/xlsx.h"
#include "tests/list_fixtures.h"

namespace {

using namespace std::chrono;
using yas::formats::Cell;
using yas::formats::ReportInfo;
using yas::formats::Row;

void Require(bool ok, const char* what) {
  if (!ok) {
    std::cerr << "benchmark result check failed: " << what << '\n';
    std::abort();
  }
}

ReportInfo ClassList() { return yas::testing_lists::ClassListReport(); }

// Writes `rows` rows like a real list's (a number, a Turkish name, a date cell, the month
// count, the status and a sentence of notes) and returns the file's size.
std::uintmax_t WriteList(const std::filesystem::path& file, std::size_t rows) {
  auto writer = yas::formats::MakeXlsxWriter(file.string());
  writer->Begin(ClassList());
  Row row{Cell{},
          Cell{"Çağrı Güneş", {}, {}},
          Cell{},
          Cell{},
          Cell{"ILKOKUL_ZORUNLU", {}, {}},
          Cell{"30 Eylül 2025 itibarıyla 78 aylık; ilkokula kaydı zorunludur.", {}, {}}};
  std::vector<std::size_t> counts(4, 0);
  for (std::size_t i = 0; i < rows; ++i) {
    row[0].number = double(i + 1);
    row[0].text = std::to_string(i + 1);
    row[2].date = sys_days{2019y / March / 15} + days{i % 700};
    row[2].text = "15.03.2019";
    row[3].number = double(60 + i % 24);
    row[3].text = std::to_string(60 + i % 24);
    writer->Add(row, 0);
  }
  counts[0] = rows;
  Require(!writer->Finish(counts).has_value(), "workbook written");
  return std::filesystem::file_size(file);
}

void XlsxWrite(benchmark::State& state) {
  const auto file = std::filesystem::temp_directory_path() /
                    ("bench_writers_" + std::to_string(getpid()) + ".xlsx");
  const auto rows = std::size_t(state.range(0));
  Require(WriteList(file, 10) > 0, "small workbook");
  for (auto _ : state) benchmark::DoNotOptimize(WriteList(file, rows));
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["bytes"] = double(std::filesystem::file_size(file));
  std::filesystem::remove(file);
}
BENCHMARK(XlsxWrite)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
