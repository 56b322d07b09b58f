// SPDX-License-Identifier: GPL-3.0-or-later
// The .xls reader: the compound file and its workbook stream are checked and walked
// here, and freexl parses a copy that holds only the records it reads, in a form it
// reads safely.
//
// freexl trusts its input: it follows sector chains, counts and string lengths as the
// file gives them, and counts a date's days one at a time. So it never sees the file
// itself. We read the compound file (OLE2), take out the workbook stream and walk its
// records with the limits applied, and write a new stream: the globals freexl needs and
// each worksheet's cells, one record a cell, after a DIMENSIONS record that fits them.
// That stream goes into a plain compound file of our own layout, in a memory file
// (memfd_create) that freexl opens by its /proc/self/fd path: it reads only from a path.
// freexl gives the numbers, the sheets' names and BIFF5 text in its code page. The rest
// comes from our walk: BIFF8 text, shared or not (freexl reads no string that goes on
// over more than one record boundary), booleans and errors (freexl makes them 0 and 1),
// formula results (freexl reads none), times (freexl gives only the text of the time of
// day) and dates (freexl counts their days one at a time, and wrongly after 28.02.2100),
// which are days counted here as the .xlsx reader counts them.
#include <fcntl.h>
#include <freexl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "formats/cell_values.h"
#include "formats/utf8.h"
#include "formats/xls.h"

namespace yas::formats {
namespace {

using Kind = FormatError::Kind;
using namespace std::chrono;

// ---- Messages

FormatError NotAWorkbook() { return {Kind::NotAList, "Dosya bir Excel 97–2003 (.xls) çalışma kitabı değil."}; }

FormatError Broken(std::string_view why) {
  return {Kind::Malformed, "Excel 97–2003 çalışma kitabı bozuk: " + std::string(why)};
}

FormatError TooLarge(std::string what) { return {Kind::TooLarge, std::move(what)}; }

std::string SizeText(std::size_t bytes) {
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MB";
  return std::to_string(bytes) + " bayt";
}

std::string CellName(std::uint32_t row, std::uint32_t column) {
  std::string name;
  for (std::uint32_t c = column + 1; c > 0; c = (c - 1) / 26) {
    name.insert(name.begin(), static_cast<char>('A' + (c - 1) % 26));
  }
  return name + std::to_string(row + 1);
}

// ---- Little-endian fields

std::uint16_t U16(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1])
                                                                                << 8);
}

std::uint32_t U32(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint32_t>(U16(bytes, at)) | static_cast<std::uint32_t>(U16(bytes, at + 2)) << 16;
}

std::uint64_t U64(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint64_t>(U32(bytes, at)) | static_cast<std::uint64_t>(U32(bytes, at + 4)) << 32;
}

double F64(std::string_view bytes, std::size_t at) { return std::bit_cast<double>(U64(bytes, at)); }

