#pragma once

#include <cstdint>
#include <string>

#include "quillby/toolkit/Control.h"

namespace quillby::toolkit {

// CheckBox values.
enum CheckBoxValue : std::int16_t { vbUnchecked = 0, vbChecked = 1 };

// A check box with a caption; a click by the user toggles it.
class CheckBox : public Control {
 public:
  CheckBox(Screen& parent, std::string name, const Placement& place, std::string caption);

  std::string Caption() const { return m_caption; }

  // 0 = clear, 1 = ticked. Raises Error 380 for any other value.
  std::int16_t Value() const;
  void Value(std::int16_t value);

 private:
  QWidget* CreateWidget(QWidget* window) override;

  std::string m_caption;
  std::int16_t m_value = vbUnchecked;
};

}  // namespace quillby::toolkit
