// SPDX-License-Identifier: GPL-3.0-or-later
// CSV class lists: the dialect guessed, records read chunk by chunk, rows written back.
#include "formats/csv.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "formats/text_decoding.h"
#include "formats/utf8.h"

namespace yas::formats {
namespace {

using encoding::AppendUtf8Lenient;
using encoding::AppendWindows1254;
using encoding::Utf16Decoder;

constexpr std::size_t kDetectRecords = 20;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

bool IsUtf8(std::string_view text) { return CheckUtf8(text) == Utf8Check::Valid; }

// Like IsUtf8, but a sequence cut by the end of the sample still counts: the sample
// stops at a fixed size, wherever that falls.
bool SampleIsUtf8(std::string_view sample) { return CheckUtf8(sample) != Utf8Check::Invalid; }

// How many times `separator` occurs outside quotes in each of the first non-empty
// records of the sample. A record cut by the end of the sample is left out unless it
// is the only one, since its count would be short.
std::vector<std::size_t> SeparatorCounts(std::string_view sample, char separator) {
  std::vector<std::size_t> counts;
  std::size_t i = 0;
  const std::size_t n = sample.size();
  while (i < n && counts.size() < kDetectRecords) {
    const std::size_t start = i;
    std::size_t count = 0;
    bool fieldStart = true;
    bool ended = false;
    std::size_t contentEnd = n;
    while (i < n) {
      const char c = sample[i];
      if (fieldStart && c == '"') {
        ++i;
        while (i < n) {
          if (sample[i] != '"') {
            ++i;
          } else if (i + 1 < n && sample[i + 1] == '"') {
            i += 2;
          } else {
            ++i;
            break;
          }
        }
        fieldStart = false;
        continue;
      }
      fieldStart = false;
      if (c == separator) {
        ++count;
        fieldStart = true;
        ++i;
      } else if (c == '\n' || c == '\r') {
        contentEnd = i;
        i += (c == '\r' && i + 1 < n && sample[i + 1] == '\n') ? 2 : 1;
        ended = true;
        break;
      } else {
        ++i;
      }
    }
    if (contentEnd == start) continue;  // an empty line says nothing
    if (ended || counts.empty()) counts.push_back(count);
  }
  return counts;
}

// The candidate's score: how many records share its most common non-zero count, where
// more than half do; 0 otherwise, so that a comma in one name of a one-column list does
// not split it.
std::size_t Consistency(const std::vector<std::size_t>& counts) {
  std::size_t best = 0;
  for (const std::size_t c : counts) {
    if (c == 0) continue;
    const auto same = static_cast<std::size_t>(std::count(counts.begin(), counts.end(), c));
    best = std::max(best, same);
  }
  return best * 2 > counts.size() ? best : 0;
}

std::string SizeText(std::size_t bytes) {
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MB";
  if (bytes >= (1u << 10) && bytes % (1u << 10) == 0) return std::to_string(bytes >> 10) + " KB";
  return std::to_string(bytes) + " bayt";
}

class CsvReader final : public RowReader {
 public:
  CsvReader(std::istream& in, std::optional<CsvDialect> dialect, std::size_t maxRecordBytes)
      : in_(in), maxRecordBytes_(maxRecordBytes) {
    Fill(kCsvSampleBytes);
    if (const std::string_view head(buffer_.get(), end_);
        head.starts_with(kUtf16LeMark) || head.starts_with(kUtf16BeMark)) {
      ReadAsUtf16(head.starts_with(kUtf16BeMark));
      if (dialect) dialect->encoding = TextEncoding::Utf8;
    }
    const std::string_view start(buffer_.get(), end_);
    dialect_ = dialect ? *dialect : DetectCsvDialect(start);
    if (start.starts_with(kByteOrderMark) && dialect_.encoding == TextEncoding::Utf8) {
      begin_ = kByteOrderMark.size();
    }
    stops_.fill(0);
    for (std::size_t b = 0x80; b < 0x100; ++b) stops_[b] = kHigh;
    stops_[static_cast<unsigned char>(dialect_.separator)] = kStop;
    separators_ = kOnes * static_cast<unsigned char>(dialect_.separator);
    stops_['\n'] = kStop;
    stops_['\r'] = kStop;
  }

