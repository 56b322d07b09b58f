// SPDX-License-Identifier: GPL-3.0-or-later
// Web pages' tables read as sheets: the page turned into UTF-8 a chunk at a time and
// pushed through libxml2's HTML parser, whose events build each row of the table asked for.
#include "formats/html_table.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <array>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "formats/csv.h"
#include "formats/utf8.h"

namespace yas::formats {
namespace {

using Kind = FormatError::Kind;

// What libxml2 is given at a time: the rows of one chunk wait in a queue, so that the
// queue stays short whatever the page holds.
constexpr std::size_t kChunkBytes = 64u << 10;
// Where a <meta> declaring the encoding is looked for.
constexpr std::size_t kPrescanBytes = 64u << 10;
// A caption longer than this is cut for the sheet's name.
constexpr std::size_t kMaxNameBytes = 100;

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

std::string SizeText(std::size_t bytes) {
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MB";
  return std::to_string(bytes) + " bayt";
}

// ---- Bytes and names, the ASCII way HTML compares them

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (Lower(text[i]) != prefix[i]) return false;
  }
  return true;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && StartsWithNoCase(a, b);
}

std::string_view TrimSpace(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

// Whether `text` at `at` starts the tag `name` (lower case, with its '<'): the name
// must end there.
bool TagAt(std::string_view text, std::size_t at, std::string_view name) {
  if (!StartsWithNoCase(text.substr(at), name)) return false;
  if (at + name.size() == text.size()) return true;
  const char next = text[at + name.size()];
  return IsSpace(next) || next == '>' || next == '/';
}

// ---- The encoding

enum class Charset { Utf8, Utf8Lenient, Windows1254, Iso8859_9, Utf16Le, Utf16Be };

// An attribute of a tag as the prescan reads it.
struct Attribute {
  std::string_view name;
  std::string_view value;
};

// The attributes from `at` (just after the tag's name) to its '>'.
std::vector<Attribute> ReadAttributes(std::string_view text, std::size_t at) {
  std::vector<Attribute> attributes;
  std::size_t i = at;
  const std::size_t n = text.size();
  while (i < n) {
    while (i < n && (IsSpace(text[i]) || text[i] == '/')) ++i;
    if (i >= n || text[i] == '>') break;
    const std::size_t nameStart = i;
    while (i < n && !IsSpace(text[i]) && text[i] != '=' && text[i] != '>' && text[i] != '/') ++i;
    Attribute attribute{text.substr(nameStart, i - nameStart), {}};
    while (i < n && IsSpace(text[i])) ++i;
    if (i < n && text[i] == '=') {
      ++i;
      while (i < n && IsSpace(text[i])) ++i;
      if (i < n && (text[i] == '"' || text[i] == '\'')) {
        const char quote = text[i++];
        const std::size_t end = std::min(text.find(quote, i), n);
        attribute.value = text.substr(i, end - i);
        i = end + 1;
      } else {
        const std::size_t valueStart = i;
        while (i < n && !IsSpace(text[i]) && text[i] != '>') ++i;
        attribute.value = text.substr(valueStart, i - valueStart);
      }
    }
    attributes.push_back(attribute);
  }
  return attributes;
}

// The value after "charset=" in a Content-Type (text/html; charset=windows-1254).
std::optional<std::string_view> CharsetOfContentType(std::string_view content) {
  for (std::size_t at = 0; at + 7 <= content.size(); ++at) {
    if (!StartsWithNoCase(content.substr(at), "charset")) continue;
    std::size_t i = at + 7;
    while (i < content.size() && IsSpace(content[i])) ++i;
    if (i >= content.size() || content[i] != '=') continue;
    ++i;
    while (i < content.size() && IsSpace(content[i])) ++i;
    std::size_t end = i;
    while (end < content.size() && content[end] != ';' && !IsSpace(content[end]) &&
           content[end] != '"' && content[end] != '\'') {
      ++end;
    }
    if (i < content.size() && (content[i] == '"' || content[i] == '\'')) {
      const std::size_t close = content.find(content[i], i + 1);
      if (close == std::string_view::npos) return std::nullopt;
      return content.substr(i + 1, close - i - 1);
    }
    return content.substr(i, end - i);
  }
  return std::nullopt;
}

// The encoding the first <meta> that names one declares, comments skipped: HTML's
// prescan, without its finer points.
std::optional<std::string_view> DeclaredCharset(std::string_view head) {
  std::size_t at = 0;
  while ((at = head.find('<', at)) != std::string_view::npos) {
    if (head.substr(at).starts_with("<!--")) {
      const std::size_t end = head.find("-->", at + 4);
      if (end == std::string_view::npos) return std::nullopt;
      at = end + 3;
      continue;
    }
    if (!TagAt(head, at, "<meta")) {
      ++at;
      continue;
    }
    std::optional<std::string_view> charset;
    std::optional<std::string_view> content;
    bool contentType = false;
    for (const Attribute& attribute : ReadAttributes(head, at + 5)) {
      if (EqualsNoCase(attribute.name, "charset")) charset = TrimSpace(attribute.value);
      if (EqualsNoCase(attribute.name, "content")) content = attribute.value;
      if (EqualsNoCase(attribute.name, "http-equiv")) {
        contentType = EqualsNoCase(TrimSpace(attribute.value), "content-type");
      }
    }
    if (charset) return charset;
    if (contentType && content) {
      if (const auto declared = CharsetOfContentType(*content)) return declared;
    }
    ++at;
  }
  return std::nullopt;
}

// The encodings a Turkish page is written in, by the names pages give them.
std::optional<Charset> CharsetNamed(std::string_view label) {
  static constexpr std::array<std::pair<std::string_view, Charset>, 15> kLabels = {{
      {"utf-8", Charset::Utf8},
      {"utf8", Charset::Utf8},
      {"unicode-1-1-utf-8", Charset::Utf8},
      {"windows-1254", Charset::Windows1254},
      {"cp1254", Charset::Windows1254},
      {"x-cp1254", Charset::Windows1254},
      {"iso-8859-9", Charset::Iso8859_9},
      {"iso8859-9", Charset::Iso8859_9},
      {"iso88599", Charset::Iso8859_9},
      {"iso_8859-9", Charset::Iso8859_9},
      {"iso_8859-9:1989", Charset::Iso8859_9},
      {"iso-ir-148", Charset::Iso8859_9},
      {"latin5", Charset::Iso8859_9},
      {"l5", Charset::Iso8859_9},
      {"csisolatin5", Charset::Iso8859_9},
  }};
  label = TrimSpace(label);
  for (const auto& [name, charset] : kLabels) {
    if (EqualsNoCase(label, name)) return charset;
  }
  return std::nullopt;
}

struct Encoding {
  Charset charset;
  std::size_t start;  // after the byte-order mark
};

Encoding EncodingOf(std::string_view bytes) {
  const bool validUtf8 = CheckUtf8(bytes) == Utf8Check::Valid;
  const Charset utf8 = validUtf8 ? Charset::Utf8 : Charset::Utf8Lenient;
  if (bytes.starts_with(kUtf8Mark)) return {utf8, kUtf8Mark.size()};
  if (bytes.starts_with(kUtf16LeMark)) return {Charset::Utf16Le, kUtf16LeMark.size()};
  if (bytes.starts_with(kUtf16BeMark)) return {Charset::Utf16Be, kUtf16BeMark.size()};
  if (const auto declared = DeclaredCharset(bytes.substr(0, kPrescanBytes))) {
    if (const auto charset = CharsetNamed(*declared)) {
      return {*charset == Charset::Utf8 ? utf8 : *charset, 0};
    }
  }
  return {validUtf8 ? Charset::Utf8 : Charset::Windows1254, 0};
}

// ISO-8859-9 is Windows-1254 but for 0x80-0x9F, where it has the C1 controls.
void AppendIso8859_9(std::string& out, std::string_view bytes) {
  while (!bytes.empty()) {
    const auto c1 = std::find_if(bytes.begin(), bytes.end(), [](char b) {
      return static_cast<unsigned char>(b) >= 0x80 && static_cast<unsigned char>(b) <= 0x9F;
    });
    const auto run = static_cast<std::size_t>(c1 - bytes.begin());
    out += Windows1254ToUtf8(bytes.substr(0, run));
    if (run == bytes.size()) break;
    AppendUtf8(out, static_cast<unsigned char>(bytes[run]));
    bytes.remove_prefix(run + 1);
  }
}

// The page as UTF-8, a chunk at a time; a chunk never ends inside a character, so
// that libxml2 never sees half of one.
class Utf8Chunks {
 public:
  Utf8Chunks(std::string_view bytes, Encoding encoding)
      : bytes_(bytes), charset_(encoding.charset), at_(encoding.start) {}

  bool done() const { return at_ >= bytes_.size(); }

  void Next(std::string& out) {
    out.clear();
    std::size_t end = std::min(bytes_.size(), at_ + kChunkBytes);
    const std::string_view all = bytes_;
    switch (charset_) {
      case Charset::Utf8:
        while (end < all.size() && (static_cast<unsigned char>(all[end]) & 0xC0) == 0x80) ++end;
        out.assign(all.substr(at_, end - at_));
        break;
      case Charset::Utf8Lenient: {
        // Sequences are checked against the whole page, not the chunk.
        auto p = reinterpret_cast<const unsigned char*>(all.data()) + at_;
        const auto stop = reinterpret_cast<const unsigned char*>(all.data()) + end;
        const auto last = reinterpret_cast<const unsigned char*>(all.data()) + all.size();
        while (p < stop) {
          const int length = Utf8SequenceLength(p, last);
          if (length > 0) {
            out.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(length));
            p += length;
          } else {
            out += Windows1254ToUtf8(std::string_view(reinterpret_cast<const char*>(p), 1));
            ++p;
          }
        }
        end = static_cast<std::size_t>(p - reinterpret_cast<const unsigned char*>(all.data()));
        break;
      }
      case Charset::Windows1254:
        out = Windows1254ToUtf8(all.substr(at_, end - at_));
        break;
      case Charset::Iso8859_9:
        AppendIso8859_9(out, all.substr(at_, end - at_));
        break;
      case Charset::Utf16Le:
      case Charset::Utf16Be: {
        const bool bigEndian = charset_ == Charset::Utf16Be;
        // Whole units, and a first surrogate left for the next chunk, with its second.
        if (end < all.size()) {
          end -= (end - at_) % 2;
          const auto byte = static_cast<unsigned char>(all[bigEndian ? end - 2 : end - 1]);
          if (byte >= 0xD8 && byte <= 0xDB) end -= 2;
        }
        out = Utf16ToUtf8(all.substr(at_, end - at_), bigEndian);
        break;
      }
    }
    at_ = end;
  }

 private:
  const std::string_view bytes_;
  const Charset charset_;
  std::size_t at_;
};

