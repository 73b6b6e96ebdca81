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

  // The control the label names, of the same screen: assistive technologies relate the two
  // (the label is the control's label, the control is labelled by it). Raises Error 5 for a
  // control of another screen.
  void Buddy(Control& control);
  Control* Buddy() const { return m_buddy; }

 private:
  QWidget* CreateWidget(QWidget* window) override;
  bool TakesFocus() const override { return false; }
  void WindowMade() override;

  std::string m_caption;
  toolkit::Alignment m_alignment;
  Control* m_buddy = nullptr;
};

}  // namespace quillby::toolkit