  bool Next(Row& row) override {
    if (error_) return false;
    for (;;) {
      if (begin_ == end_) {
        if (eof_) return false;
        Fill(kCsvReadChunk);
        if (error_) return false;
        continue;
      }
      const char* const start = buffer_.get() + begin_;
      const char* contentEnd = nullptr;
      const char* const next = Parse(start, buffer_.get() + end_, row, contentEnd);
      if (next != nullptr && static_cast<std::size_t>(contentEnd - start) <= maxRecordBytes_) {
        begin_ = static_cast<std::size_t>(next - buffer_.get());
        ++records_;
        return true;
      }
      // Unfinished, the record holds all the bytes read but perhaps a last CR, which
      // waits for a LF.
      if (next != nullptr || end_ - begin_ - 1 > maxRecordBytes_) {
        error_ = FormatError{FormatError::Kind::TooLarge,
                             "Dosyanın " + std::to_string(records_ + 1) +
                                 ". satırı çok uzun: bir satır en çok " +
                                 SizeText(maxRecordBytes_) + " olabilir."};
        return false;
      }
      Fill(kCsvReadChunk);
      if (error_) return false;
    }
  }

  const std::optional<FormatError>& error() const override { return error_; }

 private:
  static constexpr std::uint8_t kHigh = 1;
  static constexpr std::uint8_t kStop = 2;
  static constexpr std::uint64_t kOnes = 0x0101010101010101;
  static constexpr std::uint64_t kHighBits = 0x8080808080808080;
  static constexpr std::uint64_t kCrs = kOnes * '\r';
  static constexpr std::uint64_t kLfs = kOnes * '\n';

  // The high bit set in each zero byte of `word`, and perhaps in bytes above one.
  static std::uint64_t ZeroBytes(std::uint64_t word) {
    return (word - kOnes) & ~word & kHighBits;
  }

  // Reads `chunk` bytes behind the unread ones, moved to the front. A record longer
  // than a chunk doubles the read each time, so that it is parsed a few times, not
  // once per chunk.
  void Fill(std::size_t chunk) {
    if (eof_) return;
    const std::size_t pending = end_ - begin_;
    const std::size_t want = std::max(chunk, pending);
    if (capacity_ < pending + want) {
      auto grown = std::make_unique_for_overwrite<char[]>(pending + want);
      if (pending > 0) std::memcpy(grown.get(), buffer_.get() + begin_, pending);
      buffer_ = std::move(grown);
      capacity_ = pending + want;
    } else if (begin_ > 0 && pending > 0) {
      std::memmove(buffer_.get(), buffer_.get() + begin_, pending);
    }
    begin_ = 0;
    end_ = pending;
    if (!utf16_) {
      end_ += Read(buffer_.get() + end_, want);
      return;
    }
    // n bytes of UTF-16 make at most 3(n + 1)/2 + 6 of UTF-8: three per unit, with a byte
    // held from the last read, six more for a held surrogate and the U+FFFD that an odd
    // byte at the end gives. With n two thirds of `want` less six, that stays below it.
    raw_.resize(want / 3 * 2 - 6);
    const std::size_t got = Read(raw_.data(), raw_.size());
    decoded_.clear();
    utf16_->Decode(std::string_view(raw_.data(), got), eof_, decoded_);
    std::memcpy(buffer_.get() + end_, decoded_.data(), decoded_.size());
    end_ += decoded_.size();
  }

  // Up to `want` bytes of the stream as they stand; eof_ once it has no more.
  std::size_t Read(char* out, std::size_t want) {
    std::size_t got = 0;
    try {
      in_.read(out, static_cast<std::streamsize>(want));
      got = static_cast<std::size_t>(in_.gcount());
    } catch (const std::exception&) {
      // A stream set to throw at its end does so on the last short read.
      got = static_cast<std::size_t>(in_.gcount());
    }
    if (in_.bad() || (in_.fail() && !in_.eof())) {
      error_ = FormatError{FormatError::Kind::Io, "Dosya okunurken bir hata oluştu."};
      eof_ = true;
    } else if (got < want) {
      eof_ = true;
    }
    return got;
  }

  // From here on the stream is UTF-16 (the sample read starts with its byte-order
  // mark): the sample is decoded in place, and Fill decodes every later read.
  void ReadAsUtf16(bool bigEndian) {
    utf16_.emplace(bigEndian);
    const std::string_view raw(buffer_.get() + kUtf16LeMark.size(), end_ - kUtf16LeMark.size());
    decoded_.clear();
    utf16_->Decode(raw, eof_, decoded_);
    capacity_ = std::max<std::size_t>(decoded_.size(), 1);
    buffer_ = std::make_unique_for_overwrite<char[]>(capacity_);
    std::memcpy(buffer_.get(), decoded_.data(), decoded_.size());
    begin_ = 0;
    end_ = decoded_.size();
  }

