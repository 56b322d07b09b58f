// SPDX-License-Identifier: GPL-3.0-or-later
// The calculate command behind "Hesapla": settles the reference date, refuses
// future birth dates, runs the chosen calendar display, and writes the age.
#pragma once

#include <string>

#include "calendars/display.h"
#include "dates/date_services.h"
#include "dates/date_value.h"

namespace yas {

// The window's controls that the command reads and writes, by their names. The
// window implements it; tests use a substitute.
class CalculateControls : public MessageSink {
 public:
  virtual DateValue DateTimePicker1Date() const = 0;
  virtual void FocusDateTimePicker1() = 0;
  virtual bool CheckBox1Checked() const = 0;
  virtual void SetCheckBox1Checked(bool checked) = 0;
  virtual bool HicriBtnChecked() const = 0;
  virtual bool RumiBtnChecked() const = 0;
  virtual void SetLabel1Caption(const std::string& text) = 0;
  virtual void SetLabel2Caption(const std::string& text) = 0;
  virtual void SetLabel4Caption(const std::string& text) = 0;
  virtual CaptionLabel& Label5() = 0;
};

namespace messages {
inline constexpr const char* kOptionRefused =
    "Eylül ve Sonrası için **30 Eylül tarihi için\r\nhesapla** seçeneğini KULLANAMAZSINIZ.";
inline constexpr const char* kBadDate = "Lütfen TARİHİ doğru girin...";
inline constexpr const char* kFutureBirth = "Gelecek zamana ait yaş hesaplaması yapamazsınız!..";
}  // namespace messages

// The window's picker and clock report a failure by throwing. Any failure while the
// command reads the picker, today or the 30-September date, and a 30-September date that
// does not form, shows kBadDate and ends the command, the age labels left as they were.
void Button1Click(CalculateControls& window, const DateServices& dates);

}  // namespace yas
