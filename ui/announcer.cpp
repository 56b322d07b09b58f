// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/announcer.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace yas {
namespace {

// Looks only at direct children and takes the first announcer found; null means the widget has
// none, which is how AnnouncerFaces tells a plain widget from a window that needs a WindowFace.
Announcer* AnnouncerOf(const QWidget* window) {
  for (QObject* child : window->children()) {
    if (auto* announcer = dynamic_cast<Announcer*>(child)) return announcer;
  }
  return nullptr;
}

// The window an announcer speaks for: a frame, so that screen readers find the window a
// status bar belongs to; its children are its controls and, last, the announcer.
class WindowFace final : public QAccessibleWidget {
 public:
  explicit WindowFace(QWidget* window) : QAccessibleWidget(window, QAccessible::Window) {}

  int childCount() const override {
    // The announcer is no widget, so the base class does not count it and it is added here.
    return QAccessibleWidget::childCount() + (AnnouncerOf(widget()) != nullptr ? 1 : 0);
  }
  QAccessibleInterface* child(int index) const override {
    const int controls = QAccessibleWidget::childCount();
    // The base class answers for its own indexes and the announcer takes the next one: with 5
    // controls, index 5 is the announcer and index 6 gives null. indexOfChild must keep the same
    // numbering.
    if (index < controls) return QAccessibleWidget::child(index);
    Announcer* announcer = AnnouncerOf(widget());
    return index == controls && announcer != nullptr
               ? QAccessible::queryAccessibleInterface(announcer)
               : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    // The null test on the object matters: without an announcer, AnnouncerOf returns null too, and
    // a child with no object would match it.
    if (child != nullptr && child->object() != nullptr &&
        child->object() == AnnouncerOf(widget())) {
      return QAccessibleWidget::childCount();
    }
    return QAccessibleWidget::indexOfChild(child);
  }
};

// The announcer: a notification without children whose name is the last announcement.
// It has no place on the screen of its own; it reports the window's.
class AnnouncerFace final : public QAccessibleObject {
 public:
  explicit AnnouncerFace(Announcer* announcer) : QAccessibleObject(announcer) {}

  QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(Self()->Window());
  }
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name ? Self()->Text() : QString();
  }
  QAccessible::Role role() const override { return QAccessible::Notification; }
  QAccessible::State state() const override {
    QAccessible::State state;
    // Until something has been announced, or after an empty text, the notification counts as
    // hidden.
    state.invisible = Self()->Text().isEmpty();
    state.readOnly = true;
    return state;
  }
  QRect rect() const override {
    const QWidget* window = Self()->Window();
    return {window->mapToGlobal(QPoint(0, 0)), window->size()};
  }
  QWindow* window() const override { return Self()->Window()->windowHandle(); }

 private:
  Announcer* Self() const { return static_cast<Announcer*>(object()); }
};

QAccessibleInterface* AnnouncerFaces(const QString&, QObject* object) {
  if (auto* announcer = dynamic_cast<Announcer*>(object)) return new AnnouncerFace(announcer);
  // Qt keeps the face it gets for an object, so a window asked about before its announcer exists
  // would stay without a WindowFace. Null leaves the object to Qt's other factories.
  if (object->isWidgetType() && AnnouncerOf(static_cast<QWidget*>(object)) != nullptr) {
    return new WindowFace(static_cast<QWidget*>(object));
  }
  return nullptr;
}

}  // namespace

Announcer::Announcer(QWidget* window) : QObject(window) {}

QWidget* Announcer::Window() const { return static_cast<QWidget*>(parent()); }

void Announcer::Announce(const QString& text) {
  // Stored before the checks and the event: a screen reader answers the event by asking
  // AnnouncerFace for its name, which is read from here. An empty text clears the last
  // announcement without an event.
  text_ = text;
  if (!QAccessible::isActive() || text.isEmpty()) return;
  QAccessibleEvent shown(this, QAccessible::ObjectShow);
  QAccessible::updateAccessibility(&shown);
}

void InstallAnnouncerFaces() {
  static const bool installed = [] {
    QAccessible::installFactory(&AnnouncerFaces);
    return true;
  }();
  (void)installed;
}

}  // namespace yas