void Put16(std::string& out, std::uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

void Set32(std::string& out, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// ---- The compound file (OLE2, "Compound File Binary Format")

constexpr std::string_view kOle2Magic{"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8};
constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;  // also "no stream" in the directory
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFatSector = 0xFFFFFFFD;
constexpr std::uint32_t kDifatSector = 0xFFFFFFFC;
constexpr std::size_t kHeaderFatEntries = 109;
constexpr std::size_t kMiniSector = 64;

FormatError BrokenContainer() { return Broken("dosya yapısı (OLE2) tutarsız ya da dosya yarım."); }

// The file's sectors: sector n starts at (n + 1) * size; one that the file's end cuts
// short reads as if padded with zeros.
struct Sectors {
  std::string_view file;
  std::size_t size;
  std::uint64_t count;

  void Append(std::string& out, std::uint32_t id, std::size_t bytes) const {
    const std::size_t start = (static_cast<std::size_t>(id) + 1) * size;
    const std::size_t present = std::min(bytes, file.size() - start);
    out.append(file.substr(start, present));
    out.append(bytes - present, '\0');
  }
};

// Follows a chain through `table` from `start` for `length` bytes in sectors of
// `sectorSize`, of which there are `sectorCount`; `append` copies one. Nothing is read
// beyond the sectors the length needs, so a looping chain ends too.
template <typename AppendSector>
std::optional<std::string> ReadChain(const std::vector<std::uint32_t>& table, std::uint32_t start, std::uint64_t length,
                                     std::size_t sectorSize, std::uint64_t sectorCount, AppendSector append) {
  const std::uint64_t needed = (length + sectorSize - 1) / sectorSize;
  if (needed > sectorCount) return std::nullopt;
  std::string out;
  out.reserve(static_cast<std::size_t>(length));
  std::uint32_t id = start;
  for (std::uint64_t i = 0; i < needed; ++i) {
    if (id >= sectorCount) return std::nullopt;
    append(out, id, static_cast<std::size_t>(std::min<std::uint64_t>(sectorSize, length - out.size())));
    id = id < table.size() ? table[id] : kFreeSector;
  }
  return out;
}

// A chain whose length only its end marker tells (the directory, the mini FAT).
std::optional<std::string> ReadWholeChain(const Sectors& sectors, const std::vector<std::uint32_t>& fat,
                                          std::uint32_t start) {
  std::string out;
  for (std::uint32_t id = start; id != kEndOfChain; id = fat[id]) {
    if (id >= sectors.count || id >= fat.size() || out.size() / sectors.size >= sectors.count) {
      return std::nullopt;
    }
    sectors.Append(out, id, sectors.size);
  }
  return out;
}

bool NameIs(std::string_view entry, std::string_view name) {
  const std::size_t bytes = U16(entry, 64);
  if (bytes != (name.size() + 1) * 2) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    std::uint16_t unit = U16(entry, 2 * i);
    if (unit >= 'a' && unit <= 'z') unit = static_cast<std::uint16_t>(unit - 'a' + 'A');
    const char want = name[i] >= 'a' && name[i] <= 'z' ? static_cast<char>(name[i] - 'a' + 'A') : name[i];
    if (unit != static_cast<unsigned char>(want)) return false;
  }
  return true;
}

// The workbook stream ("Workbook" in BIFF8, "Book" in BIFF5) of a compound file.
std::variant<std::string, FormatError> WorkbookStream(std::string_view file) {
  if (file.size() < 512) return BrokenContainer();
  const std::string_view header = file.substr(0, 512);
  const std::uint16_t shift = U16(header, 30);
  if ((shift != 9 && shift != 12) || U16(header, 32) != 6) return BrokenContainer();
  const std::size_t size = std::size_t{1} << shift;
  if (file.size() <= size) return BrokenContainer();
  const Sectors sectors{file, size, (file.size() - 1) / size};  // those that start inside the file
  const std::size_t perSector = size / 4;

  // The FAT's own sectors: 109 listed in the header, the rest in the DIFAT chain, whose
  // sectors each end with the next one's number.
  const std::uint32_t fatSectors = U32(header, 44);
  if (fatSectors == 0 || fatSectors > sectors.count) return BrokenContainer();
  std::vector<std::uint32_t> fatIds;
  for (std::size_t i = 0; i < std::min<std::size_t>(kHeaderFatEntries, fatSectors); ++i) {
    fatIds.push_back(U32(header, 76 + 4 * i));
  }
  std::uint32_t difat = U32(header, 68);
  while (fatIds.size() < fatSectors) {
    if (difat >= sectors.count) return BrokenContainer();
    std::string block;
    sectors.Append(block, difat, size);
    for (std::size_t i = 0; i + 1 < perSector && fatIds.size() < fatSectors; ++i) fatIds.push_back(U32(block, 4 * i));
    difat = U32(block, size - 4);
  }
  std::vector<std::uint32_t> fat;
  fat.reserve(fatIds.size() * perSector);
  for (const std::uint32_t id : fatIds) {
    if (id >= sectors.count) return BrokenContainer();
    std::string block;
    sectors.Append(block, id, size);
    for (std::size_t i = 0; i < perSector; ++i) fat.push_back(U32(block, 4 * i));
  }

  const auto directory = ReadWholeChain(sectors, fat, U32(header, 48));
  if (!directory || directory->size() < 128) return BrokenContainer();
  const std::string_view root = std::string_view(*directory).substr(0, 128);
  if (root[66] != 5) return BrokenContainer();
  std::optional<std::string_view> workbook;
  for (std::size_t at = 128; at + 128 <= directory->size(); at += 128) {
    const std::string_view entry = std::string_view(*directory).substr(at, 128);
    if (entry[66] != 2) continue;
    if (NameIs(entry, "Workbook")) {
      workbook = entry;
      break;
    }
    if (NameIs(entry, "Book") && !workbook) workbook = entry;
  }
  if (!workbook) return NotAWorkbook();

  // Version 3 files keep only the low half of a stream's size; the high half may be junk.
  const bool version3 = shift == 9;
  const auto streamSize = [&](std::string_view entry) {
    return version3 ? std::uint64_t{U32(entry, 120)} : U64(entry, 120);
  };
  const std::uint64_t length = streamSize(*workbook);
  if (length > file.size()) return BrokenContainer();
  const auto fromFile = [&](std::string& out, std::uint32_t id, std::size_t bytes) { sectors.Append(out, id, bytes); };
  std::optional<std::string> stream;
  if (length < U32(header, 56)) {
    // Below the cutoff a stream lives in the mini stream, in 64-byte sectors that the
    // mini FAT chains; the mini stream itself is the root entry's stream.
    const auto miniFatBytes = ReadWholeChain(sectors, fat, U32(header, 60));
    const std::uint64_t containerLength = streamSize(root);
    if (!miniFatBytes || containerLength > file.size()) return BrokenContainer();
    const auto container = ReadChain(fat, U32(root, 116), containerLength, size, sectors.count, fromFile);
    if (!container) return BrokenContainer();
    std::vector<std::uint32_t> miniFat;
    for (std::size_t at = 0; at + 4 <= miniFatBytes->size(); at += 4) miniFat.push_back(U32(*miniFatBytes, at));
    const auto fromContainer = [&](std::string& out, std::uint32_t id, std::size_t bytes) {
      out.append(*container, id * kMiniSector, bytes);
    };
    stream =
        ReadChain(miniFat, U32(*workbook, 116), length, kMiniSector, container->size() / kMiniSector, fromContainer);
  } else {
    stream = ReadChain(fat, U32(*workbook, 116), length, size, sectors.count, fromFile);
  }
  if (!stream) return BrokenContainer();
  return std::move(*stream);
}

// A compound file of the plainest layout around one "Workbook" stream: 512-byte
// sectors, the FAT first, the DIFAT (past 109 FAT sectors) next, one directory sector,
// then the stream, padded with zeros to whole sectors and at least 4096 bytes so that
// no reader looks for it in a mini stream. This is all of it but the stream and its
// padding, which go after it: `padded` bytes.
struct CompoundHead {
  std::string bytes;
  std::size_t padded;
};

CompoundHead CompoundFile(std::size_t streamBytes) {
  constexpr std::size_t kSector = 512;
  constexpr std::size_t kPerSector = kSector / 4;
  const std::size_t padded = std::max<std::size_t>((streamBytes + kSector - 1) / kSector * kSector, 4096);
  const std::size_t streamSectors = padded / kSector;
  std::size_t fatCount = 1;
  std::size_t difatCount = 0;
  for (;;) {
    const std::size_t total = fatCount + difatCount + 1 + streamSectors;
    const std::size_t needFat = (total + kPerSector - 1) / kPerSector;
    const std::size_t needDifat =
        needFat > kHeaderFatEntries ? (needFat - kHeaderFatEntries + kPerSector - 2) / (kPerSector - 1) : 0;
    if (needFat == fatCount && needDifat == difatCount) break;
    fatCount = needFat;
    difatCount = needDifat;
  }
  const auto id = [](std::size_t n) { return static_cast<std::uint32_t>(n); };
  const std::size_t directory = fatCount + difatCount;
  const std::size_t first = directory + 1;

  std::vector<std::uint32_t> fat(fatCount * kPerSector, kFreeSector);
  for (std::size_t i = 0; i < fatCount; ++i) fat[i] = kFatSector;
  for (std::size_t i = 0; i < difatCount; ++i) fat[fatCount + i] = kDifatSector;
  fat[directory] = kEndOfChain;
  for (std::size_t i = 0; i < streamSectors; ++i) {
    fat[first + i] = i + 1 < streamSectors ? id(first + i + 1) : kEndOfChain;
  }

  std::string out;
  out.reserve(first * kSector + kSector);
  out.append(kOle2Magic);
  out.append(16, '\0');  // class id
  Put16(out, 0x003E);    // minor version
  Put16(out, 3);         // major version: 512-byte sectors
  Put16(out, 0xFFFE);    // little-endian
  Put16(out, 9);         // sector shift
  Put16(out, 6);         // mini sector shift
  out.append(6, '\0');
  Put32(out, 0);  // directory sectors (always 0 in version 3)
  Put32(out, id(fatCount));
  Put32(out, id(directory));
  Put32(out, 0);  // transaction signature
  Put32(out, 4096);
  Put32(out, kEndOfChain);  // no mini FAT
  Put32(out, 0);
  Put32(out, difatCount > 0 ? id(fatCount) : kEndOfChain);
  Put32(out, id(difatCount));
  for (std::size_t i = 0; i < kHeaderFatEntries; ++i) Put32(out, i < fatCount ? id(i) : kFreeSector);
  out.resize(kSector, '\0');

  for (const std::uint32_t entry : fat) Put32(out, entry);
  for (std::size_t d = 0; d < difatCount; ++d) {
    for (std::size_t i = 0; i + 1 < kPerSector; ++i) {
      const std::size_t listed = kHeaderFatEntries + d * (kPerSector - 1) + i;
      Put32(out, listed < fatCount ? id(listed) : kFreeSector);
    }
    Put32(out, d + 1 < difatCount ? id(fatCount + d + 1) : kEndOfChain);
  }

  const auto entry = [&](std::u16string_view name, std::uint8_t type, std::uint32_t child, std::uint32_t start,
                         std::uint32_t length) {
    const std::size_t at = out.size();
    for (const char16_t c : name) Put16(out, c);
    out.resize(at + 64, '\0');
    Put16(out, name.empty() ? 0 : static_cast<std::uint32_t>((name.size() + 1) * 2));
    out += static_cast<char>(type);
    out += static_cast<char>(type == 0 ? 0 : 1);  // black
    Put32(out, kFreeSector);                      // left sibling
    Put32(out, kFreeSector);                      // right sibling
    Put32(out, child);
    out.resize(at + 116, '\0');
    Put32(out, start);
    Put32(out, length);
    Put32(out, 0);
  };
  entry(u"Root Entry", 5, 1, kEndOfChain, 0);
  entry(u"Workbook", 2, kFreeSector, id(first), id(padded));
  entry(u"", 0, kFreeSector, 0, 0);
  entry(u"", 0, kFreeSector, 0, 0);
  return {std::move(out), padded};
}

// ---- The workbook stream (BIFF)

enum Record : std::uint16_t {
  kFormula = 0x0006,
  kEof = 0x000A,
  kDateMode = 0x0022,
  kFilePass = 0x002F,
  kContinue = 0x003C,
  kCodePage = 0x0042,
  kBoundSheet = 0x0085,
  kMulRk = 0x00BD,
  kRString = 0x00D6,
  kXf = 0x00E0,
  kSst = 0x00FC,
  kLabelSst = 0x00FD,
  kDimensions = 0x0200,
  kNumber = 0x0203,
  kLabel = 0x0204,
  kBoolErr = 0x0205,
  kString = 0x0207,
  kRk = 0x027E,
  kFormat = 0x041E,
  kBof = 0x0809,
};

// freexl reads a record into a buffer of this size and takes a longer one for the end.
constexpr std::size_t kMaxRecord = 8224;
// freexl's own bounds on the XF and date-format records it keeps (it counts XFs past its
// table and then reads beyond it).
constexpr std::size_t kFreexlMaxXfs = 8192;
constexpr std::size_t kFreexlMaxFormats = 2048;
constexpr std::uint32_t kColumns = 256;

struct BiffRecord {
  std::uint16_t type = 0;
  std::string_view data;
  std::size_t offset = 0;
};

class Records {
 public:
  explicit Records(std::string_view stream, std::size_t from = 0) : stream_(stream), pos_(from) {}
  std::size_t position() const { return pos_; }

  // The next record; nullopt at the end (a record of type and length zero is freexl's
  // end too: it is how the padding after the last record reads).
  std::optional<BiffRecord> Next(std::optional<FormatError>& error) {
    if (pos_ + 4 > stream_.size()) return std::nullopt;
    const std::uint16_t type = U16(stream_, pos_);
    const std::uint16_t length = U16(stream_, pos_ + 2);
    if (type == 0 && length == 0) return std::nullopt;
    if (length > kMaxRecord) {
      error = Broken("bir kaydı çok uzun.");
      return std::nullopt;
    }
    if (pos_ + 4 + length > stream_.size()) {
      error = Broken("son kaydı yarım kalmış.");
      return std::nullopt;
    }
    BiffRecord record{type, stream_.substr(pos_ + 4, length), pos_};
    pos_ += 4 + std::size_t{length};
    return record;
  }

  std::optional<std::uint16_t> PeekType() const {
    if (pos_ + 4 > stream_.size()) return std::nullopt;
    return U16(stream_, pos_);
  }

 private:
  std::string_view stream_;
  std::size_t pos_;
};

void Emit(std::string& out, std::uint16_t type, std::string_view payload) {
  Put16(out, type);
  Put16(out, static_cast<std::uint32_t>(payload.size()));
  out.append(payload);
}

// Excel 2.x to 4.x kept a worksheet as a bare BIFF stream, these its first records.
bool IsOldBof(std::uint16_t type) { return type == 0x0009 || type == 0x0209 || type == 0x0409; }

FormatError OldVersion() {
  return {Kind::Malformed,
          "Bu Excel sürümünün (Excel 2.x–4.x) dosyaları okunamıyor; dosyayı Excel 97–2003 ya da .xlsx olarak "
          "yeniden kaydedin."};
}

// What a number format makes of a number in freexl: it looks for the letters alone, in
// any case and anywhere in the code.
enum class Shows : std::uint8_t { Number, Date, DateTime, Time };

Shows ClassifyFormat(std::u16string_view code) {
  bool y = false, m = false, d = false, h = false, s = false;
  for (const char16_t c : code) {
    if (c == 0) break;  // freexl reads the code as a C string
    switch (c | 0x20) {
      case 'y':
        y = true;
        break;
      case 'm':
        m = true;
        break;
      case 'd':
        d = true;
        break;
      case 'h':
        h = true;
        break;
      case 's':
        s = true;
        break;
      default:
        break;
    }
  }
  if (y && m && d && h) return Shows::DateTime;
  if ((y && m) || (m && d)) return Shows::Date;
  if ((h && m) || (m && s)) return Shows::Time;
  return Shows::Number;
}

Shows BuiltinFormat(std::uint16_t id) {
  if (id >= 14 && id <= 17) return Shows::Date;
  if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47)) return Shows::Time;
  if (id == 22) return Shows::DateTime;
  return Shows::Number;
}

