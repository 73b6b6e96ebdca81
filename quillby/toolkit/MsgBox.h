#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace quillby::toolkit {

// Message box styles: the OK button with no icon or with one icon.
enum MsgBoxStyle : std::int32_t {
  vbOKOnly = 0,
  vbCritical = 16,
  vbExclamation = 48,
  vbInformation = 64,
};
// What MsgBox returns when the user closes the box.
inline constexpr std::int32_t vbOK = 1;

// Shows `prompt` in a box with an OK button and the icon the style names, titled with the
// program's name, over the screen whose handler calls it, and returns vbOK when the user
// has closed it. Raises Error 5 for a style
// other than those above.
std::int32_t MsgBox(std::string_view prompt, std::int32_t style = vbOKOnly);

// Shows one box and returns the button pressed; receives the prompt, the style and the
// title (the program's name).
using MsgBoxPresenter = std::function<std::int32_t(const std::string& prompt, std::int32_t style,
                                                   const std::string& title)>;

// Replaces the presenter every MsgBox goes through and returns the one it replaced. An
// empty presenter restores the default, a modal Qt message box.
MsgBoxPresenter SetMsgBoxPresenter(MsgBoxPresenter presenter);

// The text of the box that shows an error escaping a handler: the number and the
// description, e.g. "実行時エラー '91':\r\n\r\n<description>"; number 0 (an error that
// carries none) leaves the number out.
std::string ErrorPrompt(std::int32_t number, std::string_view description);

}  // namespace quillby::toolkit