// ---- Cell text

// Text as a browser lays it out: runs of white space one space, none at the ends or
// around a line break, a block's edge one line break.
class TextBuilder {
 public:
  void Clear() {
    text_.clear();
    space_ = false;
    block_ = false;
  }

  void Add(std::string_view chars) {
    for (const char c : chars) {
      if (IsSpace(c)) {
        space_ = true;
        continue;
      }
      if (!text_.empty() && text_.back() != '\n') {
        if (block_) {
          text_.push_back('\n');
        } else if (space_) {
          text_.push_back(' ');
        }
      }
      space_ = false;
      block_ = false;
      text_.push_back(c);
    }
  }

  // <br>: a line of its own, even an empty one.
  void LineBreak() {
    text_.push_back('\n');
    space_ = false;
    block_ = false;
  }

  // The start or end of a block: a line break before whatever text follows.
  void BlockEdge() { block_ = true; }

  std::size_t size() const { return text_.size(); }

  // The text, without the line breaks at its ends.
  std::string Take() {
    const std::size_t first = text_.find_first_not_of('\n');
    std::string text;
    if (first != std::string::npos) {
      text = text_.substr(first, text_.find_last_not_of('\n') - first + 1);
    }
    Clear();
    return text;
  }

 private:
  std::string text_;
  bool space_ = false;
  bool block_ = false;
};