// A string as BIFF8 stores it (XLUnicodeString and its rich form): the character count,
// a flags byte (bit 0: two bytes a character; bit 3: formatting runs follow; bit 2:
// extension data follows), the sizes of what follows, the characters.
struct BiffString {
  std::uint16_t count = 0;
  bool wide = false;
  std::string_view chars;  // as stored, count * (wide ? 2 : 1) bytes
};

// The string at `at`; nullopt if the record ends before its characters do. BIFF5
// strings are a count and bytes in the code page; `countBytes` is the size of the count.
std::optional<BiffString> StringAt(std::string_view data, std::size_t at, bool biff8, std::size_t countBytes = 2) {
  if (data.size() < at + countBytes) return std::nullopt;
  BiffString string;
  string.count = countBytes == 2 ? U16(data, at) : static_cast<std::uint8_t>(data[at]);
  at += countBytes;
  if (biff8) {
    if (data.size() < at + 1) return std::nullopt;
    const auto flags = static_cast<std::uint8_t>(data[at]);
    string.wide = (flags & 0x01) != 0;
    at += 1 + ((flags & 0x08) ? 2 : 0) + ((flags & 0x04) ? 4 : 0);
  }
  const std::size_t bytes = std::size_t{string.count} * (string.wide ? 2 : 1);
  if (data.size() < at || data.size() - at < bytes) return std::nullopt;
  string.chars = data.substr(at, bytes);
  return string;
}

std::u16string Units(const BiffString& string) {
  std::u16string units;
  for (std::size_t i = 0; i < string.count; ++i) {
    units += string.wide ? static_cast<char16_t>(U16(string.chars, 2 * i))
                         : static_cast<char16_t>(static_cast<unsigned char>(string.chars[i]));
  }
  return units;
}

// UTF-16 code units as UTF-8; a surrogate without its pair, and U+0000, become U+FFFD.
void AppendUnits(std::string& out, std::u16string_view units) {
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t c = units[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
    } else if ((c >= 0xD800 && c <= 0xDFFF) || c == 0) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
}

// Texts as UTF-8, one after another in one buffer: 8 bytes over each text's own, where a
// std::string of its own would take 32.
class Texts {
 public:
  std::uint32_t Add(std::u16string_view units) {
    AppendUnits(bytes_, units);
    ends_.push_back(bytes_.size());
    return static_cast<std::uint32_t>(ends_.size() - 1);
  }
  std::string_view operator[](std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(bytes_).substr(begin, ends_[i] - begin);
  }
  std::size_t size() const { return ends_.size(); }

 private:
  std::string bytes_;
  std::vector<std::size_t> ends_;
};

