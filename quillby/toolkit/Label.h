// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

#include "quillby/toolkit/Control.h"

namespace quillby::toolkit {

// Alignment of a label's caption.
enum class Alignment : std::int16_t { Left = 0, Right = 1, Center = 2 };

// A fixed caption. Labels take no focus.
class Label : public Control {
 public:
  Label(Screen& parent, std::string name, const Placement& place, std::string caption,
        toolkit::Alignment alignment = toolkit::Alignment::Left);

  std::string Caption() const { return m_caption; }
  toolkit::Alignment Alignment() const { return m_alignment; }

 private:
  QWidget* CreateWidget(QWidget* window) override;
  bool TakesFocus() const override { return false; }

  std::string m_caption;
  toolkit::Alignment m_alignment;
};

}  // namespace quillby::toolkit