// A caption as a sheet's name: on one line, and short.
std::string SheetName(std::string caption, std::size_t number) {
  std::replace(caption.begin(), caption.end(), '\n', ' ');
  if (caption.empty()) return "Tablo " + std::to_string(number);
  if (caption.size() <= kMaxNameBytes) return caption;
  std::size_t end = kMaxNameBytes;
  while (end > 0 && (static_cast<unsigned char>(caption[end]) & 0xC0) == 0x80) --end;
  caption.resize(end);
  return caption + "…";
}

// ---- The tables

enum class Element { Other, Table, Caption, RowGroup, Row, Cell, LineBreak, Block };

Element ElementNamed(std::string_view name) {
  static constexpr std::array<std::string_view, 24> kBlocks = {
      "p",   "div",     "li",      "ul",     "ol",     "dl",      "dt",     "dd",
      "h1",  "h2",      "h3",      "h4",     "h5",     "h6",      "pre",    "blockquote",
      "hr",  "address", "center",  "form",   "section", "article", "header", "footer"};
  if (name == "table") return Element::Table;
  if (name == "caption") return Element::Caption;
  if (name == "thead" || name == "tbody" || name == "tfoot") return Element::RowGroup;
  if (name == "tr") return Element::Row;
  if (name == "td" || name == "th") return Element::Cell;
  if (name == "br") return Element::LineBreak;
  if (std::find(kBlocks.begin(), kBlocks.end(), name) != kBlocks.end()) return Element::Block;
  return Element::Other;
}

