// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLineEdit>
#include <QWidget>
#include <algorithm>

#include "ui/controls.h"

namespace yas {
namespace {

// The date picker as a spin box whose text reads as shown, and whose text a screen
// reader or a dictation tool changes only through DatePicker::EnterText: a change that
// leaves no whole date of the picker's format is refused.
class DatePickerFace final : public QAccessibleWidget,
                             public QAccessibleTextInterface,
                             public QAccessibleEditableTextInterface {
 public:
  explicit DatePickerFace(DatePicker* picker) : QAccessibleWidget(picker, QAccessible::SpinBox) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface) {
      return static_cast<QAccessibleEditableTextInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
  }
  // The editor is part of the picker, not a child of its own.
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = true;
    return state;
  }

  // Selection and cursor: the editor's.
  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    if (index == 0 && Editor()->hasSelectedText()) {
      *start = Editor()->selectionStart();
      *end = Editor()->selectionEnd();
    }
  }
  int selectionCount() const override { return Editor()->hasSelectedText() ? 1 : 0; }
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int) override { Editor()->deselect(); }
  void setSelection(int, int start, int end) override {
    Editor()->setSelection(start, end - start);
  }
  int cursorPosition() const override { return Editor()->cursorPosition(); }
  void setCursorPosition(int position) override { Editor()->setCursorPosition(position); }

  // Text: what the picker shows.
  QString text(QAccessible::Text t) const override { return QAccessibleWidget::text(t); }
  QString text(int start, int end) const override {
    return Editor()->text().mid(start, end - start);
  }
  int characterCount() const override { return static_cast<int>(Editor()->text().size()); }
  QRect characterRect(int offset) const override {
    // The editor draws its text on one line: a character runs from its cursor place
    // to the next one.
    const int saved = Editor()->cursorPosition();
    Editor()->setCursorPosition(offset);
    const QRect from = Editor()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    Editor()->setCursorPosition(offset + 1);
    const QRect to = Editor()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    Editor()->setCursorPosition(saved);
    const QRect local(from.topLeft(), QPoint(std::max(from.left(), to.left() - 1), from.bottom()));
    return local.translated(Editor()->mapToGlobal(QPoint(0, 0)));
  }
  int offsetAtPoint(const QPoint& point) const override {
    return Editor()->cursorPositionAt(Editor()->mapFromGlobal(point));
  }
  void scrollToSubstring(int, int) override {}
  QString attributes(int offset, int* start, int* end) const override {
    *start = *end = offset;
    return {};
  }

  // Editing: the whole resulting text must be a date.
  void deleteText(int start, int end) override { replaceText(start, end, {}); }
  void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
  void replaceText(int start, int end, const QString& text) override {
    const QString current = Editor()->text();
    start = std::clamp(start, 0, static_cast<int>(current.size()));
    end = std::clamp(end, start, static_cast<int>(current.size()));
    Picker()->EnterText(QString(current).replace(start, end - start, text));
  }

 private:
  DatePicker* Picker() const { return static_cast<DatePicker*>(widget()); }
  QLineEdit* Editor() const { return Picker()->Editor(); }
};

QAccessibleInterface* Faces(const QString&, QObject* object) {
  if (!object->isWidgetType()) return nullptr;
  auto* widget = static_cast<QWidget*>(object);
  if (dynamic_cast<StatusBar*>(widget) != nullptr) {
    return new QAccessibleWidget(widget, QAccessible::StatusBar);
  }
  if (dynamic_cast<ChoiceGroup*>(widget) != nullptr) {
    return new QAccessibleWidget(widget, QAccessible::Grouping);
  }
  if (auto* picker = dynamic_cast<DatePicker*>(widget)) return new DatePickerFace(picker);
  return nullptr;
}

}  // namespace

void InstallAccessibleFaces() {
  InstallAnnouncerFaces();
  static const bool installed = [] {
    QAccessible::installFactory(&Faces);
    return true;
  }();
  (void)installed;
}

}  // namespace yas
