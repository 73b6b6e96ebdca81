// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

#include "quillby/toolkit/Control.h"

namespace quillby::toolkit {

// The states of a check box, by the numbers its Value holds.
enum class CheckState : std::int16_t { Unchecked = 0, Checked = 1 };

// A check box with a caption; a click by the user toggles it.
class CheckBox : public Control {
 public:
  CheckBox(Screen& parent, std::string name, const Placement& place, std::string caption);

  std::string Caption() const { return m_caption; }

  // Clear or ticked. Raises Error 380 for a number that is neither.
  CheckState Value() const;
  void Value(CheckState value);

 private:
  QWidget* CreateWidget(QWidget* window) override;

  std::string m_caption;
  CheckState m_value = CheckState::Unchecked;
};

}  // namespace quillby::toolkit
