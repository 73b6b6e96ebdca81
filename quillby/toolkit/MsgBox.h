// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace quillby::toolkit {

// Message box styles: the OK button with no icon or with one icon. The numbers are the
// ones the program stores and compares.
enum class MsgBoxStyle : std::int32_t {
  OkOnly = 0,
  Critical = 16,
  Exclamation = 48,
  Information = 64,
};
// The button that closed a message box.
enum class MsgBoxResult : std::int32_t { Ok = 1 };

// Shows `prompt` in a box with an OK button and the icon the style names, titled with the
// program's name, over the screen whose handler calls it, and returns MsgBoxResult::Ok when
// the user has closed it. Raises Error 5 for a number that is none of the styles above.
MsgBoxResult MsgBox(std::string_view prompt, MsgBoxStyle style = MsgBoxStyle::OkOnly);

// Shows one box and returns the button pressed; receives the prompt, the style and the
// title (the program's name).
using MsgBoxPresenter = std::function<MsgBoxResult(const std::string& prompt, MsgBoxStyle style,
                                                   const std::string& title)>;

// Replaces the presenter every MsgBox goes through and returns the one it replaced. An
// empty presenter restores the default, a modal Qt message box.
MsgBoxPresenter SetMsgBoxPresenter(MsgBoxPresenter presenter);

// The text of the box that shows an error escaping a handler: the number and the
// description, e.g. "実行時エラー '91':\r\n\r\n<description>"; number 0 (an error that
// carries none) leaves the number out.
std::string ErrorPrompt(std::int32_t number, std::string_view description);

}  // namespace quillby::toolkit
