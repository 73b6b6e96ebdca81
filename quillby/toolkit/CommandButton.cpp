// SPDX-License-Identifier: MIT
#include "quillby/toolkit/CommandButton.h"

#include <QKeyEvent>
#include <QPushButton>

namespace quillby::toolkit {

namespace {

// A push button that Enter presses as Space does. Outside a dialog Qt gives Enter to no
// button, and the screens are plain windows with no default button.
class EnterPushButton final : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (enter && modifiers == Qt::NoModifier) {
      event->accept();
      if (!event->isAutoRepeat()) click();
      return;
    }
    QPushButton::keyPressEvent(event);
  }
};

}  // namespace

CommandButton::CommandButton(Screen& parent, std::string name, const Placement& place,
                             std::string caption)
    : Control(parent, std::move(name), place), m_caption(std::move(caption)) {}

QWidget* CommandButton::CreateWidget(QWidget* window) {
  auto* button = new EnterPushButton(QString::fromStdString(m_caption), window);
  button->setAutoDefault(false);
  QObject::connect(button, &QPushButton::clicked, Links(), [this] {
    if (Widget()) Raise(m_onClick);
  });
  return button;
}

}  // namespace quillby::toolkit