  // Parses one record at [p, end) into `row`. Returns where the next record starts, or
  // nullptr where the bytes so far cannot tell where this one ends (more must be read).
  // contentEnd is where the record's last field ends, before the line end.
  const char* Parse(const char* p, const char* const end, Row& row, const char*& contentEnd) {
    std::size_t cells = 0;
    for (;;) {
      Cell& cell = cells < row.size() ? row[cells] : row.emplace_back();
      ++cells;
      if (p < end && *p == '"') {
        p = ParseQuoted(p + 1, end, cell);
        if (p == nullptr) return nullptr;
      } else {
        bool high = false;
        const char* const fieldEnd = ScanUnquoted(p, end, high);
        Store(cell, std::string_view(p, static_cast<std::size_t>(fieldEnd - p)), high);
        p = fieldEnd;
      }
      if (p == end) {
        if (!eof_) return nullptr;
        contentEnd = p;
        break;
      }
      if (*p == dialect_.separator) {
        ++p;
        continue;
      }
      contentEnd = p;
      if (*p == '\r') {
        // A CR last in the buffer may be half of a CRLF.
        if (p + 1 == end && !eof_) return nullptr;
        p += (p + 1 < end && p[1] == '\n') ? 2 : 1;
      } else {
        ++p;
      }
      break;
    }
    row.resize(cells);
    return p;
  }

  // The field after its opening quote, up to the separator or line end that follows
  // the closing one; nullptr where more must be read first.
  const char* ParseQuoted(const char* p, const char* const end, Cell& cell) {
    quoted_.clear();
    for (;;) {
      const auto* quote = static_cast<const char*>(
          std::memchr(p, '"', static_cast<std::size_t>(end - p)));
      if (quote == nullptr) {
        if (!eof_) return nullptr;
        quoted_.append(p, end);
        p = end;
        break;
      }
      quoted_.append(p, quote);
      // A quote last in the buffer passes for a closing one; the record then ends at the
      // buffer's end, and that makes Parse wait for more.
      if (quote + 1 < end && quote[1] == '"') {
        quoted_.push_back('"');
        p = quote + 2;
        continue;
      }
      p = quote + 1;
      break;
    }
    bool restHigh = false;
    const char* const rest = ScanUnquoted(p, end, restHigh);
    quoted_.append(p, rest);
    const bool high = std::any_of(quoted_.begin(), quoted_.end(),
                                  [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    Store(cell, quoted_, high);
    return rest;
  }

  // Up to the next separator, CR or LF; `high` tells whether a byte above ASCII passed.
  // Eight bytes at a time where it can: this loop is most of the reader's time.
  const char* ScanUnquoted(const char* p, const char* const end, bool& high) const {
    if constexpr (std::endian::native == std::endian::little) {
      std::uint64_t highBits = 0;
      while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        const std::uint64_t stops = ZeroBytes(word ^ separators_) | ZeroBytes(word ^ kCrs) |
                                    ZeroBytes(word ^ kLfs);
        if (stops != 0) {
          // The lowest flagged byte is exact (a borrow only flags bytes above a true one).
          const int before = std::countr_zero(stops) & ~7;  // bits of the bytes before it
          highBits |= word & kHighBits & ((std::uint64_t{1} << before) - 1);
          high = highBits != 0;
          return p + before / 8;
        }
        highBits |= word & kHighBits;
        p += 8;
      }
      if (highBits != 0) {
        high = true;
        while (p < end && stops_[static_cast<unsigned char>(*p)] != kStop) ++p;
        return p;
      }
    }
    std::uint8_t seen = 0;
    while (p < end) {
      const std::uint8_t kind = stops_[static_cast<unsigned char>(*p)];
      if (kind == kStop) break;
      seen |= kind;
      ++p;
    }
    high = seen != 0;
    return p;
  }

  // Assigns into the caller's cell, keeping its string's capacity from the last record.
  void Store(Cell& cell, std::string_view raw, bool high) const {
    cell.date.reset();
    cell.number.reset();
    if (!high || (dialect_.encoding == TextEncoding::Utf8 && IsUtf8(raw))) {
      cell.text.assign(raw);
      return;
    }
    cell.text.clear();
    if (dialect_.encoding == TextEncoding::Utf8) {
      AppendUtf8Lenient(cell.text, raw);
    } else {
      AppendWindows1254(cell.text, raw);
    }
  }

  std::istream& in_;
  const std::size_t maxRecordBytes_;
  CsvDialect dialect_;
  std::array<std::uint8_t, 256> stops_{};
  std::uint64_t separators_ = 0;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t begin_ = 0;  // the unread bytes are [begin_, end_)
  std::size_t end_ = 0;
  bool eof_ = false;
  std::size_t records_ = 0;
  std::string quoted_;
  std::optional<Utf16Decoder> utf16_;  // set for a UTF-16 stream
  std::string raw_;                    // its bytes as read
  std::string decoded_;                // and as UTF-8
  std::optional<FormatError> error_;
};

class CsvWriter final : public ListWriter {
 public:
  CsvWriter(std::ostream& out, bool byteOrderMark) : out_(out), byteOrderMark_(byteOrderMark) {}