// The shared strings (SST and the CONTINUE records after it) as UTF-8. A string's
// characters may go on over any number of records, each continuation starting with a
// flags byte of its own; its formatting runs and extension data, which we skip, may too.
// freexl reads only strings that cross at most one record boundary, so we read them all
// here. A table that ends early leaves the rest out: cells that use them are errors.
std::optional<FormatError> SharedStrings(const std::vector<std::string_view>& parts, std::size_t maxStrings,
                                         Texts& strings) {
  const auto broken = [] { return Broken("paylaşılan metin tablosu tutarsız."); };
  if (parts[0].size() < 8) return broken();
  const std::uint32_t count = U32(parts[0], 4);
  if (count > maxStrings) {
    return TooLarge("Çalışma kitabında çok fazla paylaşılan metin var (en çok " + std::to_string(maxStrings) + ").");
  }
  std::size_t part = 0;
  std::size_t at = 8;
  const auto nextPart = [&] {
    if (part + 1 == parts.size()) return false;
    ++part;
    at = 0;
    return true;
  };
  while (strings.size() < count) {
    if (at == parts[part].size() && !nextPart()) break;
    std::string_view data = parts[part];
    if (data.size() - at < 3) return broken();
    std::size_t left = U16(data, at);
    auto flags = static_cast<std::uint8_t>(data[at + 2]);
    const std::size_t header = 3 + ((flags & 0x08) ? 2 : 0) + ((flags & 0x04) ? 4 : 0);
    if (data.size() - at < header) return broken();
    std::uint64_t skip = 0;
    if (flags & 0x08) skip += 4u * U16(data, at + 3);
    if (flags & 0x04) skip += U32(data, at + 3 + ((flags & 0x08) ? 2 : 0));
    at += header;
    std::u16string units;
    while (left > 0) {
      const std::size_t width = (flags & 0x01) ? 2 : 1;
      const std::size_t take = std::min(left, (data.size() - at) / width);
      for (std::size_t i = 0; i < take; ++i, at += width) {
        units += width == 2 ? static_cast<char16_t>(U16(data, at))
                            : static_cast<char16_t>(static_cast<unsigned char>(data[at]));
      }
      left -= take;
      if (left == 0) break;
      if (!nextPart()) return std::nullopt;  // cut off in the middle: the table ends here
      data = parts[part];
      if (data.empty()) continue;
      flags = static_cast<std::uint8_t>(data[0]);
      at = 1;
    }
    strings.Add(units);
    while (skip > 0) {
      const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(skip, parts[part].size() - at));
      at += step;
      skip -= step;
      if (skip > 0 && !nextPart()) break;
    }
  }
  return std::nullopt;
}

// A cell freexl does not give, or gives otherwise: we make it from our own walk.
struct Overlay {
  enum class What : std::uint8_t { Boolean, Error, Number, Date, DateTime, Text, Unread };
  std::uint32_t key;  // row * 256 + column
  What what;
  std::uint8_t code;  // the boolean, or the error code
  union {
    double number;
    std::uint32_t index;  // of the text, in Prepared::texts
  };
};
static_assert(sizeof(Overlay) == 16);

std::uint32_t CellKey(std::uint32_t row, std::uint32_t column) { return row * kColumns + column; }

struct PreparedSheet {
  std::vector<Overlay> overlays;  // sorted by key, one a cell
};

struct Prepared {
  std::string stream;  // what freexl reads
  bool date1904 = false;
  std::vector<PreparedSheet> sheets;
  Texts texts;  // the shared strings, then the BIFF8 cells' own texts
};

// The walk over the workbook stream that writes freexl's copy.
class Preparer {
 public:
  Preparer(std::string_view stream, const XlsLimits& limits) : stream_(stream), limits_(limits) {}

  std::variant<Prepared, FormatError> Run() {
    Records records(stream_);
    std::optional<FormatError> error;
    const auto bof = records.Next(error);
    if (!bof) return error ? *error : Broken("çalışma kitabı akışı boş.");
    if (IsOldBof(bof->type)) return OldVersion();
    if (bof->type != kBof || bof->data.size() < 4) return Broken("çalışma kitabı akışı tanınmıyor.");
    const std::uint16_t version = U16(bof->data, 0);
    if (version != 0x0600 && version != 0x0500) return Broken("çalışma kitabı akışı tanınmıyor.");
    biff8_ = version == 0x0600;
    if (auto failure = ReadGlobals(records, bof->data)) return *failure;
    ClassifyXfs();
    if (auto failure = FindSubstreams(records)) return *failure;
    return Write();
  }

 private:
  struct Sheet {
    std::uint32_t offset;  // of its BOF in the stream
    BiffString name;
    std::string ownName;  // where the file gives none
    std::uint8_t visibility;
  };
  struct Substream {
    std::string_view bof;
    std::size_t begin;  // the record after the BOF
  };

  std::optional<FormatError> ReadGlobals(Records& records, std::string_view bof) {
    globalsBof_ = bof;
    std::optional<FormatError> error;
    std::size_t allSheets = 0;
    const std::size_t maxSheets = std::min<std::size_t>(limits_.maxSheets, 0xFFFF);
    while (const auto record = records.Next(error)) {
      const std::string_view data = record->data;
      switch (record->type) {
        case kEof:
          return std::nullopt;
        case kFilePass:
          return FormatError{Kind::Malformed,
                             "Excel 97–2003 çalışma kitabı parolayla korunuyor; Excel'de parolayı kaldırıp "
                             "yeniden kaydedin."};
        case kBof:
          return Broken("çalışma kitabının genel bölümü bitmeden bir sayfa başlıyor.");
        case kCodePage:
          if (data.size() < 2) return Broken("kod sayfası kaydı kısa.");
          codePage_ = U16(data, 0);
          break;
        case kDateMode:
          if (data.size() < 2) return Broken("tarih sistemi kaydı kısa.");
          date1904_ = U16(data, 0) != 0;
          break;
        case kBoundSheet: {
          if (++allSheets > maxSheets) {
            return TooLarge("Çalışma kitabında çok fazla sayfa var (en çok " + std::to_string(maxSheets) + ").");
          }
          const auto name = data.size() >= 6 ? StringAt(data, 6, biff8_, 1) : std::nullopt;
          if (!name) return Broken("sayfa listesindeki bir kayıt kısa.");
          if (static_cast<std::uint8_t>(data[5]) != 0) break;  // a chart, macro or module sheet
          Sheet sheet{U32(data, 0), *name, {}, static_cast<std::uint8_t>(data[4])};
          if (name->count == 0) {
            sheet.ownName = "Sayfa" + std::to_string(sheets_.size() + 1);
          }
          sheets_.push_back(std::move(sheet));
          break;
        }
        case kFormat: {
          const auto code = data.size() >= 2 ? StringAt(data, 2, biff8_, biff8_ ? 2 : 1) : std::nullopt;
          if (!code) return Broken("sayı biçimi kaydı kısa.");
          const Shows shows = ClassifyFormat(Units(*code));
          if (shows != Shows::Number && formats_.size() < kFreexlMaxFormats) {
            formats_.emplace_back(U16(data, 0), shows);
          }
          break;
        }
        case kXf:
          if (data.size() < 4) return Broken("hücre biçimi (XF) kaydı kısa.");
          if (xfFormats_.size() < kFreexlMaxXfs) xfFormats_.push_back(U16(data, 2));
          break;
        case kSst: {
          if (!sst_.empty()) return Broken("iki paylaşılan metin tablosu var.");
          sst_.push_back(data);
          while (records.PeekType() == kContinue) {
            const auto part = records.Next(error);
            if (!part) return error;
            sst_.push_back(part->data);
          }
          if (auto failure = SharedStrings(sst_, limits_.maxSharedStrings, texts_)) return failure;
          strings_ = texts_.size();
          break;
        }
        default:
          break;
      }
    }
    return error ? error : Broken("çalışma kitabının genel bölümü yarım kalmış.");
  }

