// SPDX-License-Identifier: GPL-3.0-or-later
// The compound file around an .xls workbook: sector chains followed within the file's
// own bounds to its workbook stream, and a compound file of the plainest layout written
// around the stream that freexl is given.
#include "formats/xls_compound.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "formats/xls_biff.h"

namespace yas::formats::xls {
namespace {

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
  const std::size_t bytes = Le16(entry, 64);
  if (bytes != (name.size() + 1) * 2) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    std::uint16_t unit = Le16(entry, 2 * i);
    if (unit >= 'a' && unit <= 'z') unit = static_cast<std::uint16_t>(unit - 'a' + 'A');
    const char want = name[i] >= 'a' && name[i] <= 'z' ? static_cast<char>(name[i] - 'a' + 'A') : name[i];
    if (unit != static_cast<unsigned char>(want)) return false;
  }
  return true;
}


// ---- Reading

// A compound file's header and tables, as far as the workbook stream needs them.
struct Container {
  std::string_view file;
  std::string_view header;  // the first 512 bytes
  Sectors sectors;
  std::vector<std::uint32_t> fat;
  std::string_view root;  // the root entry, whose stream is the mini stream
  bool version3;

  // Version 3 files keep only the low half of a stream's size; the high half may be junk.
  std::uint64_t StreamSize(std::string_view entry) const {
    return version3 ? std::uint64_t{Le32(entry, 120)} : Le64(entry, 120);
  }
};

// The FAT's own sectors: 109 listed in the header, the rest in the DIFAT chain, whose
// sectors each end with the next one's number; then the FAT itself.
std::optional<std::vector<std::uint32_t>> ReadFat(std::string_view header, const Sectors& sectors) {
  const std::size_t size = sectors.size;
  const std::size_t perSector = size / 4;
  const std::uint32_t fatSectors = Le32(header, 44);
  if (fatSectors == 0 || fatSectors > sectors.count) return std::nullopt;
  std::vector<std::uint32_t> fatIds;
  for (std::size_t i = 0; i < std::min<std::size_t>(kHeaderFatEntries, fatSectors); ++i) {
    fatIds.push_back(Le32(header, 76 + 4 * i));
  }
  std::uint32_t difat = Le32(header, 68);
  while (fatIds.size() < fatSectors) {
    if (difat >= sectors.count) return std::nullopt;
    std::string block;
    sectors.Append(block, difat, size);
    for (std::size_t i = 0; i + 1 < perSector && fatIds.size() < fatSectors; ++i) fatIds.push_back(Le32(block, 4 * i));
    difat = Le32(block, size - 4);
  }
  std::vector<std::uint32_t> fat;
  fat.reserve(fatIds.size() * perSector);
  for (const std::uint32_t id : fatIds) {
    if (id >= sectors.count) return std::nullopt;
    std::string block;
    sectors.Append(block, id, size);
    for (std::size_t i = 0; i < perSector; ++i) fat.push_back(Le32(block, 4 * i));
  }
  return fat;
}

// The directory's "Workbook" stream entry, else its "Book" one.
std::optional<std::string_view> FindWorkbook(std::string_view directory) {
  std::optional<std::string_view> workbook;
  for (std::size_t at = 128; at + 128 <= directory.size(); at += 128) {
    const std::string_view entry = directory.substr(at, 128);
    if (entry[66] != 2) continue;
    if (NameIs(entry, "Workbook")) return entry;
    if (NameIs(entry, "Book") && !workbook) workbook = entry;
  }
  return workbook;
}

// The stream of a directory entry, from the file's sectors or, below the cutoff, from
// the mini stream.
std::optional<std::string> ReadStream(const Container& c, std::string_view entry) {
  const Sectors& sectors = c.sectors;
  const std::uint64_t length = c.StreamSize(entry);
  if (length > c.file.size()) return std::nullopt;
  const auto fromFile = [&](std::string& out, std::uint32_t id, std::size_t bytes) { sectors.Append(out, id, bytes); };
  if (length >= Le32(c.header, 56)) {
    return ReadChain(c.fat, Le32(entry, 116), length, sectors.size, sectors.count, fromFile);
  }
  // Below the cutoff a stream lives in the mini stream, in 64-byte sectors that the
  // mini FAT chains; the mini stream itself is the root entry's stream.
  const auto miniFatBytes = ReadWholeChain(sectors, c.fat, Le32(c.header, 60));
  const std::uint64_t containerLength = c.StreamSize(c.root);
  if (!miniFatBytes || containerLength > c.file.size()) return std::nullopt;
  const auto container = ReadChain(c.fat, Le32(c.root, 116), containerLength, sectors.size, sectors.count, fromFile);
  if (!container) return std::nullopt;
  std::vector<std::uint32_t> miniFat;
  for (std::size_t at = 0; at + 4 <= miniFatBytes->size(); at += 4) miniFat.push_back(Le32(*miniFatBytes, at));
  const auto fromContainer = [&](std::string& out, std::uint32_t id, std::size_t bytes) {
    out.append(*container, id * kMiniSector, bytes);
  };
  return ReadChain(miniFat, Le32(entry, 116), length, kMiniSector, container->size() / kMiniSector, fromContainer);
}

// ---- Writing

constexpr std::size_t kSector = 512;
constexpr std::size_t kPerSector = kSector / 4;

std::uint32_t Id(std::size_t n) { return static_cast<std::uint32_t>(n); }

// Where each part of the file we write goes, in sectors.
struct Layout {
  std::size_t padded;  // the stream's bytes with their padding
  std::size_t streamSectors;
  std::size_t fatCount = 1;
  std::size_t difatCount = 0;

