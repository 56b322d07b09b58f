// SPDX-License-Identifier: GPL-3.0-or-later
// Web pages' tables read as sheets: the page turned into UTF-8 a chunk at a time and
// pushed through libxml2's HTML parser, whose events build each row of the table asked for.
#include "formats/html_table.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "formats/csv.h"
#include "formats/html_encoding.h"
#include "formats/html_table_events.h"
#include "formats/reader_support.h"

namespace yas::formats {
namespace {

using namespace html;

// ---- libxml2

void IgnoreMessage(void*, const char*, ...) {}
void IgnoreError(void*, xmlErrorPtr) {}

// libxml2 reports through handlers that are global to the thread: while it parses they
// go nowhere, and whatever the program had is put back after.
class QuietLibxml {
 public:
  // Saves function and context of both handlers before replacing them. Objects of this class are
  // locals around single pieces of libxml2 work, so the program's handlers are back whenever
  // control returns to the caller.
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
  // A copy would put the handlers back a second time, at a moment when others may be set.
  QuietLibxml(const QuietLibxml&) = delete;
  QuietLibxml& operator=(const QuietLibxml&) = delete;

 private:
  xmlGenericErrorFunc generic_;
  void* genericContext_;
  xmlStructuredErrorFunc structured_;
  void* structuredContext_;
};

// The context is the address of Pass::events, handed to libxml2 when the parser is created.
TableEvents& EventsOf(void* context) { return *static_cast<TableEvents*>(context); }

void OnStart(void* context, const xmlChar* name, const xmlChar** attributes) {
  EventsOf(context).Start(reinterpret_cast<const char*>(name), attributes);
}
void OnEnd(void* context, const xmlChar* name) {
  EventsOf(context).End(reinterpret_cast<const char*>(name));
}
void OnText(void* context, const xmlChar* text, int length) {
  // The text comes with a length and need not end in a null byte.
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
    // Handlers left null are skipped by libxml2. With none set that builds nodes, no document tree
    // grows while the page is parsed.
    htmlSAXHandler sax{};
    sax.startElement = OnStart;
    sax.endElement = OnEnd;
    sax.characters = OnText;
    // libxml2 reports some white space between elements through this separate handler. It must
    // reach the text as well, or "<b>a</b> <b>b</b>" could come out as "ab".
    sax.ignorableWhitespace = OnText;
    sax.cdataBlock = OnRawText;
    sax.warning = IgnoreMessage;
    sax.error = IgnoreMessage;
    sax.fatalError = IgnoreMessage;
    const QuietLibxml quiet;
    parser_ = htmlCreatePushParserCtxt(&sax, &events, nullptr, 0, nullptr, XML_CHAR_ENCODING_UTF8);
    // Without a parser the pass counts as finished, so Step returns before it could use the null
    // pointer. The owner has to look at events.failure.
    if (parser_ == nullptr) {
      events.failure = FormatError{Kind::TooLarge, "Dosyayı okumaya bellek yetmedi."};
      finished_ = true;
      return;
    }
    // The bytes are UTF-8 already, whatever the page's <meta> says; RECOVER lets only
    // </script> end a script, as in a browser.
    htmlCtxtUseOptions(parser_, HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR |
                                    HTML_PARSE_NOWARNING | HTML_PARSE_IGNORE_ENC);
    // Gives the events the means to stop the parser from inside a callback.
    events.parser = parser_;
  }
  ~Pass() {
    if (parser_ == nullptr) return;
    const QuietLibxml quiet;
    htmlFreeParserCtxt(parser_);
  }
  // The parser keeps the address of events, so a Pass must stay where it was built; the reader
  // holds it through a unique_ptr.
  Pass(const Pass&) = delete;
  Pass& operator=(const Pass&) = delete;

  bool finished() const { return finished_; }

