#include "quillby/toolkit/CommandButton.h"

#include <QPushButton>

namespace quillby::toolkit {

CommandButton::CommandButton(Screen& parent, std::string name, const Placement& place,
                             std::string caption)
    : Control(parent, std::move(name), place), m_caption(std::move(caption)) {}

QWidget* CommandButton::CreateWidget(QWidget* window) {
  auto* button = new QPushButton(QString::fromStdString(m_caption), window);
  button->setAutoDefault(false);
  QObject::connect(button, &QPushButton::clicked, Links(), [this] { Raise(m_onClick); });
  return button;
}

}  // namespace quillby::toolkit
