// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/zip_out.h"

#include <minizip/zip.h>

#include <algorithm>
#include <limits>
#include <new>
#include <vector>

namespace yas::formats {
namespace {

// Compresses text before the archive is written and then assembles each entry from the finished
// bytes. Appended text gathers in a buffer, passes through zlib a chunk at a time and ends up in
// memory or in a temporary file, from which the archive side copies it unchanged. A piece has to
// be ended before it is added to an entry, since until then its sizes and bytes are incomplete.
// The first error sticks: later calls do nothing and Close reports it.
constexpr std::size_t kPendingChunk = 64 * 1024;
constexpr std::size_t kOutChunk = 64 * 1024;
constexpr std::size_t kShortText = 16 * 1024;

}  // namespace

DeflatedPiece::DeflatedPiece() { crc_ = crc32(0L, Z_NULL, 0); }

bool DeflatedPiece::Start(bool small) {
  // Raw deflate (no zlib header), as a zip entry holds it. Small: a 4 KiB window and the
  // smallest hash table, some 10 KiB of state instead of 256.
  if (deflateInit2(&stream_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, small ? -12 : -MAX_WBITS,
                   small ? 1 : 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    Fail(ZipError::Memory);
    return false;
  }
  open_ = true;
  return true;
}

DeflatedPiece::~DeflatedPiece() {
  if (open_) deflateEnd(&stream_);
  if (spill_ != nullptr) std::fclose(spill_);
}

void DeflatedPiece::Fail(ZipError error) {
  if (error_ == ZipError::None) error_ = error;
}

void DeflatedPiece::Append(std::string_view text) {
  if (error_ != ZipError::None || ended_) return;
  // The checksum covers the plain text and is taken here because pending_ is emptied after each
  // deflate.
  crc_ = crc32_z(crc_, reinterpret_cast<const Bytef*>(text.data()), text.size());
  size_ += text.size();
  pending_.append(text);
  if (pending_.size() >= kPendingChunk) Deflate(Z_NO_FLUSH);
}

void DeflatedPiece::End(bool last) {
  // Once ended_ is set, a second End and any later Append are ignored. A piece with no text still
  // goes through Deflate, so it too yields a well-formed stream.
  if (error_ != ZipError::None || ended_) return;
  // A sync flush ends on a byte boundary with an empty stored block that is not final.
  Deflate(last ? Z_FINISH : Z_SYNC_FLUSH);
  if (open_) deflateEnd(&stream_);
  open_ = false;
  ended_ = true;
  // Swapping with an empty string gives the memory back; clear() would keep the capacity.
  std::string().swap(pending_);
}

void DeflatedPiece::Deflate(int flush) {
  // A flush other than Z_NO_FLUSH with no state yet means End came before 64 KiB had gathered, so
  // pending_ is the whole text: 10 KiB gets the small state, 20 KiB the full one.
  if (!open_ && !Start(flush != Z_NO_FLUSH && pending_.size() <= kShortText)) return;
  char out[kOutChunk];
  stream_.next_in = reinterpret_cast<Bytef*>(pending_.data());
  stream_.avail_in = static_cast<uInt>(pending_.size());  // at most a chunk and a cell
  int result = Z_OK;
  // A full output buffer means zlib may hold more, so the loop goes round again. If the output had
  // fitted exactly, the extra round yields 0 bytes, which Keep ignores. Z_FINISH also has to reach
  // Z_STREAM_END.
  do {
    stream_.next_out = reinterpret_cast<Bytef*>(out);
    stream_.avail_out = sizeof out;
    result = deflate(&stream_, flush);
    if (result == Z_STREAM_ERROR) {
      Fail(ZipError::Memory);
      return;
    }
    Keep(out, sizeof out - stream_.avail_out);
  } while (stream_.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
  pending_.clear();
}

void DeflatedPiece::Keep(const char* bytes, std::size_t n) {
  if (n == 0 || error_ != ZipError::None) return;
  compressedSize_ += n;
  // Exactly 2 MiB still stays in memory; the byte after that moves everything so far to the file,
  // and later output follows it there, so the order holds.
  if (spill_ == nullptr && compressed_.size() + n > kInMemory) {
    spill_ = std::tmpfile();
    if (spill_ == nullptr ||
        std::fwrite(compressed_.data(), 1, compressed_.size(), spill_) != compressed_.size()) {
      Fail(ZipError::TempFile);
      return;
    }
    std::string().swap(compressed_);
  }
  if (spill_ == nullptr) {
    try {
      compressed_.append(bytes, n);
    } catch (const std::bad_alloc&) {
      Fail(ZipError::Memory);
    }
  } else if (std::fwrite(bytes, 1, n, spill_) != n) {
    Fail(ZipError::TempFile);
  }
}

bool DeflatedPiece::Read(const std::function<bool(const char*, std::size_t)>& sink) {
  if (spill_ == nullptr) return sink(compressed_.data(), compressed_.size());
  // A stdio stream must be flushed or repositioned between writing and reading; the seek also
  // starts the copy at the first byte.
  if (std::fflush(spill_) != 0 || std::fseek(spill_, 0, SEEK_SET) != 0) return false;
  std::vector<char> buffer(kOutChunk);
  for (;;) {
    const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), spill_);
    if (n > 0 && !sink(buffer.data(), n)) return false;
    // A short read is either the end of the file or an error, and ferror tells which.
    if (n < buffer.size()) return std::ferror(spill_) == 0;
  }
}

ZipOut::ZipOut(const std::string& path) {
  zip_ = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  if (zip_ == nullptr) error_ = ZipError::Create;
}

ZipOut::~ZipOut() {
  if (zip_ != nullptr) zipClose(zip_, nullptr);
}

void ZipOut::Add(const char* name, std::initializer_list<DeflatedPiece*> pieces) {
  if (zip_ == nullptr || error_ != ZipError::None) return;
  std::uint64_t size = 0;
  std::uint64_t compressed = 0;
  uLong crc = crc32(0L, Z_NULL, 0);
  for (DeflatedPiece* piece : pieces) {
    if (piece->error() != ZipError::None) return Fail(piece->error());
    // Combining needs the plain length of the right-hand piece, and the pieces must come in entry
    // order.
    crc = crc32_combine(crc, piece->crc(), static_cast<z_off_t>(piece->size()));
    size += piece->size();
    compressed += piece->compressedSize();
  }
  constexpr std::uint64_t kZip32 = std::numeric_limits<std::uint32_t>::max();
  // The zip format reserves 4,294,967,295 in its 32-bit size fields as the zip64 mark, so that
  // value itself already needs zip64.
  const int zip64 = size >= kZip32 || compressed >= kZip32 ? 1 : 0;
  zip_fileinfo info{};
  // tm_mon stays 0, which is January, as months count from zero.
  info.tmz_date.tm_year = 1980;
  info.tmz_date.tm_mday = 1;
  // Raw: the bytes are deflated already; minizip writes them with the size and CRC given.
  if (zipOpenNewFileInZip3_64(zip_, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, 1, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY,
                              nullptr, 0, zip64) != ZIP_OK) {
    return Fail(ZipError::Write);
  }
  bool written = true;
  for (DeflatedPiece* piece : pieces) {
    written = written && piece->Read([this](const char* bytes, std::size_t n) {
      while (n > 0) {
        const auto step = static_cast<unsigned>(std::min<std::size_t>(n, 1u << 30));
        if (zipWriteInFileInZip(zip_, bytes, step) != ZIP_OK) return false;
        bytes += step;
        n -= step;
      }
      return true;
    });
  }
  // The close comes first in the condition so that the entry is closed even when copying its bytes
  // failed.
  if (zipCloseFileInZipRaw64(zip_, size, crc) != ZIP_OK || !written) Fail(ZipError::Write);
}

void ZipOut::Add(const char* name, std::string_view text) {
  DeflatedPiece piece;
  piece.Append(text);
  piece.End(true);
  Add(name, {&piece});
}

ZipError ZipOut::Close() {
  if (zip_ != nullptr) {
    if (zipClose(zip_, nullptr) != ZIP_OK) Fail(ZipError::Write);
    // zipClose frees the handle, so clearing it keeps the destructor from closing it twice.
    zip_ = nullptr;
  }
  return error_;
}

}  // namespace yas::formats
