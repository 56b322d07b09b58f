// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendars/display.h"

namespace yas {

void AnnounceDate(CaptionLabel& label, MessageSink& messages, std::string_view caption,
                  unsigned day, std::string_view monthName, unsigned year) {
  // Built once for both outputs, as in "2 Mart 1435"; the caption changes only after ShowMessage
  // returns.
  std::string text = std::to_string(day);
  text += ' ';
  text += monthName;
  text += ' ';
  text += std::to_string(year);
  messages.ShowMessage(text);
  label.SetCaption(std::string(caption) + text);
}

}  // namespace yas