  // Where each substream begins, by the offset of its BOF: the sheets name them so.
  std::optional<FormatError> FindSubstreams(Records& records) {
    std::optional<FormatError> error;
    int depth = 0;
    while (const auto record = records.Next(error)) {
      if (record->type == kBof) {
        if (depth++ == 0) substreams_.emplace(record->offset, Substream{record->data, records.position()});
      } else if (record->type == kEof && depth > 0) {
        --depth;
      }
    }
    return error;
  }

  // What each XF makes of a number, as freexl will see it: a built-in date or time
  // format by its number, else the first date or time format of that number.
  void ClassifyXfs() {
    for (const std::uint16_t format : xfFormats_) {
      Shows shows = BuiltinFormat(format);
      if (shows == Shows::Number) {
        const auto found =
            std::find_if(formats_.begin(), formats_.end(), [&](const auto& entry) { return entry.first == format; });
        if (found != formats_.end()) shows = found->second;
      }
      xfShows_.push_back(shows);
    }
  }

  Shows ShowsOf(std::uint16_t xf) const { return xf < xfShows_.size() ? xfShows_[xf] : Shows::Number; }

  // One worksheet's cells: those freexl reads go to `cells` as records, the others to
  // the sheet's overlays; `rows` and `columns` grow to hold them all.
  class SheetWriter {
   public:
    SheetWriter(Preparer& owner, PreparedSheet& sheet) : owner_(owner), sheet_(sheet) {}

    std::optional<FormatError> Read(std::size_t begin) {
      Records records(owner_.stream_, begin);
      std::optional<FormatError> error;
      int depth = 1;
      while (const auto record = records.Next(error)) {
        if (record->type == kBof) ++depth;
        if (record->type == kEof && --depth == 0) break;
        if (depth != 1) continue;  // a chart inside the sheet
        if (auto failure = Take(*record)) return failure;
      }
      if (error) return error;
      if (pending_) Add(pending_->row, pending_->column, Overlay::What::Unread, 0, 0);
      return std::nullopt;
    }

    std::string cells;
    std::uint32_t rows = 0;
    std::uint32_t columns = 0;

   private:
    struct Place {
      std::uint32_t row;
      std::uint32_t column;
      std::uint16_t xf;
    };

    std::optional<FormatError> Take(const BiffRecord& record) {
      const std::string_view data = record.data;
      const bool biff8 = owner_.biff8_;
      const auto place = [&](std::size_t minimum) -> std::optional<Place> {
        if (data.size() < minimum) return std::nullopt;
        return Place{U16(data, 0), U16(data, 2), U16(data, 4)};
      };
      const auto isCell = record.type == kNumber || record.type == kRk || record.type == kMulRk ||
                          record.type == kLabel || record.type == kRString || record.type == kLabelSst ||
                          record.type == kBoolErr || record.type == kFormula || record.type == 0x0201 ||
                          record.type == 0x00BE;
      if (isCell && pending_) {
        Add(pending_->row, pending_->column, Overlay::What::Unread, 0, 0);
        pending_.reset();
      }
      const auto shortRecord = [] { return Broken("bir hücre kaydı kısa."); };
      // The first record for a cell is the one that counts: freexl would keep the last
      // and lose track of the memory it took for the first.
      const auto claim = [&](const Place& at, auto&& then) -> std::optional<FormatError> {
        if (at.column >= kColumns) {
          return Broken(std::to_string(at.column + 1) + ". sütunda bir hücre var (en çok 256).");
        }
        if (!owner_.Claim(CellKey(at.row, at.column))) return std::nullopt;
        rows = std::max(rows, at.row + 1);
        columns = std::max(columns, at.column + 1);
        return then();
      };
      switch (record.type) {
        case kNumber: {
          const auto at = place(14);
          if (!at) return shortRecord();
          return claim(*at, [&] { return Number(*at, F64(data, 6)); });
        }
        case kRk: {
          const auto at = place(10);
          if (!at) return shortRecord();
          return claim(*at, [&] { return Number(*at, RkValue(U32(data, 6))); });
        }
        case kMulRk: {
          if (data.size() < 12 || (data.size() - 6) % 6 != 0) return shortRecord();
          const std::size_t count = (data.size() - 6) / 6;
          const std::uint32_t first = U16(data, 2);
          if (std::size_t{U16(data, data.size() - 2)} != first + count - 1) {
            return Broken("bir hücre kaydı tutarsız.");
          }
          for (std::size_t i = 0; i < count; ++i) {
            const Place at{U16(data, 0), static_cast<std::uint32_t>(first + i), U16(data, 4 + 6 * i)};
            if (auto failure = claim(at, [&] { return Number(at, RkValue(U32(data, 6 + 6 * i))); })) return failure;
          }
          return std::nullopt;
        }
        case kLabel:
        case kRString: {
          const auto at = place(8);
          const auto text = at ? StringAt(data, 6, biff8) : std::nullopt;
          if (!text) return shortRecord();
          return claim(*at, [&] { return Label(*at, *text); });
        }
        case kLabelSst: {
          const auto at = place(10);
          if (!at) return shortRecord();
          if (U32(data, 6) >= owner_.strings_) {
            return Broken(CellName(at->row, at->column) + " hücresi olmayan bir paylaşılan metne başvuruyor.");
          }
          return claim(*at, [&] {
            AddText(at->row, at->column, U32(data, 6));
            return std::optional<FormatError>();
          });
        }
        case kBoolErr: {
          const auto at = place(8);
          if (!at) return shortRecord();
          return claim(*at, [&] {
            Add(at->row, at->column, data[7] ? Overlay::What::Error : Overlay::What::Boolean,
                static_cast<std::uint8_t>(data[6]), 0);
            return std::optional<FormatError>();
          });
        }
        case kFormula: {
          const auto at = place(20);
          if (!at) return shortRecord();
          return claim(*at, [&] {
            if (U16(data, 12) != 0xFFFF) return Number(*at, F64(data, 6));
            switch (data[6]) {
              case 0:
                pending_ = *at;
                break;  // the text follows in a STRING record
              case 1:
                Add(at->row, at->column, Overlay::What::Boolean, static_cast<std::uint8_t>(data[8]), 0);
                break;
              case 2:
                Add(at->row, at->column, Overlay::What::Error, static_cast<std::uint8_t>(data[8]), 0);
                break;
              default:
                break;  // an empty text
            }
            return std::optional<FormatError>();
          });
        }
        case kString: {
          if (!pending_) return std::nullopt;
          const Place at = *pending_;
          pending_.reset();
          const auto text = StringAt(data, 0, biff8);
          // A text longer than one record goes on in CONTINUE records, and a BIFF5 LABEL
          // of it would not fit freexl's record buffer.
          if (!text || (!biff8 && 6 + 2 + text->chars.size() > kMaxRecord)) {
            Add(at.row, at.column, Overlay::What::Unread, 0, 0);
            return std::nullopt;
          }
          return Label(at, *text);
        }
        default:
          return std::nullopt;
      }
    }

