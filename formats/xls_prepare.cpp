// SPDX-License-Identifier: GPL-3.0-or-later
// freexl's copy of an .xls workbook stream: the globals read with their limits, every
// worksheet's substream found by its BOF's offset and its cells walked, and the copy
// written from what was read.
#include "formats/xls_prepare.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>

namespace yas::formats::xls {
namespace {

// freexl's own bounds on the XF and date-format records it keeps (it counts XFs past its
// table and then reads beyond it).
constexpr std::size_t kFreexlMaxXfs = 8192;
constexpr std::size_t kFreexlMaxFormats = 2048;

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
    const std::uint16_t version = Le16(bof->data, 0);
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
          codePage_ = Le16(data, 0);
          break;
        case kDateMode:
          if (data.size() < 2) return Broken("tarih sistemi kaydı kısa.");
          date1904_ = Le16(data, 0) != 0;
          break;
        case kBoundSheet: {
          if (++allSheets > maxSheets) {
            return TooLarge("Çalışma kitabında çok fazla sayfa var (en çok " + std::to_string(maxSheets) + ").");
          }
          const auto name = data.size() >= 6 ? StringAt(data, 6, biff8_, 1) : std::nullopt;
          if (!name) return Broken("sayfa listesindeki bir kayıt kısa.");
          if (static_cast<std::uint8_t>(data[5]) != 0) break;  // a chart, macro or module sheet
          Sheet sheet{Le32(data, 0), *name, {}, static_cast<std::uint8_t>(data[4])};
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
            formats_.emplace_back(Le16(data, 0), shows);
          }
          break;
        }
        case kXf:
          if (data.size() < 4) return Broken("hücre biçimi (XF) kaydı kısa.");
          if (xfFormats_.size() < kFreexlMaxXfs) xfFormats_.push_back(Le16(data, 2));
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

  std::variant<Prepared, FormatError> Write() {
    Prepared prepared;
    std::string sheets;
    std::vector<std::uint32_t> starts;
    if (auto failure = WriteSheets(prepared, sheets, starts)) return *failure;
    std::string& stream = prepared.stream;
    const std::vector<std::size_t> offsets = WriteGlobals(stream);
    for (std::size_t i = 0; i < offsets.size(); ++i) {
      Set32(stream, offsets[i], static_cast<std::uint32_t>(stream.size() + starts[i]));
    }
    stream += sheets;
    prepared.texts = std::move(texts_);
    prepared.date1904 = date1904_;
    return prepared;
  }

  // Each worksheet's cells read, and its substream written to `sheets` from `starts`.
  std::optional<FormatError> WriteSheets(Prepared& prepared, std::string& sheets, std::vector<std::uint32_t>& starts) {
    const CellContext context{stream_, biff8_, strings_, texts_, xfShows_};
    std::uint64_t cells = 0;
    for (const Sheet& sheet : sheets_) {
      PreparedSheet& out = prepared.sheets.emplace_back();
      SheetCells writer(context, out);
      const auto found = substreams_.find(sheet.offset);
      std::string_view bof = globalsBof_;
      if (found != substreams_.end()) {
        bof = found->second.bof;
        if (auto failure = writer.Read(found->second.begin)) return failure;
      }
      if (!biff8_ && writer.rows > 0xFFFF) return Broken("BIFF5 sayfasında 65535 satırdan çok satır var.");
      cells += std::uint64_t{writer.rows} * writer.columns;
      if (cells > limits_.maxCells) {
        return TooLarge("Çalışma kitabında çok fazla hücre var (en çok " + std::to_string(limits_.maxCells) + ").");
      }
      std::sort(out.overlays.begin(), out.overlays.end(),
                [](const Overlay& a, const Overlay& b) { return a.key < b.key; });
      starts.push_back(static_cast<std::uint32_t>(sheets.size()));
      EmitSheet(sheets, bof, writer);
    }
    return std::nullopt;
  }

  void EmitSheet(std::string& sheets, std::string_view bof, const SheetCells& writer) const {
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

  // The globals, up to their EOF. Where each BOUNDSHEET's offset goes is returned: the
  // offsets are known once the globals' length is.
  std::vector<std::size_t> WriteGlobals(std::string& stream) const {
    Emit(stream, kBof, globalsBof_.substr(0, std::min<std::size_t>(globalsBof_.size(), 16)));
    // BIFF8 text is UTF-16 whatever the code page, and freexl refuses one it has no
    // converter for; BIFF5 text needs it.
    if (!biff8_ && codePage_) {
      std::string page;
      Put16(page, *codePage_);
      Emit(stream, kCodePage, page);
    }
    if (date1904_) Emit(stream, kDateMode, std::string_view("\x01\x00", 2));
    WriteFormats(stream);
    std::vector<std::size_t> offsets;
    for (const Sheet& sheet : sheets_) {
      offsets.push_back(stream.size() + 4);
      Emit(stream, kBoundSheet, BoundSheet(sheet));
    }
    Emit(stream, kEof, {});
    return offsets;
  }

  void WriteFormats(std::string& stream) const {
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
  }

  // A worksheet's BOUNDSHEET, its offset left 0.
  std::string BoundSheet(const Sheet& sheet) const {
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
    return entry;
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
};

}  // namespace

std::variant<Prepared, FormatError> Prepare(std::string_view stream, const XlsLimits& limits) {
  return Preparer(stream, limits).Run();
}

}  // namespace yas::formats::xls