// A span attribute by HTML's rules for non-negative integers: white space, an optional
// '+', digits, anything after them ignored ("2px" is 2); nullopt where there are none.
std::optional<std::size_t> SpanValue(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  if (i < text.size() && text[i] == '+') ++i;
  if (i >= text.size() || text[i] < '0' || text[i] > '9') return std::nullopt;
  std::size_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = std::min<std::size_t>(value * 10 + static_cast<std::size_t>(text[i] - '0'), 1u << 30);
  }
  return value;
}

// A cell with text, by its column; the others of a row are empty.
struct PlacedText {
  std::size_t column;
  std::string text;
};
using SparseRow = std::vector<PlacedText>;

// Turns the parser's events into what one pass needs: the survey counts the tables and
// reads their captions; a read of table `selected` lays its cells out in rows.
class TableEvents {
 public:
  TableEvents(const HtmlLimits& limits, std::optional<std::size_t> selected)
      : limits_(limits), selected_(selected) {}

  htmlParserCtxtPtr parser = nullptr;
  std::vector<std::string> captions;  // the survey's: one per table, empty where none
  std::deque<SparseRow> rows;         // the read's: rows laid out, not yet taken
  std::optional<FormatError> failure;
  bool stopped = false;  // a failure, or the table read is over

  void Start(std::string_view name, const xmlChar** attributes) {
    if (stopped) return;
    if (++depth_ > limits_.maxDepth) {
      return Fail(Kind::TooLarge, "Dosyadaki HTML öğeleri çok fazla iç içe geçmiş (en çok " +
                                      std::to_string(limits_.maxDepth) + " düzey).");
    }
    switch (ElementNamed(name)) {
      case Element::Table:
        if (InCell()) text_.BlockEdge();
        if (tables_ == limits_.maxTables) {
          return Fail(Kind::TooLarge, "Dosyada çok fazla tablo var (en çok " +
                                          std::to_string(limits_.maxTables) + ").");
        }
        if (!selected_) captions.emplace_back();
        open_.push_back(tables_++);
        break;
      case Element::Caption:
        if (!selected_ && !open_.empty() && !caption_) {
          caption_ = open_.back();
          captionText_.Clear();
        }
        break;
      case Element::RowGroup:
        if (InSelected()) EndRowGroup();
        break;
      case Element::Row:
        if (InSelected()) StartRow();
        break;
      case Element::Cell:
        if (InSelected()) StartCell(attributes);
        break;
      case Element::LineBreak:
        if (InCell()) {
          text_.LineBreak();
          CheckCellSize();
        }
        if (InCaption() && captionText_.size() < 4 * kMaxNameBytes) captionText_.LineBreak();
        break;
      case Element::Block:
        if (InCell()) text_.BlockEdge();
        if (InCaption()) captionText_.BlockEdge();
        break;
      case Element::Other:
        break;
    }
  }

