// SPDX-License-Identifier: GPL-3.0-or-later
#include "listwindow/turkish_text.h"

#include <QCollator>
#include <QLocale>
#include <QString>
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <functional>
#include <numeric>

#include "formats/utf8.h"

namespace yas::listwindow {

namespace {

// The letters of the Turkish alphabet that carry a mark; every other mark is an accent
// a search ignores. (ı and i carry none once decomposed: the dot of İ is lost in lower case.)
bool IsTurkishLetter(char32_t c) {
  return c == U'ç' || c == U'ğ' || c == U'ö' || c == U'ş' || c == U'ü';
}

// A letter with the marks that follow it, folded: composed first, so that I with a dot
// above lowers as İ does.
QString FoldCluster(const QString& cluster) {
  static const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
  const QString lower = turkish.toLower(cluster.normalized(QString::NormalizationForm_C));
  QString folded;
  for (const char32_t c : lower.toUcs4()) {
    if (IsTurkishLetter(c)) {
      folded += QChar(static_cast<char16_t>(c));
      continue;
    }
    for (const QChar part : QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_D)) {
      if (!part.isMark()) folded += part;
    }
  }
  // Hangul and the like decompose into letters, not marks: put them back together.
  return folded.normalized(QString::NormalizationForm_C);
}

// A BMP code point as a search sees it, folded the first time a text holds it: up to six
// bytes of UTF-8 (bits 0-47), their count (48-50), whether it is a combining mark, folded
// with the letter before it (51), and that it has been folded (63). Threads that fold
// the same code point at once store the same value.
constexpr int kSizeShift = 48;
constexpr std::uint64_t kMark = std::uint64_t{1} << 51;
constexpr std::uint64_t kKnown = std::uint64_t{1} << 63;
std::array<std::atomic<std::uint64_t>, 0x10000> gFolds;

[[gnu::noinline]] std::uint64_t FoldFirstTime(char32_t c) {
  const QString alone(QChar(static_cast<char16_t>(c)));
  QByteArray utf8 = FoldCluster(alone).toUtf8();
  if (utf8.size() > 6) utf8 = alone.toUtf8();  // ICU 72 folds none past four bytes
  std::uint64_t entry = kKnown | static_cast<std::uint64_t>(utf8.size()) << kSizeShift;
  if (alone.front().isMark()) entry |= kMark;
  for (qsizetype i = 0; i < utf8.size(); ++i) {
    entry |= std::uint64_t{static_cast<unsigned char>(utf8[i])} << (8 * i);
  }
  gFolds[c].store(entry, std::memory_order_relaxed);
  return entry;
}

inline std::uint64_t FoldOf(char32_t c) {
  const std::uint64_t entry = gFolds[c].load(std::memory_order_relaxed);
  return entry != 0 ? entry : FoldFirstTime(c);
}

inline bool IsMark(std::uint64_t entry) { return (entry & kMark) != 0; }

inline void AppendFold(std::uint64_t entry, std::string& out) {
  const auto size = static_cast<std::size_t>(entry >> kSizeShift & 7);
  if (size == 1) {
    out.push_back(static_cast<char>(entry & 0xFF));
    return;
  }
  char bytes[6];
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(entry >> (8 * i) & 0xFF);
  out.append(bytes, size);
}

inline char32_t Decode(const unsigned char* p, int length) {
  switch (length) {
    case 1: return p[0];
    case 2: return (char32_t{p[0]} & 0x1F) << 6 | (p[1] & 0x3F);
    case 3: return (char32_t{p[0]} & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F);
    default: return (char32_t{p[0]} & 0x07) << 18 | (p[1] & 0x3F) << 12 | (p[2] & 0x3F) << 6 | (p[3] & 0x3F);
  }
}

void AppendFolded(std::string_view text, std::string& out) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  constexpr std::size_t kNoLetter = std::string_view::npos;
  std::size_t letterIn = kNoLetter, letterOut = 0;  // where the last letter began, in text and out
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t c = p[i];
    int length = 1;
    if (c >= 0x80) {
      // Two bytes (every Turkish letter) checked here, the rest by the UTF-8 rules' table.
      const bool pair = c >= 0xC2 && c < 0xE0 && i + 1 < text.size() && (p[i + 1] & 0xC0) == 0x80;
      length = pair ? 2 : formats::Utf8SequenceLength(p + i, end);
      if (length <= 0) {  // not UTF-8: the byte as it is
        out.push_back(text[i++]);
        letterIn = kNoLetter;
        continue;
      }
      c = Decode(p + i, length);
      if (c >= 0x10000) {
        out.append(text.substr(i, static_cast<std::size_t>(length)));
        letterIn = kNoLetter;
        i += static_cast<std::size_t>(length);
        continue;
      }
    }
    const std::uint64_t fold = FoldOf(c);
    if (IsMark(fold) && letterIn != kNoLetter) {
      // A decomposed letter (rare: some web pages and Mac file names): the letter and all
      // its marks are folded together, in place of the letter folded alone.
      std::size_t last = i + static_cast<std::size_t>(length);
      while (last < text.size()) {
        const int next = formats::Utf8SequenceLength(p + last, end);
        if (next <= 1) break;
        const char32_t d = Decode(p + last, next);
        if (d >= 0x10000 || !IsMark(FoldOf(d))) break;
        last += static_cast<std::size_t>(next);
      }
      out.resize(letterOut);
      const QString letter = QString::fromUtf8(text.data() + letterIn, static_cast<qsizetype>(last - letterIn));
      out += FoldCluster(letter).toStdString();
      letterIn = kNoLetter;
      i = last;
      continue;
    }
    letterIn = i;
    letterOut = out.size();
    AppendFold(fold, out);
    i += static_cast<std::size_t>(length);
  }
}

}  // namespace