  void Step() {
    if (finished_) return;
    const QuietLibxml quiet;
    if (chunks_.done()) {
      // The terminating call lets libxml2 close what is still open, and those end events still add
      // to the rows. EndOfPage comes after it to give out a row that remained open.
      htmlParseChunk(parser_, nullptr, 0, 1);
      events.EndOfPage();
      finished_ = true;
      return;
    }
    chunks_.Next(utf8_);
    htmlParseChunk(parser_, utf8_.data(), static_cast<int>(utf8_.size()), 0);
    // Set by a failure or by the end of the selected table. In the second case the rest of the
    // page is not parsed.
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

// A page that cannot be read leaves sheets_ empty and error_ set, and SelectSheet then refuses
// every index. Otherwise sheets_ is fixed after construction, and only pass_ and error_ change.
class HtmlTableReader final : public RowReader {
 public:
  HtmlTableReader(std::string bytes, const HtmlLimits& limits)
      : bytes_(std::move(bytes)), limits_(limits) {
    if (bytes_.empty()) {
      error_ = FormatError{Kind::NotAList, "Dosya boş."};
      return;
    }
    // Checked before any decoding or parsing, so a file over the limit costs no more than its own
    // bytes.
    if (bytes_.size() > limits_.maxFileBytes) {
      error_ = FormatError{Kind::TooLarge,
                           "Dosya çok büyük (en çok " + SizeText(limits_.maxFileBytes) + ")."};
      return;
    }
    encoding_ = EncodingOf(bytes_);
    // With no table selected, this pass goes through the whole page and collects captions and the
    // table count, but no rows.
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
      // The number in a default name counts all tables from 1: if only the second of three has a
      // caption, the others are "Tablo 1" and "Tablo 3".
      sheets_.push_back(SheetName(std::move(survey.events.captions[i]), i + 1));
    }
    Begin(0);
  }

  bool Next(Row& row) override {
    row.clear();
    if (error_ || !pass_) return false;
    // One chunk may complete many rows or none. Rows wait in the queue, and the parser is stepped
    // only when it is empty.
    while (pass_->events.rows.empty()) {
      if (pass_->finished()) return false;
      pass_->Step();
      // Looked at right after the step, so rows completed in the same chunk as the failure are not
      // given out.
      if (pass_->events.failure) {
        error_ = pass_->events.failure;
        pass_.reset();
        return false;
      }
    }
    SparseRow cells = std::move(pass_->events.rows.front());
    pass_->events.rows.pop_front();
    // The cells are in column order, so the last one gives the width. Text at columns 0 and 3
    // makes four cells, with 1 and 2 empty; a row without text stays at size zero.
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
      // With the pass gone, Next returns false until a valid sheet is selected.
      pass_.reset();
      return false;
    }
    // An earlier error, from a wrong index or a failed read, does not block a new choice.
    // Selecting the current sheet again starts it from its first row.
    error_.reset();
    Begin(index);
    return !error_;
  }

 private:
  void Begin(std::size_t index) {
    // Frees the old parser before the new one is made, so two are not held at once.
    pass_.reset();
    pass_ = std::make_unique<Pass>(bytes_, encoding_, limits_, index);
    if (pass_->events.failure) {
      error_ = pass_->events.failure;
      pass_.reset();
    }
  }

  const std::string bytes_;
  // TableEvents keeps a reference to these limits, so the reader needs its own copy. It is
  // declared before pass_ and therefore outlives it.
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
    // The bytes given may end in the middle of a UTF-16 unit; the mask drops an odd last byte. Of
    // 101 bytes, 99 follow the mark and 98 are decoded.
    const std::string_view units = text.substr(2, (text.size() - 2) & ~std::size_t{1});
    decoded = Utf16ToUtf8(units, text.starts_with(kUtf16BeMark));
    // text now points into decoded, which is declared outside this block for that reason.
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
    // A comment or declaration that does not close within the given bytes leaves the question
    // open, and the answer is no.
    if (end == std::string_view::npos) return false;
    text.remove_prefix(end + close.size());
  }
  if (TagAt(text, 0, "<html") || TagAt(text, 0, "<table")) return true;
  // 9 is the length of "<!doctype". White space before "html" and what follows it, such as a
  // public identifier, do not matter.
  if (StartsWithNoCase(text, "<!doctype") && StartsWithNoCase(TrimSpace(text.substr(9)), "html")) {
    return true;
  }
  if (!IsHtmlTag(text)) return false;
  // One of these tags alone is not enough, so every later '<' is tried for a table. The search
  // starts at 1 because the tag at 0 is known already.
  for (std::size_t at = text.find('<', 1); at != std::string_view::npos; at = text.find('<', at + 1)) {
    if (TagAt(text, at, "<table")) return true;
  }
  return false;
}

std::unique_ptr<RowReader> OpenHtmlTableReader(std::string bytes, HtmlLimits limits) {
  // Sets up libxml2's global state before the reader's constructor runs the first pass.
  xmlInitParser();
  return std::make_unique<HtmlTableReader>(std::move(bytes), limits);
}

}  // namespace yas::formats