  void End(std::string_view name) {
    if (stopped) return;
    --depth_;
    switch (ElementNamed(name)) {
      case Element::Table:
        if (open_.empty()) break;
        if (InSelected()) {
          FinishRow();
          stopped = true;
          if (parser) xmlStopParser(parser);
          break;
        }
        if (caption_ == open_.back()) caption_.reset();
        open_.pop_back();
        if (InCell()) text_.BlockEdge();
        break;
      case Element::Caption:
        if (InCaption()) {
          if (captions[*caption_].empty()) captions[*caption_] = captionText_.Take();
          caption_.reset();
        }
        break;
      case Element::RowGroup:
        if (InSelected()) EndRowGroup();
        break;
      case Element::Row:
        if (InSelected()) FinishRow();
        break;
      case Element::Cell:
        if (InSelected()) FinishCell();
        break;
      case Element::Block:
        if (InCell()) text_.BlockEdge();
        if (InCaption()) captionText_.BlockEdge();
        break;
      case Element::LineBreak:
      case Element::Other:
        break;
    }
  }

  void Text(std::string_view text) {
    if (stopped) return;
    if (InCell()) {
      text_.Add(text);
      CheckCellSize();
    } else if (InCaption() && captionText_.size() < 4 * kMaxNameBytes) {
      captionText_.Add(text);
    }
  }

  // After the last chunk: a row the page left open ends with it.
  void EndOfPage() {
    if (!stopped && selected_ && std::find(open_.begin(), open_.end(), *selected_) != open_.end()) {
      FinishRow();
    }
  }

  std::size_t tables() const { return tables_; }

 private:
  // Columns [first, end) taken by a cell of an earlier row through row lastRow.
  struct Span {
    std::size_t first;
    std::size_t end;
    std::size_t lastRow;
  };

  void Fail(Kind kind, std::string message) {
    failure = FormatError{kind, std::move(message)};
    stopped = true;
    if (parser) xmlStopParser(parser);
  }

  void CheckCellSize() {
    if (text_.size() <= limits_.maxCellBytes) return;
    Fail(Kind::TooLarge, "Tablonun " + std::to_string(row_ + 1) +
                             ". satırındaki bir hücre çok uzun (en çok " +
                             SizeText(limits_.maxCellBytes) + ").");
  }

  bool InSelected() const { return selected_ && !open_.empty() && open_.back() == *selected_; }
  bool InCell() const { return cellOpen_ && InSelected(); }
  bool InCaption() const { return caption_ && !open_.empty() && open_.back() == *caption_; }

  // Cells count against maxCells by the places they take, the empty ones included.
  bool Charge(std::size_t places) {
    cells_ += places;
    if (cells_ <= limits_.maxCells) return true;
    Fail(Kind::TooLarge,
         "Tabloda çok fazla hücre var (en çok " + std::to_string(limits_.maxCells) + ").");
    return false;
  }

  void StartRow() {
    FinishRow();
    rowOpen_ = true;
    std::erase_if(spans_, [&](const Span& span) { return span.lastRow < row_; });
    // This row's taken columns, in order, overlaps merged.
    taken_.clear();
    std::size_t places = 0;
    for (const Span& span : spans_) {
      taken_.push_back(span);
      places += span.end - span.first;
    }
    if (!Charge(places)) return;
    std::sort(taken_.begin(), taken_.end(),
              [](const Span& a, const Span& b) { return a.first < b.first; });
    std::size_t merged = 0;
    for (const Span& span : taken_) {
      if (merged > 0 && span.first <= taken_[merged - 1].end) {
        taken_[merged - 1].end = std::max(taken_[merged - 1].end, span.end);
      } else {
        taken_[merged++] = span;
      }
    }
    taken_.resize(merged);
    nextTaken_ = 0;
    column_ = 0;
  }