std::string FoldForSearch(std::string_view text) {
  std::string folded;
  folded.reserve(text.size());
  AppendFolded(text, folded);
  return folded;
}

bool ContainsFolded(std::string_view text, std::string_view foldedQuery) {
  if (foldedQuery.empty()) return true;
  thread_local std::string folded;
  folded.clear();
  AppendFolded(text, folded);
  return folded.find(foldedQuery) != std::string::npos;
}

std::vector<std::uint32_t> TurkishRanks(const std::vector<std::string_view>& texts) {
  // Lists repeat their texts (a class, a town, a first name): each distinct text is
  // given one sort key, found through a small open-addressing table of its first place.
  constexpr std::uint32_t kEmpty = UINT32_MAX;
  const std::size_t tableSize = std::bit_ceil(2 * texts.size() + 2);
  std::vector<std::uint32_t> firstOf(tableSize, kEmpty);
  std::vector<std::string_view> distinct;
  std::vector<std::uint32_t> distinctOf(texts.size());
  const std::hash<std::string_view> hash;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    std::size_t slot = hash(texts[i]) & (tableSize - 1);
    while (firstOf[slot] != kEmpty && distinct[firstOf[slot]] != texts[i]) slot = (slot + 1) & (tableSize - 1);
    if (firstOf[slot] == kEmpty) {
      firstOf[slot] = static_cast<std::uint32_t>(distinct.size());
      distinct.push_back(texts[i]);
    }
    distinctOf[i] = firstOf[slot];
  }
  firstOf = {};

  QCollator collator(QLocale(QLocale::Turkish, QLocale::Turkey));
  collator.setNumericMode(true);
  std::vector<QCollatorSortKey> keys;
  keys.reserve(distinct.size());
  for (const std::string_view text : distinct) {
    keys.push_back(collator.sortKey(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))));
  }
  std::vector<std::uint32_t> order(distinct.size());
  std::iota(order.begin(), order.end(), 0U);
  std::sort(order.begin(), order.end(),
            [&keys](std::uint32_t a, std::uint32_t b) { return keys[a].compare(keys[b]) < 0; });
  std::vector<std::uint32_t> distinctRank(distinct.size());
  std::uint32_t rank = 0;
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (i > 0 && keys[order[i - 1]].compare(keys[order[i]]) != 0) ++rank;
    distinctRank[order[i]] = rank;
  }
  std::vector<std::uint32_t> ranks(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) ranks[i] = distinctRank[distinctOf[i]];
  return ranks;
}

}  // namespace yas::listwindow
