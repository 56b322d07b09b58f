// SPDX-License-Identifier: GPL-3.0-or-later
// What a calendar display writes to: a label's caption and the message box.
#pragma once

#include <string>
#include <string_view>

namespace yas {

class CaptionLabel {
 public:
  virtual ~CaptionLabel() = default;
  virtual void SetCaption(const std::string& text) = 0;
};

// A modal message box: returns once the user has dismissed it.
class MessageSink {
 public:
  virtual ~MessageSink() = default;
  virtual void ShowMessage(const std::string& text) = 0;
};

// Announces a date of another calendar: "day name year" in a message, then the same after
// `caption` as the label's caption.
void AnnounceDate(CaptionLabel& label, MessageSink& messages, std::string_view caption,
                  unsigned day, std::string_view monthName, unsigned year);

}  // namespace yas
