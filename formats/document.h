// SPDX-License-Identifier: GPL-3.0-or-later
// A printed document that is not a class list: headings, paragraphs, tables and lines
// for signatures, in order. Made by plain code (no Qt); the PDF writer and the window's
// print preview lay it out as pages.
#pragma once

#include <string>
#include <vector>

namespace yas::formats {

struct DocumentTable {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
  std::vector<bool> alignRight;  // per column; a column past its end is left-aligned
};

struct DocumentBlock {
  enum class Kind {
    Heading,     // `text`, bold, kept with what follows it
    Paragraph,   // `text`; its own line breaks are kept
    Facts,       // `facts`: a label and its value on each line, the labels aligned
    Table,       // `table`, its header repeated on the pages it goes on to
    Signatures,  // a line to sign on for each of `names` ("Komisyon Başkanı", ...), with room
  };
  Kind kind = Kind::Paragraph;
  std::string text;
  std::vector<std::pair<std::string, std::string>> facts;
  DocumentTable table;
  std::vector<std::string> names;
  // Long hexadecimal values (fingerprints) in a fixed-width face, so that they can be
  // compared character by character.
  bool monospace = false;
};

struct Document {
  std::string title;     // the first page's heading and the PDF's title
  std::string subtitle;  // under the title, smaller; may be empty
  std::vector<DocumentBlock> blocks;
  // On every page's foot, with "Sayfa N / M": who printed it and when.
  std::string footer;
};

}  // namespace yas::formats