    static double RkValue(std::uint32_t rk) {
      double value = (rk & 0x02) ? static_cast<double>(static_cast<std::int32_t>(rk) >> 2)
                                 : std::bit_cast<double>(std::uint64_t{rk & 0xFFFFFFFCu} << 32);
      if (rk & 0x01) value /= 100;
      return value;
    }

    // BIFF8 text is UTF-16 and read here; BIFF5 text is in the workbook's code page,
    // which freexl converts.
    std::optional<FormatError> Label(const Place& at, const BiffString& text) {
      if (text.count == 0) return std::nullopt;  // freexl takes an empty text for an attack
      if (owner_.biff8_) {
        AddText(at.row, at.column, owner_.texts_.Add(Units(text)));
        return std::nullopt;
      }
      std::string payload;
      Put16(payload, at.row);
      Put16(payload, at.column);
      Put16(payload, at.xf);
      Put16(payload, text.count);
      payload.append(text.chars);
      Emit(cells, kLabel, payload);
      return std::nullopt;
    }

    std::optional<FormatError> Number(const Place& at, double value) {
      if (!std::isfinite(value)) {
        Add(at.row, at.column, Overlay::What::Error, 0x24, 0);  // #NUM!
        return std::nullopt;
      }
      switch (owner_.ShowsOf(at.xf)) {
        case Shows::Number:
          break;
        case Shows::Time:
          Add(at.row, at.column, Overlay::What::Number, 0, value);
          return std::nullopt;
        case Shows::Date:
          Add(at.row, at.column, Overlay::What::Date, 0, value);
          return std::nullopt;
        case Shows::DateTime:
          Add(at.row, at.column, Overlay::What::DateTime, 0, value);
          return std::nullopt;
      }
      std::string payload;
      Put16(payload, at.row);
      Put16(payload, at.column);
      Put16(payload, at.xf);
      const auto bits = std::bit_cast<std::uint64_t>(value);
      Put32(payload, static_cast<std::uint32_t>(bits));
      Put32(payload, static_cast<std::uint32_t>(bits >> 32));
      Emit(cells, kNumber, payload);
      return std::nullopt;
    }

    void Add(std::uint32_t row, std::uint32_t column, Overlay::What what, std::uint8_t code, double number) {
      sheet_.overlays.push_back(Overlay{CellKey(row, column), what, code, {number}});
    }

    void AddText(std::uint32_t row, std::uint32_t column, std::uint32_t index) {
      Overlay overlay{CellKey(row, column), Overlay::What::Text, 0, {0}};
      overlay.index = index;
      sheet_.overlays.push_back(overlay);
    }

    Preparer& owner_;
    PreparedSheet& sheet_;
    std::optional<Place> pending_;  // a formula whose text result is still to come
  };

  // Whether the cell was free: the bits grow with the rows a sheet uses.
  bool Claim(std::uint32_t key) {
    const std::size_t word = key / 64;
    const std::uint64_t bit = std::uint64_t{1} << (key % 64);
    if (word >= taken_.size()) taken_.resize(word + 1, 0);
    if (taken_[word] & bit) return false;
    taken_[word] |= bit;
    return true;
  }

  std::variant<Prepared, FormatError> Write() {
    Prepared prepared;
    std::string sheets;
    std::vector<std::uint32_t> starts;
    std::uint64_t cells = 0;
    for (const Sheet& sheet : sheets_) {
      PreparedSheet& out = prepared.sheets.emplace_back();
      SheetWriter writer(*this, out);
      const auto found = substreams_.find(sheet.offset);
      std::string_view bof = globalsBof_;
      if (found != substreams_.end()) {
        bof = found->second.bof;
        if (auto failure = writer.Read(found->second.begin)) return *failure;
      }
      if (!biff8_ && writer.rows > 0xFFFF) return Broken("BIFF5 sayfasında 65535 satırdan çok satır var.");
      cells += std::uint64_t{writer.rows} * writer.columns;
      if (cells > limits_.maxCells) {
        return TooLarge("Çalışma kitabında çok fazla hücre var (en çok " + std::to_string(limits_.maxCells) + ").");
      }
      std::sort(out.overlays.begin(), out.overlays.end(),
                [](const Overlay& a, const Overlay& b) { return a.key < b.key; });
      taken_.clear();

      starts.push_back(static_cast<std::uint32_t>(sheets.size()));
      std::string head(bof.substr(0, std::min<std::size_t>(bof.size(), 16)));
      Set16(head, 2, 0x0010);  // a worksheet
      Emit(sheets, kBof, head);
      std::string dimensions;
      if (biff8_) {
        Put32(dimensions, 0);
        Put32(dimensions, writer.rows);
      } else {
        Put16(dimensions, 0);
        Put16(dimensions, writer.rows);
      }
      Put16(dimensions, 0);
      Put16(dimensions, writer.columns);
      Put16(dimensions, 0);
      Emit(sheets, kDimensions, dimensions);
      sheets += writer.cells;
      Emit(sheets, kEof, {});
    }

    std::string& stream = prepared.stream;
    Emit(stream, kBof, globalsBof_.substr(0, std::min<std::size_t>(globalsBof_.size(), 16)));
    // BIFF8 text is UTF-16 whatever the code page, and freexl refuses one it has no
    // converter for; BIFF5 text needs it.
    if (!biff8_ && codePage_) {
      std::string page;
      Put16(page, *codePage_);
      Emit(stream, kCodePage, page);
    }
    if (date1904_) Emit(stream, kDateMode, std::string_view("\x01\x00", 2));
    // Each date, date-time or time format as the letters that make it so for freexl.
    // BIFF5 ones start with their own length: freexl takes the first character of a
    // BIFF5 code for its length, and the same bytes read right say the same.
    for (const auto& [id, shows] : formats_) {
      const std::string_view letters = shows == Shows::Date ? "ym" : shows == Shows::DateTime ? "ymdh" : "hm";
      std::string format;
      Put16(format, id);
      if (biff8_) {
        Put16(format, static_cast<std::uint32_t>(letters.size()));
        format += '\0';
      } else {
        format += static_cast<char>(letters.size() + 1);
        format += static_cast<char>(letters.size() + 1);
      }
      format += letters;
      Emit(stream, kFormat, format);
    }
    for (const std::uint16_t format : xfFormats_) {
      std::string xf;
      Put16(xf, 0);
      Put16(xf, format);
      Emit(stream, kXf, xf);
    }
    std::vector<std::size_t> offsets;
    for (const Sheet& sheet : sheets_) {
      std::string entry;
      Put32(entry, 0);
      entry += static_cast<char>(sheet.visibility);
      entry += '\0';  // a worksheet
      if (!sheet.ownName.empty()) {
        entry += static_cast<char>(sheet.ownName.size());
        if (biff8_) entry += '\0';
        entry += sheet.ownName;
      } else if (biff8_) {
        // freexl refuses the whole workbook for a name that is not valid UTF-16.
        std::u16string units = Units(sheet.name);
        for (std::size_t i = 0; i < units.size(); ++i) {
          const bool high = units[i] >= 0xD800 && units[i] <= 0xDBFF;
          const bool low = units[i] >= 0xDC00 && units[i] <= 0xDFFF;
          if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            ++i;
          } else if (high || low || units[i] == 0) {
            units[i] = 0xFFFD;
          }
        }
        entry += static_cast<char>(units.size());
        entry += '\1';
        for (const char16_t unit : units) Put16(entry, unit);
      } else {
        entry += static_cast<char>(sheet.name.count);
        entry += sheet.name.chars;
      }
      offsets.push_back(stream.size() + 4);
      Emit(stream, kBoundSheet, entry);
    }
    Emit(stream, kEof, {});
    for (std::size_t i = 0; i < offsets.size(); ++i) {
      Set32(stream, offsets[i], static_cast<std::uint32_t>(stream.size() + starts[i]));
    }
    stream += sheets;
    prepared.texts = std::move(texts_);
    prepared.date1904 = date1904_;
    return prepared;
  }

  static void Set16(std::string& out, std::size_t at, std::uint16_t value) {
    if (out.size() < at + 2) out.resize(at + 2, '\0');
    out[at] = static_cast<char>(value & 0xFF);
    out[at + 1] = static_cast<char>(value >> 8);
  }

  std::string_view stream_;
  const XlsLimits& limits_;
  bool biff8_ = true;
  bool date1904_ = false;
  std::optional<std::uint16_t> codePage_;
  std::string_view globalsBof_;
  std::vector<Sheet> sheets_;
  std::vector<std::pair<std::uint16_t, Shows>> formats_;  // the date and time ones, as freexl keeps them
  std::vector<std::uint16_t> xfFormats_;                  // each XF's number format
  std::vector<Shows> xfShows_;
  std::vector<std::string_view> sst_;  // the SST record and its CONTINUEs
  Texts texts_;
  std::size_t strings_ = 0;  // of texts_, the shared strings
  std::unordered_map<std::size_t, Substream> substreams_;
  std::vector<std::uint64_t> taken_;  // the current sheet's cells so far, a bit each, as far as the last row
};

