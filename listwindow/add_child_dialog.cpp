// SPDX-License-Identifier: GPL-3.0-or-later
#include "listwindow/add_child_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <variant>

#include "classlist/birth_date.h"

namespace yas::listwindow {

// Asks for one new child with a text field for each column and closes with OK only when the input
// will do. Cells reads fields_ in column order, so an index means the same column in the layout,
// the fields and the row. accept replaces the dialog's own slot: it tests the date first, then
// looks for at least one other filled cell, and a fault leaves the dialog open on the field
// concerned.
AddChildDialog::AddChildDialog(const classlist::Layout& layout, QWidget* parent)
    : QDialog(parent), layout_(layout) {
  setWindowTitle(QStringLiteral("Çocuk Ekle"));
  setObjectName(QStringLiteral("addChild"));
  auto* form = new QFormLayout;
  for (std::size_t c = 0; c < layout_.width; ++c) {
    const QString name = QString::fromStdString(layout_.header[c]);
    auto* field = new QLineEdit(this);
    field->setObjectName(QStringLiteral("field%1").arg(c));
    field->setAccessibleName(name);
    if (c == layout_.dateColumn) {
      field->setPlaceholderText(QStringLiteral("gg.aa.yyyy"));
      field->setAccessibleDescription(QStringLiteral("gün.ay.yıl, yıl dört haneli"));
    }
    auto* label = new QLabel(name + QLatin1Char(':'), this);
    label->setBuddy(field);
    form->addRow(label, field);
    fields_.push_back(field);
  }
  auto* note = new QLabel(
      QStringLiteral("Çocuk bu pencerede listeye eklenir; kaynak dosya değişmez. "
                     "Listeyi saklamak için Dışa Aktar'ı kullanın."), this);
  note->setWordWrap(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Ekle"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Vazgeç"));
  auto* column = new QVBoxLayout(this);
  column->addLayout(form);
  column->addWidget(note);
  column->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &AddChildDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &AddChildDialog::reject);
  setMinimumWidth(420);
}

// Outer spaces are cut here, so a field of spaces alone counts as empty in accept.
formats::Row AddChildDialog::Cells() const {
  formats::Row cells;
  for (const QLineEdit* field : fields_) cells.push_back({field->text().trimmed().toStdString(), {}, {}});
  return cells;
}

void AddChildDialog::accept() {
  const formats::Row cells = Cells();
  const auto warn = [this](QLineEdit* field, const QString& text) {
    QMessageBox::warning(this, windowTitle(), text);
    field->setFocus();
    field->selectAll();
  };
  // Needs dateColumn to be below the layout's width, as there is one cell per column.
  const std::string& date = cells[layout_.dateColumn].text;
  const classlist::BirthDate birth = classlist::ParseBirthDate(date);
  if (const auto* fault = std::get_if<classlist::DateFault>(&birth)) {
    QString text = QString::fromStdString(classlist::DescribeFault(*fault, date));
    if (*fault == classlist::DateFault::Missing) {
      text += QStringLiteral("\nDoğum tarihini gün.ay.yıl biçiminde yazın, örneğin 15.03.2019.");
    }
    warn(fields_[layout_.dateColumn], text);
    return;
  }
  // One filled cell outside the date column is enough, whichever column it is.
  for (std::size_t c = 0; c < cells.size(); ++c) {
    if (c != layout_.dateColumn && !cells[c].text.empty()) {
      QDialog::accept();
      return;
    }
  }
  // Goes to the first field that is not the date: with the date in column 0 of three that is field
  // 1, with the date in column 2 it is field 0.
  warn(fields_[layout_.dateColumn == 0 && fields_.size() > 1 ? 1 : 0],
       QStringLiteral("Çocuğun adını yazın."));
}

}  // namespace yas::listwindow
