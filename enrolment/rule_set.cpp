// SPDX-License-Identifier: GPL-3.0-or-later
#include "enrolment/rule_set.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <sstream>

namespace yas::enrolment {

using namespace std::chrono;
using nlohmann::json;

namespace {

// Rule files are small; anything bigger is not one.
constexpr std::size_t kMaxRuleFileBytes = 1u << 20;

// Reads an enrolment rule file from JSON and hands back either a complete RuleSet or one message
// saying why the file is refused. LoadRuleSet reads the bytes and passes them to ParseRuleSet,
// which runs ParseChecked. The helpers below that throw a Refusal at the first fault they meet, so
// no half-filled rule set gets out; ParseRuleSet catches it and Refused wraps the fault in a full
// sentence with the file's name. Bands are checked one at a time first and then as a whole by
// CheckCoverage.
struct Refusal {
  std::string fault;
};

std::string Quoted(std::string_view s) { return "“" + std::string(s) + "”"; }

// `where` is put straight in front of the message, so it is either empty, for the outermost
// object, or ends in a space. Optional keys must be listed too. Refusing the rest means that a
// misspelt "label" is reported instead of silently falling back to the code.
void RefuseUnknownKeys(const json& object, std::initializer_list<std::string_view> known,
                       const std::string& where) {
  for (const auto& [key, value] : object.items()) {
    if (std::find(known.begin(), known.end(), key) == known.end()) {
      throw Refusal{where + "bilinmeyen anahtar " + Quoted(key)};
    }
  }
}

// The result refers into `object` and is valid only as long as that lives. A key whose value is
// null counts as present here; the caller's type check has to deal with it.
const json& Required(const json& object, const char* key, const std::string& where) {
  const auto it = object.find(key);
  if (it == object.end()) throw Refusal{where + Quoted(key) + " anahtarı eksik"};
  return *it;
}

std::string RequiredText(const json& object, const char* key, const std::string& where) {
  const json& value = Required(object, key, where);
  if (!value.is_string() || value.get_ref<const std::string&>().empty()) {
    throw Refusal{where + Quoted(key) + " boş olmayan bir metin olmalı"};
  }
  return value.get<std::string>();
}

int RequiredMonths(const json& value, const std::string& what) {
  // 1200 months is a hundred years: far past any school age, and small enough that no
  // count overflows.
  if (!value.is_number_integer() || value.get<long long>() < 0 || value.get<long long>() > 1200) {
    throw Refusal{what + " 0 ile 1200 arasında bir tam sayı olmalı"};
  }
  return value.get<int>();
}

// "2019-07-10"
year_month_day ParseIsoDate(const std::string& text, const std::string& what) {
  int y = 0;
  unsigned m = 0, d = 0;
  // Comparing ptr with the end of each part makes from_chars use up every character, so 20a9
  // fails. It does accept a minus sign for the signed year, but -019 is then caught by the 1601
  // limit.
  const bool shaped = text.size() == 10 && text[4] == '-' && text[7] == '-' &&
                      std::from_chars(text.data(), text.data() + 4, y).ptr == text.data() + 4 &&
                      std::from_chars(text.data() + 5, text.data() + 7, m).ptr == text.data() + 7 &&
                      std::from_chars(text.data() + 8, text.data() + 10, d).ptr == text.data() + 10;
  const year_month_day date{year{y}, month{m}, day{d}};
  if (!shaped || !date.ok() || y < 1601) {
    throw Refusal{what + " YYYY-AA-GG biçiminde geçerli bir tarih olmalı, " + Quoted(text) +
                  " değil"};
  }
  return date;
}

// "09-30"
month_day ParseMonthDay(const std::string& text, const std::string& what) {
  unsigned m = 0, d = 0;
  // Both parts need two digits: 9-30 is refused for its length, and 13-01 passes the shape test
  // but fails ok().
  const bool shaped = text.size() == 5 && text[2] == '-' &&
                      std::from_chars(text.data(), text.data() + 2, m).ptr == text.data() + 2 &&
                      std::from_chars(text.data() + 3, text.data() + 5, d).ptr == text.data() + 5;
  const month_day md{month{m}, day{d}};
  // 29 February is refused: the reference day must exist in every year.
  if (!shaped || !md.ok() || md == February / 29) {
    throw Refusal{what + " AA-GG biçiminde her yıl bulunan bir gün olmalı, " + Quoted(text) +
                  " değil"};
  }
  return md;
}

// Tests plain ASCII ranges, so a letter such as Ş, which is several bytes in UTF-8, fails, and so
// does an empty code.
bool IsCode(const std::string& code) {
  return !code.empty() && std::all_of(code.begin(), code.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
}

// `index` is the zero-based place in the file's array; messages count from 1. This has to run
// before CheckCoverage sorts the bands, or the numbers would no longer match the file.
Band ParseBand(const json& value, std::size_t index) {
  const std::string where = std::to_string(index + 1) + ". bantta ";
  if (!value.is_object()) throw Refusal{where.substr(0, where.size() - 1) + " bir nesne olmalı"};
  RefuseUnknownKeys(value, {"from", "to", "code", "label", "text"}, where);
  Band band;
  band.from = RequiredMonths(Required(value, "from", where), where + "“from”");
  // A missing "to" and a null one both leave band.to empty, which marks the band as open-ended.
  if (const auto to = value.find("to"); to != value.end() && !to->is_null()) {
    band.to = RequiredMonths(*to, where + "“to”");
    // Both ends belong to the band, so equal values are allowed: 60 to 60 covers the single month
    // 60.
    if (*band.to < band.from) throw Refusal{where + "“to”, “from” değerinden küçük"};
  }
  band.code = RequiredText(value, "code", where);
  if (!IsCode(band.code) || band.code == kErrorCode) {
    throw Refusal{where + "kod " + Quoted(band.code) +
                  " yalnız büyük harf, rakam ve _ içermeli ve HATA olmamalı"};
  }
  // Only a missing label falls back to the code; one that is present but empty is refused.
  band.label = value.contains("label") ? RequiredText(value, "label", where) : band.code;
  // The text may be empty: the main window gives no advice below 36 months.
  const json& text = Required(value, "text", where);
  if (!text.is_string()) throw Refusal{where + "“text” bir metin olmalı"};
  band.text = text.get<std::string>();
  return band;
}

// Sorts the bands in place, so their order in the file does not matter, and on return each month
// count from 0 up falls in exactly one band. The list must not be empty, since front() and back()
// are read without a test; ParseChecked refuses an empty array beforehand.
void CheckCoverage(std::vector<Band>& bands) {
  std::sort(bands.begin(), bands.end(),
            [](const Band& a, const Band& b) { return a.from < b.from; });
  if (bands.front().from != 0) {
    throw Refusal{"bantlar 0 aydan başlamalı; ilk bant " + std::to_string(bands.front().from) +
                  " aydan başlıyor"};
  }
  for (std::size_t i = 0; i + 1 < bands.size(); ++i) {
    const Band& a = bands[i];
    const Band& b = bands[i + 1];
    // This has to come before the two tests below, which read *a.to.
    if (!a.to) throw Refusal{Quoted(a.code) + " bandı açık uçlu ama ardından başka bant var"};
    // With one band ending at 65 and the next starting at 68, 68 > 66 holds and the message names
    // months 66–67. A start at 66 passes, and one at 65 or lower is an overlap.
    if (b.from > *a.to + 1) {
      throw Refusal{"bantlar arasında boşluk var: " + std::to_string(*a.to + 1) + "–" +
                    std::to_string(b.from - 1) + " ay hiçbir banda düşmüyor"};
    }
    if (b.from <= *a.to) {
      throw Refusal{"bantlar çakışıyor: " + Quoted(a.code) + " ile " + Quoted(b.code) + " " +
                    std::to_string(b.from) + ". ayı birlikte kapsıyor"};
    }
  }
  if (bands.back().to) {
    throw Refusal{"son bant (" + Quoted(bands.back().code) +
                  ") açık uçlu olmalı (“to” yok ya da null): " +
                  std::to_string(*bands.back().to + 1) + " ve üstü ay hiçbir banda düşmüyor"};
  }
  // Sorting by month does not bring equal codes together, so each pair is compared; kMaxBands
  // keeps the number of pairs small.
  for (std::size_t i = 0; i < bands.size(); ++i) {
    for (std::size_t j = i + 1; j < bands.size(); ++j) {
      if (bands[i].code == bands[j].code) {
        throw Refusal{"kod " + Quoted(bands[i].code) + " iki bantta birden kullanılmış"};
      }
    }
  }
}

RuleSet ParseChecked(std::string_view text) {
  json root;
  try {
    root = json::parse(text);
  } catch (const json::parse_error& e) {
    // Turned into a Refusal so that ParseRuleSet needs just one catch; the byte position helps to
    // find the spot in the file.
    throw Refusal{"JSON olarak okunamıyor (" + std::to_string(e.byte) + ". bayt)"};
  }
  if (!root.is_object()) throw Refusal{"en dışta bir JSON nesnesi olmalı"};
  RefuseUnknownKeys(root,
                    {"id", "name", "regulation", "in_force_from", "reference_day",
                     "month_count", "bands"},
                    "");
  RuleSet rules;
  rules.id = RequiredText(root, "id", "");
  rules.name = RequiredText(root, "name", "");
  rules.regulation = RequiredText(root, "regulation", "");
  rules.inForceFrom = ParseIsoDate(RequiredText(root, "in_force_from", ""), "“in_force_from”");
  rules.referenceDay = ParseMonthDay(RequiredText(root, "reference_day", ""), "“reference_day”");
  const std::string count = RequiredText(root, "month_count", "");
  if (count == "calendar") {
    rules.monthCount = MonthCount::Calendar;
  } else if (count == "mean") {
    rules.monthCount = MonthCount::Mean;
  } else {
    throw Refusal{"“month_count” “calendar” ya da “mean” olmalı, " + Quoted(count) + " değil"};
  }
  const json& bands = Required(root, "bands", "");
  if (!bands.is_array() || bands.empty()) throw Refusal{"“bands” boş olmayan bir dizi olmalı"};
  // Checked before any band is parsed, so an overlong list is reported as such and not by a fault
  // in one of its bands.
  if (bands.size() > kMaxBands) {
    throw Refusal{"“bands” en çok " + std::to_string(kMaxBands) + " bant olabilir, " +
                  std::to_string(bands.size()) + " bant var"};
  }
  for (std::size_t i = 0; i < bands.size(); ++i) rules.bands.push_back(ParseBand(bands[i], i));
  CheckCoverage(rules.bands);
  return rules;
}

// `fault` is a fragment without a full stop, as the closing one is added here.
RuleSetError Refused(std::string_view fileName, const std::string& fault) {
  return {"Kural dosyası " + std::string(fileName) + " kullanılamaz: " + fault + "."};
}

}  // namespace

RuleSetResult ParseRuleSet(std::string_view text, std::string_view fileName) {
  try {
    return ParseChecked(text);
  } catch (const Refusal& refusal) {
    return Refused(fileName, refusal.fault);
  }
}

RuleSetResult LoadRuleSet(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Refused(path, "açılamıyor");
  // Read in small pieces up to the limit: a rule file is a few kilobytes, and a buffer
  // of the limit's size would cost every run of yasliste its pages.
  std::string text;
  char chunk[4096];
  // The last, short read fails but still leaves its bytes counted in gcount(), so they are kept;
  // the next read gives 0 and ends the loop. The size test lets the text pass the limit by at most
  // one chunk, enough for the check below to notice.
  while (text.size() <= kMaxRuleFileBytes && (in.read(chunk, sizeof chunk) || in.gcount() > 0)) {
    text.append(chunk, static_cast<std::size_t>(in.gcount()));
  }
  // Reaching the end of the file sets the fail bit as well, so only bad() tells a real read error
  // from a normal finish.
  if (in.bad()) return Refused(path, "okunamıyor");
  if (text.size() > kMaxRuleFileBytes) return Refused(path, "1 MB'tan büyük");
  return ParseRuleSet(text, path);
}

}  // namespace yas::enrolment
