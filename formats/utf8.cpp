// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/utf8.h"

namespace yas::formats {

// Checks UTF-8 a sequence at a time: the lead byte sets the length and the second byte's range,
// and the text check steps by those lengths until one fails.
int Utf8SequenceLength(const unsigned char* p, const unsigned char* end) {
  const unsigned char lead = *p;
  if (lead < 0x80) return 1;
  int length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // E0 9F BF would be U+07FF, which fits two bytes; ED A0 80 would be U+D800.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  for (int i = 1; i < length; ++i) {
    // Tested before the byte is read: E2 82 at the end gives -1, E2 41 gives 0.
    if (p + i == end) return -1;
    if (p[i] < low || p[i] > high) return 0;
    // Only the second byte's range is ever narrowed.
    low = 0x80;
    high = 0xBF;
  }
  return length;
}

Utf8Check CheckUtf8(std::string_view text) {
  auto p = reinterpret_cast<const unsigned char*>(text.data());
  const auto end = p + text.size();
  while (p < end) {
    if (*p < 0x80) {
      ++p;
      continue;
    }
    const int length = Utf8SequenceLength(p, end);
    if (length == 0) return Utf8Check::Invalid;
    if (length < 0) return Utf8Check::Cut;
    p += length;
  }
  return Utf8Check::Valid;
}

}  // namespace yas::formats