  void Begin(const ReportInfo& info) override {
    if (byteOrderMark_) buffer_.append(kByteOrderMark);
    // No header, no line: an empty one would read back as a record. Header rows that
    // come with the others are written in their places.
    if (info.header.empty() || info.headerInRows) return;
    for (std::size_t i = 0; i < info.header.size(); ++i) {
      if (i > 0) buffer_.push_back(';');
      AppendField(info.header[i]);
    }
    EndRecord();
  }

  void Add(const Row& row, std::size_t /*statusIndex*/) override {
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (i > 0) buffer_.push_back(';');
      AppendField(row[i].text);
    }
    EndRecord();
  }

  std::optional<FormatError> Finish(const std::vector<std::size_t>& /*counts*/) override {
    Flush();
    if (!failed_) {
      try {
        out_.flush();
      } catch (const std::exception&) {
        failed_ = true;
      }
    }
    if (failed_ || !out_) {
      return FormatError{FormatError::Kind::Io,
                         "Dosya yazılamadı; disk dolu ya da yazma izni yok olabilir."};
    }
    return std::nullopt;
  }

 private:
  static constexpr std::size_t kFlushBytes = 64u << 10;

  // Whether a field holds ';', '"', CR or LF, eight bytes at a time: the explanations
  // appended to every row are long, and most need no quotes.
  static bool NeedsQuotes(std::string_view text) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighs = 0x8080808080808080u;
    // Exactly whether some byte of v equals c (the classic zero-byte test on v ^ c...c).
    const auto has = [](std::uint64_t v, unsigned char c) {
      const std::uint64_t x = v ^ (kOnes * c);
      return ((x - kOnes) & ~x & kHighs) != 0;
    };
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
      std::uint64_t v;
      std::memcpy(&v, text.data() + i, sizeof v);
      if (has(v, ';') || has(v, '"') || has(v, '\r') || has(v, '\n')) return true;
    }
    for (; i < text.size(); ++i) {
      const char c = text[i];
      if (c == ';' || c == '"' || c == '\r' || c == '\n') return true;
    }
    return false;
  }

  void AppendField(std::string_view text) {
    // A field that begins with U+FEFF is quoted too: first in a file written without a
    // byte-order mark, it would be read back as one and dropped.
    if (!NeedsQuotes(text) && !text.starts_with(kByteOrderMark)) {
      buffer_.append(text);
      return;
    }
    buffer_.push_back('"');
    for (;;) {
      const std::size_t q = text.find('"');
      buffer_.append(text.substr(0, q));
      if (q == std::string_view::npos) break;
      buffer_.append("\"\"");
      text.remove_prefix(q + 1);
    }
    buffer_.push_back('"');
  }

  void EndRecord() {
    buffer_.append("\r\n");
    if (buffer_.size() >= kFlushBytes) Flush();
  }

  void Flush() {
    if (!failed_ && !buffer_.empty()) {
      try {
        out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        failed_ = !out_;
      } catch (const std::exception&) {
        failed_ = true;
      }
    }
    buffer_.clear();
  }

  std::ostream& out_;
  const bool byteOrderMark_;
  std::string buffer_;
  bool failed_ = false;
};

}  // namespace

CsvDialect DetectCsvDialect(std::string_view sample) {
  CsvDialect dialect;
  if (sample.starts_with(kByteOrderMark)) {
    dialect.byteOrderMark = true;
    sample.remove_prefix(kByteOrderMark.size());
  } else if (!SampleIsUtf8(sample)) {
    dialect.encoding = TextEncoding::Windows1254;
  }
  std::size_t best = 0;
  for (const char separator : {';', '\t', ','}) {
    const std::size_t score = Consistency(SeparatorCounts(sample, separator));
    if (score > best) {  // strictly: a tie keeps the earlier, preferred separator
      best = score;
      dialect.separator = separator;
    }
  }
  return dialect;
}

std::unique_ptr<RowReader> OpenCsvReader(std::istream& in, std::size_t maxRecordBytes) {
  return std::make_unique<CsvReader>(in, std::nullopt, maxRecordBytes);
}

std::unique_ptr<RowReader> OpenCsvReader(std::istream& in, CsvDialect dialect,
                                         std::size_t maxRecordBytes) {
  return std::make_unique<CsvReader>(in, dialect, maxRecordBytes);
}

std::unique_ptr<ListWriter> MakeCsvWriter(std::ostream& out, bool byteOrderMark) {
  return std::make_unique<CsvWriter>(out, byteOrderMark);
}

}  // namespace yas::formats
