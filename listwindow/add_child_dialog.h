// SPDX-License-Identifier: GPL-3.0-or-later
// "Çocuk Ekle": one field for each column of the list, the birth date checked with the
// engine's own reading of dates before the child is taken.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <string>
#include <vector>

#include "classlist/class_list.h"
#include "formats/table.h"

namespace yas::listwindow {

class AddChildDialog final : public QDialog {
 public:
  AddChildDialog(const classlist::Layout& layout, QWidget* parent);
  // The cells typed, one per input column, the birth date as typed.
  formats::Row Cells() const;
  void accept() override;

 private:
  classlist::Layout layout_;
  std::vector<QLineEdit*> fields_;
};

}  // namespace yas::listwindow
