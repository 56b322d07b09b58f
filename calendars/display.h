// What a calendar display writes to: a label's caption and the message box.
#pragma once

#include <string>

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

}  // namespace yas
