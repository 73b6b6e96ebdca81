// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "quillby/toolkit/Control.h"

namespace quillby::toolkit {

// A push button with a caption.
class CommandButton : public Control {
 public:
  CommandButton(Screen& parent, std::string name, const Placement& place, std::string caption);

  std::string Caption() const { return m_caption; }

  // Click: the user pressed the button (mouse, or Space or Enter while it has the focus).
  void OnClick(std::function<void()> handler) { m_onClick = std::move(handler); }

 private:
  QWidget* CreateWidget(QWidget* window) override;

  std::string m_caption;
  std::function<void()> m_onClick;
};

}  // namespace quillby::toolkit
