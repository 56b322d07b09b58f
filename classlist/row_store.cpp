// SPDX-License-Identifier: GPL-3.0-or-later
#include "classlist/row_store.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace yas::classlist {

namespace {

// A cell is packed as a varint (text length << 3 | has-date | has-number << 1 |
// has-more << 2), the date as 4 bytes of days since 1970, the number as 8 bytes; where
// it has more, a byte saying which: the time of day as 4 bytes of seconds, the number
// format as a varint length and its text, a formula without a result; then the text.
constexpr unsigned kHasDate = 1;
constexpr unsigned kHasNumber = 2;
constexpr unsigned kHasMore = 4;
// A text of 5 bytes with a date gives the head (5 << 3) | 1 = 41, which fits one byte; texts of 16
// bytes or more need a second.
constexpr unsigned kFlagBits = 3;
constexpr unsigned kMoreTime = 1;
constexpr unsigned kMoreFormat = 2;
constexpr unsigned kMoreUncachedFormula = 4;
// A record's start is one 64-bit value: the block's index above the low 40 bits, the byte offset
// within that block in them.
constexpr int kOffsetBits = 40;

// Seven bits to a byte, the lowest first, with the top bit set while more follow: 300 becomes 0xAC
// 0x02, and 0 still takes one byte.
void PutVarint(std::string& out, std::uint64_t value) {
  while (value >= 0x80) {
    out += static_cast<char>((value & 0x7F) | 0x80);
    value >>= 7;
  }
  out += static_cast<char>(value);
}

std::uint64_t GetVarint(std::string_view& in) {
  std::uint64_t value = 0;
  for (int shift = 0; !in.empty(); shift += 7) {
    const auto byte = static_cast<unsigned char>(in.front());
    in.remove_prefix(1);
    value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) break;
  }
  return value;
}

// Views into the packed bytes, not copies; a part the flags leave out stays empty.
struct Packed {
  unsigned flags;
  unsigned more = 0;
  std::string_view date, number, time, format, text;
};

// substr stops at the end of `in`, so asking for too much gives a shorter view rather than reading
// past the record.
std::string_view Take(std::string_view& in, std::size_t bytes) {
  const std::string_view taken = in.substr(0, bytes);
  in.remove_prefix(taken.size());
  return taken;
}

// Takes one cell off the front of `in`.
Packed Next(std::string_view& in) {
  // The parts have no markers of their own, so they must be taken in the order Append writes them.
  const std::uint64_t head = GetVarint(in);
  Packed cell{static_cast<unsigned>(head & ((1u << kFlagBits) - 1))};
  if (cell.flags & kHasDate) cell.date = Take(in, 4);
  if (cell.flags & kHasNumber) cell.number = Take(in, 8);
  if (cell.flags & kHasMore) {
    cell.more = in.empty() ? 0 : static_cast<unsigned char>(Take(in, 1).front());
    if (cell.more & kMoreTime) cell.time = Take(in, 4);
    if (cell.more & kMoreFormat) cell.format = Take(in, static_cast<std::size_t>(GetVarint(in)));
  }
  cell.text = Take(in, static_cast<std::size_t>(head >> kFlagBits));
  return cell;
}

}  // namespace

void RowStore::Append(const formats::Row& row) {
  // Kept between calls, one per thread, so that its memory is reused instead of allocated for each
  // row.
  thread_local std::string packed;
  packed.clear();
  for (const formats::Cell& cell : row) {
    // A time of zero and an empty format are not stored, so a plain cell is spared the extra byte.
    const unsigned more = (cell.time.count() != 0 ? kMoreTime : 0) | (cell.format.empty() ? 0 : kMoreFormat) |
                          (cell.uncachedFormula ? kMoreUncachedFormula : 0);
    const unsigned flags = (cell.date ? kHasDate : 0) | (cell.number ? kHasNumber : 0) | (more ? kHasMore : 0);
    PutVarint(packed, (static_cast<std::uint64_t>(cell.text.size()) << kFlagBits) | flags);
    if (cell.date) {
      const auto days = static_cast<std::int32_t>(cell.date->time_since_epoch().count());
      packed.append(reinterpret_cast<const char*>(&days), sizeof days);
    }
    if (cell.number) packed.append(reinterpret_cast<const char*>(&*cell.number), sizeof(double));
    if (more) {
      packed += static_cast<char>(more);
      if (more & kMoreTime) {
        const auto seconds = static_cast<std::int32_t>(cell.time.count());
        packed.append(reinterpret_cast<const char*>(&seconds), sizeof seconds);
      }
      if (more & kMoreFormat) {
        PutVarint(packed, cell.format.size());
        packed += cell.format;
      }
    }
    packed += cell.text;
  }
  AppendPacked(packed);
}

