// SPDX-License-Identifier: MIT
#include "quillby/toolkit/ScreenAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace quillby::toolkit {

namespace {

class ScreenAccessibleWidget final : public QAccessibleWidget {
 public:
  explicit ScreenAccessibleWidget(QWidget* window) : QAccessibleWidget(window, RoleOf(window)) {}

  QAccessible::Role role() const override { return RoleOf(widget()); }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.modal = widget()->isModal();
    return state;
  }

 private:
  static QAccessible::Role RoleOf(const QWidget* window) {
    return window->windowType() == Qt::Dialog ? QAccessible::Dialog : QAccessible::Window;
  }
};

QAccessibleInterface* ScreenAccessibleFactory(const QString& className, QObject* object) {
  // The screens' windows have no meta-object of their own; every other widget class keeps
  // Qt's interface (a message box stays an alert).
  if (className != QLatin1String("QWidget") || !object || !object->isWidgetType()) return nullptr;
  auto* widget = static_cast<QWidget*>(object);
  return widget->isWindow() ? new ScreenAccessibleWidget(widget) : nullptr;
}

}  // namespace

void InstallScreenAccessible() { QAccessible::installFactory(&ScreenAccessibleFactory); }

}  // namespace quillby::toolkit