// ---- freexl's cells

std::string ErrorText(std::uint8_t code) {
  switch (code) {
    case 0x00:
      return "#NULL!";
    case 0x07:
      return "#DIV/0!";
    case 0x0F:
      return "#VALUE!";
    case 0x17:
      return "#REF!";
    case 0x1D:
      return "#NAME?";
    case 0x24:
      return "#NUM!";
    default:
      return "#N/A";  // 0x2A, and codes Excel does not have
  }
}

Cell NumberOf(double value) { return NumberCell(value == 0 ? 0.0 : value); }

// freexl's "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS" as a date cell. A time of day that
// freexl rounded up to 24:00:00 is the next midnight; a day that is none (Excel's
// 29.02.1900) is text alone.
Cell DateOf(std::string_view text) {
  const auto field = [&](std::size_t at, std::size_t length) -> std::optional<int> {
    int value = 0;
    if (text.size() < at + length) return std::nullopt;
    const auto [end, ec] = std::from_chars(text.data() + at, text.data() + at + length, value);
    if (ec != std::errc{} || end != text.data() + at + length) return std::nullopt;
    return value;
  };
  const auto year = field(0, 4), month = field(5, 2), day = field(8, 2);
  if (!year || !month || !day || text.size() < 10 || text[4] != '-' || text[7] != '-') return Cell{std::string(text)};
  const year_month_day date{std::chrono::year{*year}, std::chrono::month{static_cast<unsigned>(*month)},
                            std::chrono::day{static_cast<unsigned>(*day)}};
  if (!date.ok()) {
    char shown[16];
    std::snprintf(shown, sizeof shown, "%02d.%02d.%04d", *day % 100, *month % 100, *year);
    return Cell{shown};
  }
  std::int64_t seconds = 0;
  if (text.size() >= 19) {
    const auto h = field(11, 2), m = field(14, 2), s = field(17, 2);
    if (h && m && s) seconds = *h * 3600 + *m * 60 + *s;
  }
  return DateTimeCell(sys_days{date} + days{seconds / 86400}, std::chrono::seconds{seconds % 86400});
}

class XlsReader final : public RowReader {
 public:
  explicit XlsReader(XlsLimits limits) : limits_(limits) {}
  XlsReader(const XlsReader&) = delete;
  XlsReader& operator=(const XlsReader&) = delete;
  ~XlsReader() override {
    if (handle_) freexl_close(handle_);
  }

