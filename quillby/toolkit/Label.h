#pragma once

#include <cstdint>
#include <string>

#include "quillby/toolkit/Control.h"

namespace quillby::toolkit {

// Alignment of a label's caption.
enum AlignmentConstants : std::int16_t { vbLeftJustify = 0, vbRightJustify = 1, vbCenter = 2 };

// A fixed caption. Labels take no focus.
class Label : public Control {
 public:
  Label(Screen& parent, std::string name, const Placement& place, std::string caption,
        AlignmentConstants alignment = vbLeftJustify);

  std::string Caption() const { return m_caption; }
  AlignmentConstants Alignment() const { return m_alignment; }

 private:
  QWidget* CreateWidget(QWidget* window) override;
  bool TakesFocus() const override { return false; }

  std::string m_caption;
  AlignmentConstants m_alignment;
};

}  // namespace quillby::toolkit
