// SPDX-License-Identifier: GPL-3.0-or-later
// Many records held compactly: every cell's text, with its date or number where it has
// one, packed into shared blocks (a few bytes a cell over the text itself), and read back
// exactly as stored. A class list of 100,000 children fits in about the size of its file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "formats/table.h"

namespace yas::classlist {

class RowStore {
 public:
  void Append(const formats::Row& row);
  // Appends every record of `other`, in order.
  void Append(const RowStore& other);

  std::size_t size() const { return starts_.size(); }
  std::size_t CellCount(std::size_t record) const;
  // The cell's text; empty beyond the record's cells.
  std::string_view Text(std::size_t record, std::size_t cell) const;
  void Get(std::size_t record, formats::Row& row) const;
  // Bytes held, blocks and index together.
  std::size_t Capacity() const;

 private:
  std::string_view Record(std::size_t record) const;
  void AppendPacked(std::string_view packed);

  // Records never straddle blocks; a record larger than a block gets a block of its own.
  static constexpr std::size_t kBlockBytes = 256 * 1024;
  struct Block {
    std::unique_ptr<char[]> bytes;
    std::size_t used = 0;
    std::size_t capacity = 0;
  };
  std::vector<Block> blocks_;
  // Per record: block index in the high 24 bits, offset in the low 40.
  std::vector<std::uint64_t> starts_;
};

}  // namespace yas::classlist