  void OpenFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Refuse({Kind::Io, "Dosya açılamadı."});
    struct stat info {};
    std::string bytes;
    bool ok = ::fstat(fd, &info) == 0;
    if (ok && S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) > limits_.maxFileBytes) {
      ::close(fd);
      return Refuse(FileTooLarge());
    }
    char chunk[1 << 16];
    while (ok && bytes.size() <= limits_.maxFileBytes) {
      const ssize_t got = ::read(fd, chunk, sizeof chunk);
      if (got == 0) break;
      if (got < 0 && errno == EINTR) continue;
      ok = got > 0;
      if (ok) bytes.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(fd);
    if (!ok) return Refuse({Kind::Io, "Dosya okunamadı."});
    OpenBytes(std::move(bytes));
  }

  void OpenBytes(std::string bytes) {
    if (bytes.empty()) return Refuse({Kind::NotAList, "Dosya boş."});
    if (bytes.size() > limits_.maxFileBytes) return Refuse(FileTooLarge());
    if (!std::string_view(bytes).starts_with(kOle2Magic)) {
      const bool oldExcel = bytes.size() >= 4 && IsOldBof(U16(bytes, 0)) && U16(bytes, 2) <= 32;
      return Refuse(oldExcel ? OldVersion() : NotAWorkbook());
    }
    std::string freexlStream;
    {
      auto stream = WorkbookStream(bytes);
      std::string().swap(bytes);
      if (auto* failure = std::get_if<FormatError>(&stream)) return Refuse(*failure);
      auto prepared = Preparer(std::get<std::string>(stream), limits_).Run();
      if (auto* failure = std::get_if<FormatError>(&prepared)) return Refuse(*failure);
      sheets_ = std::move(std::get<Prepared>(prepared).sheets);
      texts_ = std::move(std::get<Prepared>(prepared).texts);
      date1904_ = std::get<Prepared>(prepared).date1904;
      freexlStream = std::move(std::get<Prepared>(prepared).stream);
    }
    if (auto failure = OpenWithFreexl(freexlStream)) return Refuse(*failure);
    std::string().swap(freexlStream);

    unsigned int count = 0;
    if (freexl_get_info(handle_, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK || count != sheets_.size()) {
      return Refuse(Broken("sayfaları okunamadı."));
    }
    for (unsigned short i = 0; i < count; ++i) {
      const char* name = nullptr;
      if (freexl_get_worksheet_name(handle_, i, &name) != FREEXL_OK || !name) {
        return Refuse(Broken("sayfaları okunamadı."));
      }
      names_.emplace_back(name);
    }
    opened_ = true;
    if (names_.empty()) return Refuse({Kind::Malformed, "Çalışma kitabında hiç çalışma sayfası yok."});
    SelectSheet(0);
  }

  bool Next(Row& row) override {
    if (error_ || !selected_) return false;
    if (blankRows_ > 0 && held_) {
      --blankRows_;
      row.clear();
      return true;
    }
    if (held_) {
      row = std::move(*held_);
      held_.reset();
      return true;
    }
    while (nextRow_ < rows_) {
      Row built;
      if (!ReadRow(nextRow_++, built)) return false;
      if (built.empty()) {
        ++blankRows_;
        continue;
      }
      held_ = std::move(built);
      return Next(row);
    }
    return false;
  }

  const std::optional<FormatError>& error() const override { return error_; }
  std::vector<std::string> Sheets() const override { return names_; }

  bool SelectSheet(std::size_t index) override {
    if (!opened_) return false;  // the workbook's own error stays
    error_.reset();
    selected_ = false;
    held_.reset();
    blankRows_ = 0;
    nextRow_ = 0;
    if (index >= names_.size()) {
      Refuse({Kind::Malformed, "Çalışma kitabında " + std::to_string(index + 1) + ". sayfa yok (" +
                                   std::to_string(names_.size()) + " sayfa var)."});
      return false;
    }
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(handle_, static_cast<unsigned short>(index)) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle_, &rows, &columns) != FREEXL_OK) {
      Refuse(Broken("sayfası seçilemedi."));
      return false;
    }
    rows_ = rows;
    columns_ = columns;
    overlays_ = &sheets_[index].overlays;
    nextOverlay_ = 0;
    selected_ = true;
    return true;
  }

 private:
  FormatError FileTooLarge() const {
    return TooLarge("Dosya çok büyük (en çok " + SizeText(limits_.maxFileBytes) + ").");
  }

  void Refuse(FormatError error) { error_ = std::move(error); }

  std::optional<FormatError> OpenWithFreexl(const std::string& stream) {
    const int fd = ::memfd_create("yas-xls", MFD_CLOEXEC);
    if (fd < 0) return FormatError{Kind::Io, "Geçici bellek dosyası oluşturulamadı."};
    const auto write = [fd](std::string_view bytes) {
      while (!bytes.empty()) {
        const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
      }
      return true;
    };
    const CompoundHead head = CompoundFile(stream.size());
    const bool written =
        write(head.bytes) && write(stream) && ::ftruncate(fd, static_cast<off_t>(head.bytes.size() + head.padded)) == 0;
    if (!written) {
      ::close(fd);
      return FormatError{Kind::Io, "Geçici bellek dosyası yazılamadı."};
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    const void* handle = nullptr;
    const int result = freexl_open(path.c_str(), &handle);
    ::close(fd);  // freexl holds its own descriptor until freexl_close
    if (result == FREEXL_OK && handle) {
      handle_ = handle;
      return std::nullopt;
    }
    if (handle) freexl_close(handle);
    switch (result) {
      case FREEXL_FILE_NOT_FOUND:
        return FormatError{Kind::Io, "Geçici bellek dosyası açılamadı."};
      case FREEXL_INSUFFICIENT_MEMORY:
        return TooLarge("Çalışma kitabını okumaya bellek yetmedi.");
      case FREEXL_UNSUPPORTED_CHARSET:
        return Broken("metinlerin kod sayfası belirtilmemiş ya da desteklenmiyor.");
      case FREEXL_INVALID_CHARACTER:
        return Broken("bir metinde kod sayfasına uymayan bir karakter var.");
      default:
        return Broken("FreeXL okuyamadı (hata " + std::to_string(result) + ").");
    }
  }

  bool ReadRow(std::uint32_t row, Row& out) {
    const auto& overlays = *overlays_;
    for (std::uint32_t column = 0; column < columns_; ++column) {
      while (nextOverlay_ < overlays.size() && overlays[nextOverlay_].key < CellKey(row, column)) ++nextOverlay_;
      Cell cell;
      if (nextOverlay_ < overlays.size() && overlays[nextOverlay_].key == CellKey(row, column)) {
        cell = FromOverlay(overlays[nextOverlay_]);
      } else {
        FreeXL_CellValue value{};
        if (freexl_get_cell_value(handle_, row, static_cast<unsigned short>(column), &value) != FREEXL_OK) {
          Refuse(Broken(CellName(row, column) + " hücresi okunamadı."));
          return false;
        }
        cell = FromFreexl(value);
      }
      if (cell.text.size() > limits_.maxCellBytes) {
        Refuse(TooLarge(CellName(row, column) + " hücresindeki metin çok uzun (en çok " +
                        SizeText(limits_.maxCellBytes) + ")."));
        return false;
      }
      out.push_back(std::move(cell));
    }
    while (!out.empty() && out.back() == Cell{}) out.pop_back();
    return true;
  }

  Cell FromOverlay(const Overlay& overlay) const {
    switch (overlay.what) {
      case Overlay::What::Boolean:
        return Cell{overlay.code ? "TRUE" : "FALSE"};
      case Overlay::What::Error:
        return Cell{ErrorText(overlay.code)};
      case Overlay::What::Number:
        return NumberOf(overlay.number);
      case Overlay::What::DateTime:
        return SerialDateCell(overlay.number, date1904_);
      case Overlay::What::Date: {
        // A date format shows the day alone.
        Cell cell = SerialDateCell(overlay.number, date1904_);
        if (cell.date) cell = DateCell(*cell.date);
        return cell;
      }
      case Overlay::What::Text:
        return Cell{std::string(texts_[overlay.index])};
      case Overlay::What::Unread:
        break;
    }
    Cell cell;
    cell.uncachedFormula = true;
    return cell;
  }

  static Cell FromFreexl(const FreeXL_CellValue& value) {
    switch (value.type) {
      case FREEXL_CELL_INT:
        return NumberOf(value.value.int_value);
      case FREEXL_CELL_DOUBLE:
        return NumberOf(value.value.double_value);
      case FREEXL_CELL_TEXT:
      case FREEXL_CELL_SST_TEXT:
        return Cell{value.value.text_value ? value.value.text_value : ""};
      case FREEXL_CELL_DATE:
      case FREEXL_CELL_DATETIME:
        return DateOf(value.value.text_value ? value.value.text_value : "");
      case FREEXL_CELL_TIME:
        return Cell{value.value.text_value ? value.value.text_value : ""};
      default:
        return Cell{};
    }
  }

  XlsLimits limits_;
  const void* handle_ = nullptr;
  bool opened_ = false;
  std::vector<std::string> names_;
  std::vector<PreparedSheet> sheets_;
  Texts texts_;
  bool date1904_ = false;
  bool selected_ = false;
  std::uint32_t rows_ = 0;
  std::uint32_t columns_ = 0;
  std::uint32_t nextRow_ = 0;
  const std::vector<Overlay>* overlays_ = nullptr;
  std::size_t nextOverlay_ = 0;
  std::size_t blankRows_ = 0;  // empty rows read but not yet given: they count only before a used row
  std::optional<Row> held_;    // the used row after them
  std::optional<FormatError> error_;
};

}  // namespace

std::unique_ptr<RowReader> OpenXlsReader(const std::string& path, XlsLimits limits) {
  auto reader = std::make_unique<XlsReader>(limits);
  reader->OpenFile(path);
  return reader;
}

std::unique_ptr<RowReader> OpenXlsReaderFromBytes(std::string bytes, XlsLimits limits) {
  auto reader = std::make_unique<XlsReader>(limits);
  reader->OpenBytes(std::move(bytes));
  return reader;
}

}  // namespace yas::formats