  void StartCell(const xmlChar** attributes) {
    if (!rowOpen_) StartRow();
    FinishCell();
    if (stopped) return;
    const std::size_t maxSpan = std::max<std::size_t>(limits_.maxSpan, 1);
    std::size_t colspan = 1;
    std::size_t rowspan = 1;
    for (std::size_t i = 0; attributes && attributes[i]; i += 2) {
      const std::string_view name = reinterpret_cast<const char*>(attributes[i]);
      const char* value = reinterpret_cast<const char*>(attributes[i + 1]);
      if (value == nullptr) continue;
      const std::optional<std::size_t> number = SpanValue(value);
      if (!number) continue;
      // As browsers read them: colspan="0" is 1; rowspan="0" runs to the group's end.
      if (EqualsNoCase(name, "colspan")) colspan = std::clamp<std::size_t>(*number, 1, maxSpan);
      if (EqualsNoCase(name, "rowspan")) rowspan = *number == 0 ? maxSpan : std::min(*number, maxSpan);
    }
    // The first column that no cell above reaches down into.
    for (;;) {
      while (nextTaken_ < taken_.size() && taken_[nextTaken_].end <= column_) ++nextTaken_;
      if (nextTaken_ == taken_.size() || taken_[nextTaken_].first > column_) break;
      column_ = taken_[nextTaken_].end;
    }
    if (column_ >= limits_.maxColumns) {
      return Fail(Kind::TooLarge, "Tablonun " + std::to_string(row_ + 1) +
                                      ". satırında çok fazla sütun var (en çok " +
                                      std::to_string(limits_.maxColumns) + ").");
    }
    const std::size_t width = std::min(colspan, limits_.maxColumns - column_);
    if (!Charge(width)) return;
    cellColumn_ = column_;
    column_ += width;
    if (rowspan != 1) spans_.push_back({cellColumn_, column_, row_ + rowspan - 1});
    cellOpen_ = true;
    text_.Clear();
  }

  void FinishCell() {
    if (!cellOpen_) return;
    cellOpen_ = false;
    std::string text = text_.Take();
    if (!text.empty()) rowCells_.push_back({cellColumn_, std::move(text)});
  }

  void FinishRow() {
    if (!rowOpen_) return;
    FinishCell();
    rows.push_back(std::move(rowCells_));
    rowCells_.clear();
    rowOpen_ = false;
    ++row_;
  }

  // Row groups end the rowspans begun in them.
  void EndRowGroup() {
    FinishRow();
    spans_.clear();
  }

  const HtmlLimits& limits_;
  const std::optional<std::size_t> selected_;
  int depth_ = 0;
  std::size_t tables_ = 0;           // tables begun so far
  std::vector<std::size_t> open_;    // the tables open around the parser, innermost last
  std::optional<std::size_t> caption_;  // the table whose caption is open
  TextBuilder captionText_;

  // The selected table's layout.
  std::size_t row_ = 0;  // rows begun before the current one
  bool rowOpen_ = false;
  bool cellOpen_ = false;
  std::vector<Span> spans_;  // rowspans from this row and those above
  std::vector<Span> taken_;  // the current row's columns taken from above, merged
  std::size_t nextTaken_ = 0;
  std::size_t column_ = 0;  // where the next cell's search for a free column starts
  std::size_t cellColumn_ = 0;
  std::size_t cells_ = 0;
  SparseRow rowCells_;
  TextBuilder text_;
};

// ---- libxml2

void IgnoreMessage(void*, const char*, ...) {}
void IgnoreError(void*, xmlErrorPtr) {}

// libxml2 reports through handlers that are global to the thread: while it parses they
// go nowhere, and whatever the program had is put back after.
class QuietLibxml {
 public:
  QuietLibxml()
      : generic_(xmlGenericError),
        genericContext_(xmlGenericErrorContext),
        structured_(xmlStructuredError),
        structuredContext_(xmlStructuredErrorContext) {
    xmlSetGenericErrorFunc(nullptr, IgnoreMessage);
    xmlSetStructuredErrorFunc(nullptr, IgnoreError);
  }
  ~QuietLibxml() {
    xmlSetGenericErrorFunc(genericContext_, generic_);
    xmlSetStructuredErrorFunc(structuredContext_, structured_);
  }
  QuietLibxml(const QuietLibxml&) = delete;
  QuietLibxml& operator=(const QuietLibxml&) = delete;

