// SPDX-License-Identifier: GPL-3.0-or-later
// The draw's files from outside: a plan applied to a small fixed list and drawn, and a
// kept result checked against a fixed draw. Neither may crash or hang on any bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "kura/draw.h"

namespace {

using namespace yas;

formats::Cell Text(std::string text) { return formats::Cell{std::move(text), std::nullopt, std::nullopt}; }

kura::ApplicantList FixedList() {
  kura::ApplicantList list;
  list.header = {"T.C. Kimlik No", "Adı Soyadı", "Doğum Tarihi", "Kayıt Alanı", "Kurasız", "Ertelendi", "Kategori"};
  const int months[] = {35, 36, 44, 45, 56, 57, 60, 68, 69, 70, 71, 72};
  for (std::size_t i = 0; i < std::size(months); ++i) {
    kura::ListChild child;
    // Row numbers in a sheet count from 1, so the first child gets 2, as if the header were row 1.
    child.record = i + 2;
    // Cells follow the header's order. The remainders mix the cases: i = 10 and 11 repeat the T.C.
    // numbers of i = 0 and 1, and every third "Ertelendi" cell is "belki", which reads as neither
    // yes nor no.
    child.cells = {Text(std::to_string(10000000000LL + static_cast<long long>(i % 10))), Text("Çocuk " + std::to_string(i % 11)),
                   Text("01.01.2022"), Text(i % 2 ? "Evet" : "Hayır"), Text(i % 5 ? "" : "Evet"),
                   Text(i % 3 ? "Evet" : "belki"), Text(i % 4 ? "Şehit yakını" : "")};
    child.result.kind = classlist::RowResult::Kind::Evaluated;
    child.result.evaluation.months = months[i];
    // The months grow with i, so no two births are equal: i = 0 gives day 19000 - 1050 - 0 =
    // 17950.
    child.result.birth = std::chrono::sys_days{std::chrono::days{19000 - 30 * months[i] - static_cast<int>(i)}};
    list.children.push_back(std::move(child));
  }
  return list;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Built on the first call and kept, so between runs only the input bytes differ.
  static const kura::ApplicantList list = FixedList();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto plan = kura::ParsePlan(text);
  if (auto* parsed = std::get_if<kura::Plan>(&plan)) {
    auto resolved = kura::ResolvePlan(*parsed, list.header);
    if (auto* r = std::get_if<kura::ResolvedPlan>(&resolved)) {
      const kura::DrawList draw = kura::MakeDrawList(list, *r);
      (void)kura::Draw(*r, draw, text.substr(0, 40));
    }
  }
  // From here the plan is fixed and the bytes are read as a kept result instead.
  static const auto fixed = [] {
    kura::Plan p = kura::DefaultPlan("Okul", 2027, "2019");
    for (kura::Group& g : p.groups) g.places = 2;
    return std::get<kura::ResolvedPlan>(kura::ResolvePlan(p, list.header));
  }();
  static const kura::DrawList draw = kura::MakeDrawList(list, fixed);
  // std::get needs the draw to succeed, so no group may hold more than two children placed without
  // a draw.
  static const kura::DrawResult result = std::get<kura::DrawResult>(kura::Draw(fixed, draw, "1 2 3"));
  (void)kura::CheckDraw(text, result, draw, fixed);
  return 0;
}
