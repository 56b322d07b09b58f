// SPDX-License-Identifier: GPL-3.0-or-later
// The CSV reader and writer over a million generated class-list rows held in memory,
// so that the figures are the parser's and not the disk's.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>
#include <istream>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "formats/csv.h"

namespace {

using yas::formats::Cell;
using yas::formats::Row;

constexpr std::size_t kRows = 1'000'000;

void Require(bool ok, const char* what) {
  if (!ok) {
    std::cerr << "benchmark result check failed: " << what << '\n';
    std::abort();
  }
}

// Reads a string in place, without the copy an istringstream makes.
class ViewBuffer : public std::streambuf {
 public:
  explicit ViewBuffer(const std::string& bytes) {
    char* begin = const_cast<char*>(bytes.data());
    setg(begin, begin, begin + bytes.size());
  }
};

// Appends to a string kept between runs, so that its growth is paid once.
class StringSink : public std::streambuf {
 public:
  std::string bytes;

 protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    bytes.append(s, static_cast<std::size_t>(n));
    return n;
  }
  int_type overflow(int_type c) override {
    if (c != traits_type::eof()) bytes.push_back(static_cast<char>(c));
    return c;
  }
};

// Class-list rows of about 40 bytes in UTF-8: number, name, birth date, class, sex;
// one name in fifty quoted for its comma.
const char* const kNames[] = {"Ayşe Yılmaz", "Mehmet Öztürk", "Zeynep Çelik",  "Ali Şahin",
                              "Elif Doğan",  "Mustafa Güneş", "İrem Kılıç",    "Can Ünal",
                              "Gülşen Işık", "Çağrı Aydın",   "Kaya, Ömer",    "Şükrü Koç"};

std::vector<std::string> RowTexts(std::size_t i) {
  const std::string name = kNames[i % std::size(kNames)];
  const std::string date = std::to_string(10 + i % 18) + ".0" + std::to_string(1 + i % 9) +
                           "." + std::to_string(2016 + i % 4);
  return {std::to_string(100000 + i), name, date, std::to_string(1 + i % 4) + "-" + static_cast<char>('A' + i % 6),
          i % 2 ? "Kız" : "Erkek"};
}

std::string Utf8List() {
  std::string bytes = "Sıra;Adı Soyadı;Doğum Tarihi;Sınıf;Cinsiyet\r\n";
  for (std::size_t i = 0; i < kRows; ++i) {
    const auto texts = RowTexts(i);
    for (std::size_t j = 0; j < texts.size(); ++j) {
      if (j > 0) bytes += ';';
      bytes += texts[j].find(',') == std::string::npos ? texts[j] : '"' + texts[j] + '"';
    }
    bytes += "\r\n";
  }
  return bytes;
}

// The same list as a spreadsheet on Turkish Windows saves it.
std::string Windows1254List(const std::string& utf8) {
  struct Letter { std::string_view utf8; char byte; };
  const Letter letters[] = {{"ç", '\xE7'}, {"ğ", '\xF0'}, {"ı", '\xFD'}, {"İ", '\xDD'},
                            {"ö", '\xF6'}, {"ş", '\xFE'}, {"ü", '\xFC'}, {"Ç", '\xC7'},
                            {"Ğ", '\xD0'}, {"Ö", '\xD6'}, {"Ş", '\xDE'}, {"Ü", '\xDC'}};
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    bool matched = false;
    for (const Letter& letter : letters) {
      if (std::string_view(utf8).substr(i).starts_with(letter.utf8)) {
        out += letter.byte;
        i += letter.utf8.size();
        matched = true;
        break;
      }
    }
    if (!matched) out += utf8[i++];
  }
  return out;
}

const std::string& Utf8Bytes() {
  static const std::string bytes = Utf8List();
  return bytes;
}

const std::string& Windows1254Bytes() {
  static const std::string bytes = Windows1254List(Utf8Bytes());
  return bytes;
}

// Reads every record into one reused row; returns the count and the last row.
std::size_t ReadAll(const std::string& bytes, Row& row) {
  ViewBuffer buffer(bytes);
  std::istream in(&buffer);
  const auto reader = yas::formats::OpenCsvReader(in);
  std::size_t records = 0;
  while (reader->Next(row)) ++records;
  Require(!reader->error(), "read error");
  return records;
}

void CheckRead(const std::string& bytes) {
  Row row;
  Require(ReadAll(bytes, row) == kRows + 1, "record count");
  const auto last = RowTexts(kRows - 1);
  Require(row.size() == 5 && row[1].text == last[1] && row[2].text == last[2] &&
              row[4].text == last[4],
          "last record");
  // The quoted name of row 10 (the header is record 0).
  ViewBuffer buffer(bytes);
  std::istream in(&buffer);
  const auto reader = yas::formats::OpenCsvReader(in);
  for (int i = 0; i <= 11; ++i) Require(reader->Next(row), "record 11");
  Require(row[1].text == "Kaya, Ömer", "quoted name");
}

void ReadList(benchmark::State& state, const std::string& bytes) {
  CheckRead(bytes);
  Row row;
  for (auto _ : state) benchmark::DoNotOptimize(ReadAll(bytes, row));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kRows));
}

void ReadUtf8(benchmark::State& state) { ReadList(state, Utf8Bytes()); }
BENCHMARK(ReadUtf8)->Unit(benchmark::kMillisecond);

void ReadWindows1254(benchmark::State& state) { ReadList(state, Windows1254Bytes()); }
BENCHMARK(ReadWindows1254)->Unit(benchmark::kMillisecond);

// The output side: the rows as the program hands them over, with the three cells it
// appends, written out a million times from a thousand distinct rows.
void Write(benchmark::State& state) {
  yas::formats::ReportInfo info;
  info.header = {"Sıra", "Adı Soyadı", "Doğum Tarihi", "Sınıf", "Cinsiyet", "Ay", "Durum",
                 "Açıklama"};
  std::vector<Row> rows;
  for (std::size_t i = 0; i < 1000; ++i) {
    Row& row = rows.emplace_back();
    for (std::string& text : RowTexts(i)) row.push_back(Cell{std::move(text), {}, {}});
    for (const char* text : {"74", "ILKOKUL_ZORUNLU", "6 yaşını doldurmuş; \"zorunlu\""}) {
      row.push_back(Cell{text, {}, {}});
    }
  }
  StringSink sink;
  std::ostream out(&sink);
  const auto writeAll = [&] {
    sink.bytes.clear();
    const auto writer = yas::formats::MakeCsvWriter(out, true);
    writer->Begin(info);
    for (std::size_t i = 0; i < kRows; ++i) writer->Add(rows[i % rows.size()], 0);
    Require(!writer->Finish({kRows}), "write error");
  };

  writeAll();
  Row back;
  Require(ReadAll(sink.bytes, back) == kRows + 1 && back == rows[(kRows - 1) % rows.size()],
          "written list reads back");
  for (auto _ : state) {
    writeAll();
    benchmark::DoNotOptimize(sink.bytes.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sink.bytes.size()));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kRows));
}
BENCHMARK(Write)->Unit(benchmark::kMillisecond);

}  // namespace