 private:
  xmlGenericErrorFunc generic_;
  void* genericContext_;
  xmlStructuredErrorFunc structured_;
  void* structuredContext_;
};

TableEvents& EventsOf(void* context) { return *static_cast<TableEvents*>(context); }

void OnStart(void* context, const xmlChar* name, const xmlChar** attributes) {
  EventsOf(context).Start(reinterpret_cast<const char*>(name), attributes);
}
void OnEnd(void* context, const xmlChar* name) {
  EventsOf(context).End(reinterpret_cast<const char*>(name));
}
void OnText(void* context, const xmlChar* text, int length) {
  EventsOf(context).Text(
      std::string_view(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length)));
}
// Scripts and styles, which a browser does not show.
void OnRawText(void*, const xmlChar*, int) {}

// One pass over the page with libxml2's push parser, a chunk per Step.
class Pass {
 public:
  Pass(std::string_view bytes, Encoding encoding, const HtmlLimits& limits,
       std::optional<std::size_t> selected)
      : events(limits, selected), chunks_(bytes, encoding) {
    htmlSAXHandler sax{};
    sax.startElement = OnStart;
    sax.endElement = OnEnd;
    sax.characters = OnText;
    sax.ignorableWhitespace = OnText;
    sax.cdataBlock = OnRawText;
    sax.warning = IgnoreMessage;
    sax.error = IgnoreMessage;
    sax.fatalError = IgnoreMessage;
    const QuietLibxml quiet;
    parser_ = htmlCreatePushParserCtxt(&sax, &events, nullptr, 0, nullptr, XML_CHAR_ENCODING_UTF8);
    if (parser_ == nullptr) {
      events.failure = FormatError{Kind::TooLarge, "Dosyayı okumaya bellek yetmedi."};
      finished_ = true;
      return;
    }
    // The bytes are UTF-8 already, whatever the page's <meta> says; RECOVER lets only
    // </script> end a script, as in a browser.
    htmlCtxtUseOptions(parser_, HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR |
                                    HTML_PARSE_NOWARNING | HTML_PARSE_IGNORE_ENC);
    events.parser = parser_;
  }
  ~Pass() {
    if (parser_ == nullptr) return;
    const QuietLibxml quiet;
    htmlFreeParserCtxt(parser_);
  }
  Pass(const Pass&) = delete;
  Pass& operator=(const Pass&) = delete;

  bool finished() const { return finished_; }

  void Step() {
    if (finished_) return;
    const QuietLibxml quiet;
    if (chunks_.done()) {
      htmlParseChunk(parser_, nullptr, 0, 1);
      events.EndOfPage();
      finished_ = true;
      return;
    }
    chunks_.Next(utf8_);
    htmlParseChunk(parser_, utf8_.data(), static_cast<int>(utf8_.size()), 0);
    if (events.stopped) finished_ = true;
  }

  void Run() {
    while (!finished_) Step();
  }

  TableEvents events;

 private:
  Utf8Chunks chunks_;
  htmlParserCtxtPtr parser_ = nullptr;
  std::string utf8_;
  bool finished_ = false;
};

class HtmlTableReader final : public RowReader {
 public:
  HtmlTableReader(std::string bytes, const HtmlLimits& limits)
      : bytes_(std::move(bytes)), limits_(limits) {
    if (bytes_.empty()) {
      error_ = FormatError{Kind::NotAList, "Dosya boş."};
      return;
    }
    if (bytes_.size() > limits_.maxFileBytes) {
      error_ = FormatError{Kind::TooLarge,
                           "Dosya çok büyük (en çok " + SizeText(limits_.maxFileBytes) + ")."};
      return;
    }
    encoding_ = EncodingOf(bytes_);
    Pass survey(bytes_, encoding_, limits_, std::nullopt);
    survey.Run();
    if (survey.events.failure) {
      error_ = survey.events.failure;
      return;
    }
    if (survey.events.tables() == 0) {
      error_ = FormatError{Kind::NotAList, "Dosyada tablo yok."};
      return;
    }
    for (std::size_t i = 0; i < survey.events.captions.size(); ++i) {
      sheets_.push_back(SheetName(std::move(survey.events.captions[i]), i + 1));
    }
    Begin(0);
  }