  std::size_t directory() const { return fatCount + difatCount; }
  std::size_t first() const { return directory() + 1; }  // the stream's first sector
};

// The FAT must map its own sectors and the DIFAT's too: grown until it holds them all.
Layout LayoutFor(std::size_t streamBytes) {
  Layout layout;
  layout.padded = std::max<std::size_t>((streamBytes + kSector - 1) / kSector * kSector, 4096);
  layout.streamSectors = layout.padded / kSector;
  for (;;) {
    const std::size_t total = layout.fatCount + layout.difatCount + 1 + layout.streamSectors;
    const std::size_t needFat = (total + kPerSector - 1) / kPerSector;
    const std::size_t needDifat =
        needFat > kHeaderFatEntries ? (needFat - kHeaderFatEntries + kPerSector - 2) / (kPerSector - 1) : 0;
    if (needFat == layout.fatCount && needDifat == layout.difatCount) break;
    layout.fatCount = needFat;
    layout.difatCount = needDifat;
  }
  return layout;
}

void PutHeader(std::string& out, const Layout& layout) {
  out.append(kOle2Magic);
  out.append(16, '\0');  // class id
  Put16(out, 0x003E);    // minor version
  Put16(out, 3);         // major version: 512-byte sectors
  Put16(out, 0xFFFE);    // little-endian
  Put16(out, 9);         // sector shift
  Put16(out, 6);         // mini sector shift
  out.append(6, '\0');
  Put32(out, 0);  // directory sectors (always 0 in version 3)
  Put32(out, Id(layout.fatCount));
  Put32(out, Id(layout.directory()));
  Put32(out, 0);  // transaction signature
  Put32(out, 4096);
  Put32(out, kEndOfChain);  // no mini FAT
  Put32(out, 0);
  Put32(out, layout.difatCount > 0 ? Id(layout.fatCount) : kEndOfChain);
  Put32(out, Id(layout.difatCount));
  for (std::size_t i = 0; i < kHeaderFatEntries; ++i) Put32(out, i < layout.fatCount ? Id(i) : kFreeSector);
  out.resize(kSector, '\0');
}

void PutTables(std::string& out, const Layout& layout) {
  const std::size_t fatCount = layout.fatCount;
  const std::size_t difatCount = layout.difatCount;
  const std::size_t first = layout.first();
  std::vector<std::uint32_t> fat(fatCount * kPerSector, kFreeSector);
  for (std::size_t i = 0; i < fatCount; ++i) fat[i] = kFatSector;
  for (std::size_t i = 0; i < difatCount; ++i) fat[fatCount + i] = kDifatSector;
  fat[layout.directory()] = kEndOfChain;
  for (std::size_t i = 0; i < layout.streamSectors; ++i) {
    fat[first + i] = i + 1 < layout.streamSectors ? Id(first + i + 1) : kEndOfChain;
  }
  for (const std::uint32_t entry : fat) Put32(out, entry);
  for (std::size_t d = 0; d < difatCount; ++d) {
    for (std::size_t i = 0; i + 1 < kPerSector; ++i) {
      const std::size_t listed = kHeaderFatEntries + d * (kPerSector - 1) + i;
      Put32(out, listed < fatCount ? Id(listed) : kFreeSector);
    }
    Put32(out, d + 1 < difatCount ? Id(fatCount + d + 1) : kEndOfChain);
  }
}

void PutEntry(std::string& out, std::u16string_view name, std::uint8_t type, std::uint32_t child,
              std::uint32_t start, std::uint32_t length) {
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
}

}  // namespace

std::variant<std::string, FormatError> WorkbookStream(std::string_view file) {
  if (file.size() < 512) return BrokenContainer();
  const std::string_view header = file.substr(0, 512);
  const std::uint16_t shift = Le16(header, 30);
  if ((shift != 9 && shift != 12) || Le16(header, 32) != 6) return BrokenContainer();
  const std::size_t size = std::size_t{1} << shift;
  if (file.size() <= size) return BrokenContainer();
  const Sectors sectors{file, size, (file.size() - 1) / size};  // those that start inside the file
  auto fat = ReadFat(header, sectors);
  if (!fat) return BrokenContainer();

  const auto directory = ReadWholeChain(sectors, *fat, Le32(header, 48));
  if (!directory || directory->size() < 128) return BrokenContainer();
  const std::string_view root = std::string_view(*directory).substr(0, 128);
  if (root[66] != 5) return BrokenContainer();
  const auto workbook = FindWorkbook(*directory);
  if (!workbook) return NotAWorkbook();

  const Container container{file, header, sectors, std::move(*fat), root, shift == 9};
  auto stream = ReadStream(container, *workbook);
  if (!stream) return BrokenContainer();
  return std::move(*stream);
}

CompoundHead CompoundFile(std::size_t streamBytes) {
  const Layout layout = LayoutFor(streamBytes);
  std::string out;
  out.reserve(layout.first() * kSector + kSector);
  PutHeader(out, layout);
  PutTables(out, layout);
  PutEntry(out, u"Root Entry", 5, 1, kEndOfChain, 0);
  PutEntry(out, u"Workbook", 2, kFreeSector, Id(layout.first()), Id(layout.padded));
  PutEntry(out, u"", 0, kFreeSector, 0, 0);
  PutEntry(out, u"", 0, kFreeSector, 0, 0);
  return {std::move(out), layout.padded};
}

}  // namespace yas::formats::xls
