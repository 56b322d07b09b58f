// SPDX-License-Identifier: GPL-3.0-or-later
// A zip file written from parts deflated ahead of it: what the workbook writer needs to
// stream a million rows and still put the columns' widths, known only at the end, in
// front of them. No Qt.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

namespace yas::formats {

enum class ZipError {
  None,
  Create,    // the file could not be made: no such folder, no permission
  TempFile,  // the temporary file behind a large part could not be written
  Memory,
  Write,  // the file could not be written whole: a full disk, an I/O error
};

// One piece of a zip entry's contents, deflated as it is appended, so a part is never
// held whole. Pieces are separate raw deflate streams; every piece but an entry's last
// ends on a byte boundary without a final block, so pieces made apart can follow one
// another in a single entry and still inflate as one stream.
//
// The compressed bytes stay in memory up to kInMemory, and past that go to an unnamed
// temporary file. The deflate state is made when the first bytes are deflated: a piece
// that ends short (most of a class list's workbook) gets a small window and hash table,
// since a full-size state costs more to set up than such a piece to compress.
class DeflatedPiece {
 public:
  static constexpr std::size_t kInMemory = std::size_t{2} << 20;

  DeflatedPiece();
  ~DeflatedPiece();
  DeflatedPiece(const DeflatedPiece&) = delete;
  DeflatedPiece& operator=(const DeflatedPiece&) = delete;

  void Append(std::string_view text);
  // Ends the piece; `last` for the final piece of its entry.
  void End(bool last);

  ZipError error() const { return error_; }
  std::uint64_t size() const { return size_; }  // before deflating
  std::uint64_t compressedSize() const { return compressedSize_; }
  std::uint32_t crc() const { return static_cast<std::uint32_t>(crc_); }
  // Hands the compressed bytes over in order; false where reading them back failed.
  bool Read(const std::function<bool(const char*, std::size_t)>& sink);

 private:
  bool Start(bool small);
  void Deflate(int flush);
  void Keep(const char* bytes, std::size_t n);
  void Fail(ZipError error);

  z_stream stream_{};
  bool open_ = false;  // the deflate state is made and not ended
  bool ended_ = false;
  std::string pending_;     // text not deflated yet
  std::string compressed_;  // while it fits in memory
  std::FILE* spill_ = nullptr;
  uLong crc_ = 0;
  std::uint64_t size_ = 0;
  std::uint64_t compressedSize_ = 0;
  ZipError error_ = ZipError::None;
};

// A zip file through minizip, its entries made of deflated pieces. Entries carry a fixed
// date (1 January 1980), so the same contents make the same file.
class ZipOut {
 public:
  explicit ZipOut(const std::string& path);
  ~ZipOut();
  ZipOut(const ZipOut&) = delete;
  ZipOut& operator=(const ZipOut&) = delete;

  // One entry from its pieces, in order; the last must have been ended as last.
  void Add(const char* name, std::initializer_list<DeflatedPiece*> pieces);
  // One entry from a short text.
  void Add(const char* name, std::string_view text);
  // Writes the central directory and closes the file. The first failure, if any.
  ZipError Close();

 private:
  void Fail(ZipError error) {
    if (error_ == ZipError::None) error_ = error;
  }

  void* zip_ = nullptr;
  ZipError error_ = ZipError::None;
};

}  // namespace yas::formats