  bool Next(Row& row) override {
    row.clear();
    if (error_ || !pass_) return false;
    while (pass_->events.rows.empty()) {
      if (pass_->finished()) return false;
      pass_->Step();
      if (pass_->events.failure) {
        error_ = pass_->events.failure;
        pass_.reset();
        return false;
      }
    }
    SparseRow cells = std::move(pass_->events.rows.front());
    pass_->events.rows.pop_front();
    if (!cells.empty()) row.resize(cells.back().column + 1);
    for (PlacedText& cell : cells) row[cell.column].text = std::move(cell.text);
    return true;
  }

  const std::optional<FormatError>& error() const override { return error_; }

  std::vector<std::string> Sheets() const override { return sheets_; }

  bool SelectSheet(std::size_t index) override {
    if (sheets_.empty()) return false;  // the page could not be read at all
    if (index >= sheets_.size()) {
      error_ = FormatError{Kind::NotAList, "Dosyada " + std::to_string(index + 1) +
                                               ". tablo yok; " + std::to_string(sheets_.size()) +
                                               " tablo var."};
      pass_.reset();
      return false;
    }
    error_.reset();
    Begin(index);
    return !error_;
  }

 private:
  void Begin(std::size_t index) {
    pass_.reset();
    pass_ = std::make_unique<Pass>(bytes_, encoding_, limits_, index);
    if (pass_->events.failure) {
      error_ = pass_->events.failure;
      pass_.reset();
    }
  }

  const std::string bytes_;
  const HtmlLimits limits_;
  Encoding encoding_{Charset::Utf8, 0};
  std::vector<std::string> sheets_;
  std::unique_ptr<Pass> pass_;
  std::optional<FormatError> error_;
};

// HTML tags a page or a fragment may start with, before its table.
bool IsHtmlTag(std::string_view text) {
  static constexpr std::array<std::string_view, 26> kTags = {
      "<head",  "<body", "<meta",   "<title", "<style", "<link",  "<script", "<base", "<div",
      "<p",     "<span", "<font",   "<center", "<form", "<br",    "<b",      "<strong", "<h1",
      "<h2",    "<h3",   "<h4",     "<caption", "<tr",  "<thead", "<tbody",  "<col"};
  return std::any_of(kTags.begin(), kTags.end(),
                     [&](std::string_view tag) { return TagAt(text, 0, tag); });
}

}  // namespace

bool LooksLikeHtml(std::string_view firstBytes) {
  std::string decoded;
  std::string_view text = firstBytes;
  if (text.starts_with(kUtf16LeMark) || text.starts_with(kUtf16BeMark)) {
    const std::string_view units = text.substr(2, (text.size() - 2) & ~std::size_t{1});
    decoded = Utf16ToUtf8(units, text.starts_with(kUtf16BeMark));
    text = decoded;
  } else if (text.starts_with(kUtf8Mark)) {
    text.remove_prefix(kUtf8Mark.size());
  }
  // White space, an XML declaration, comments.
  for (;;) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    std::string_view close;
    if (text.starts_with("<?")) {
      close = "?>";
    } else if (text.starts_with("<!--")) {
      close = "-->";
    } else {
      break;
    }
    const std::size_t end = text.find(close);
    if (end == std::string_view::npos) return false;
    text.remove_prefix(end + close.size());
  }
  if (TagAt(text, 0, "<html") || TagAt(text, 0, "<table")) return true;
  if (StartsWithNoCase(text, "<!doctype") && StartsWithNoCase(TrimSpace(text.substr(9)), "html")) {
    return true;
  }
  if (!IsHtmlTag(text)) return false;
  for (std::size_t at = text.find('<', 1); at != std::string_view::npos; at = text.find('<', at + 1)) {
    if (TagAt(text, at, "<table")) return true;
  }
  return false;
}

std::unique_ptr<RowReader> OpenHtmlTableReader(std::string bytes, HtmlLimits limits) {
  xmlInitParser();
  return std::make_unique<HtmlTableReader>(std::move(bytes), limits);
}

}  // namespace yas::formats
