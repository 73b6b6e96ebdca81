// SPDX-License-Identifier: MIT
#include "quillby/toolkit/CheckBox.h"

#include <QCheckBox>

#include "corvalen/Error.h"

namespace quillby::toolkit {

// Keeps the state in m_value, which outlasts the widget, and syncs it both ways: the setter pushes
// it into the QCheckBox if there is one, and the toggled signal writes the box's new state back.
CheckBox::CheckBox(Screen& parent, std::string name, const Placement& place, std::string caption)
    : Control(parent, std::move(name), place), m_caption(std::move(caption)) {}

CheckState CheckBox::Value() const { return m_value; }

void CheckBox::Value(CheckState value) {
  if (value != CheckState::Unchecked && value != CheckState::Checked) {
    throw corvalen::Error(380, "プロパティの値が不正です。");
  }
  m_value = value;
  if (auto* box = static_cast<QCheckBox*>(Widget())) box->setChecked(value == CheckState::Checked);
}

QWidget* CheckBox::CreateWidget(QWidget* window) {
  auto* box = new QCheckBox(QString::fromStdString(m_caption), window);
  // Set before the signal is connected, so restoring the kept state does not run the handler.
  box->setChecked(m_value == CheckState::Checked);
  QObject::connect(box, &QCheckBox::toggled, Links(), [this](bool checked) {
    if (Widget()) m_value = checked ? CheckState::Checked : CheckState::Unchecked;
  });
  return box;
}

}  // namespace quillby::toolkit