// Copies the records as packed bytes, without unpacking their cells.
void RowStore::Append(const RowStore& other) {
  // Grown by half again at the least: a list arrives in many chunks, and room for just
  // one more each time would copy the whole index every time.
  const std::size_t needed = starts_.size() + other.size();
  // With capacity for 1000 starts and 1010 needed, this reserves 1500.
  if (needed > starts_.capacity()) starts_.reserve(std::max(needed, starts_.capacity() + starts_.capacity() / 2));
  for (std::size_t r = 0; r < other.size(); ++r) AppendPacked(other.Record(r));
}

void RowStore::AppendPacked(std::string_view packed) {
  // A record is never split over two blocks: where it does not fit, the rest of the last block
  // stays unused, and one larger than kBlockBytes gets a block of its own size.
  if (blocks_.empty() || blocks_.back().capacity - blocks_.back().used < packed.size()) {
    Block block;
    block.capacity = std::max(kBlockBytes, packed.size());
    block.bytes = std::make_unique_for_overwrite<char[]>(block.capacity);
    blocks_.push_back(std::move(block));
  }
  Block& block = blocks_.back();
  std::memcpy(block.bytes.get() + block.used, packed.data(), packed.size());
  // Taken before `used` grows, so it points at the record's first byte: block 2, offset 100 is (2
  // << 40) | 100.
  starts_.push_back((static_cast<std::uint64_t>(blocks_.size() - 1) << kOffsetBits) | block.used);
  block.used += packed.size();
}

// No length is stored: a record ends where the next one in its block starts, or at the block's
// used bytes if it is the last there. `record` must be below size(); it is not checked.
std::string_view RowStore::Record(std::size_t record) const {
  const std::uint64_t start = starts_[record];
  const std::size_t blockIndex = start >> kOffsetBits;
  const std::size_t offset = start & ((std::uint64_t{1} << kOffsetBits) - 1);
  std::size_t end = blocks_[blockIndex].used;
  if (record + 1 < starts_.size() && (starts_[record + 1] >> kOffsetBits) == blockIndex) {
    end = starts_[record + 1] & ((std::uint64_t{1} << kOffsetBits) - 1);
  }
  return {blocks_[blockIndex].bytes.get() + offset, end - offset};
}

std::size_t RowStore::CellCount(std::size_t record) const {
  std::string_view in = Record(record);
  std::size_t count = 0;
  // Even an empty cell has its head byte, so each turn moves forward and empty cells are counted;
  // a row without cells gives 0.
  while (!in.empty()) {
    Next(in);
    ++count;
  }
  return count;
}

// Unpacks the cells before the one asked for, so later cells cost more. The view points into the
// block, whose bytes stay put when more is appended; a cell past the end reads as empty text.
std::string_view RowStore::Text(std::size_t record, std::size_t cell) const {
  std::string_view in = Record(record);
  for (std::size_t c = 0; !in.empty(); ++c) {
    const Packed packed = Next(in);
    if (c == cell) return packed.text;
  }
  return {};
}

void RowStore::Get(std::size_t record, formats::Row& row) const {
  row.clear();
  std::string_view in = Record(record);
  while (!in.empty()) {
    const Packed packed = Next(in);
    formats::Cell& cell = row.emplace_back();
    cell.text.assign(packed.text);
    if (packed.flags & kHasDate) {
      std::int32_t days;
      // Copied out because the packed bytes have no alignment; the byte order is the machine's
      // own, as in Append.
      std::memcpy(&days, packed.date.data(), sizeof days);
      cell.date = std::chrono::sys_days{std::chrono::days{days}};
    }
    if (packed.flags & kHasNumber) {
      double number;
      std::memcpy(&number, packed.number.data(), sizeof number);
      cell.number = number;
    }
    if (packed.more & kMoreTime) {
      std::int32_t seconds;
      std::memcpy(&seconds, packed.time.data(), sizeof seconds);
      cell.time = std::chrono::seconds{seconds};
    }
    cell.format.assign(packed.format);
    cell.uncachedFormula = (packed.more & kMoreUncachedFormula) != 0;
  }
}

// Counts what is reserved, not what is used, so the unfilled ends of blocks and the index's spare
// room are included.
std::size_t RowStore::Capacity() const {
  std::size_t bytes = starts_.capacity() * sizeof(std::uint64_t) + blocks_.capacity() * sizeof(Block);
  for (const Block& block : blocks_) bytes += block.capacity;
  return bytes;
}

}  // namespace yas::classlist
