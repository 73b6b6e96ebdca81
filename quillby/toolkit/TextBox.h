// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "quillby/toolkit/Control.h"

namespace quillby {
class clsSource;
}

namespace quillby::toolkit {

class FieldBinding;

// Colours taken from the desktop's palette rather than fixed RGB values (in the number,
// the high bit marks a palette colour and the low byte says which one).
enum class SystemColor : std::uint32_t {
  Window = 0x80000005,      // the window background of text boxes
  ButtonFace = 0x8000000F,  // the face colour of buttons
};

// Number of characters (Unicode code points) of a UTF-8 text; the unit of SelStart and
// SelLength.
std::int32_t Len(std::string_view text);

// A one-line text box.
class TextBox : public Control {
 public:
  TextBox(Screen& parent, std::string name, const Placement& place, std::string text = {});
  ~TextBox() override;

  // The text. Writing a different text raises Change (also before the screen is shown
  // nothing is raised: events run only while it is open).
  std::string Text() const;
  void Text(std::string_view value);

  // Locked: the user cannot edit the text; code still can.
  bool Locked() const { return m_locked; }
  void Locked(bool value);

  // Background colour.
  SystemColor BackColor() const { return m_backColor; }
  void BackColor(SystemColor value);

  // Selection, in characters. SelStart moves the caret there and clears the selection;
  // SelLength selects that many characters from SelStart. Values past the end stop at the
  // end; a negative value raises Error 380.
  std::int32_t SelStart() const;
  void SelStart(std::int32_t value);
  std::int32_t SelLength() const;
  void SelLength(std::int32_t value);

  // Change: after every change of Text, by the user or by code.
  void OnChange(std::function<void()> handler) { m_onChange = std::move(handler); }
  // GotFocus: the box has received the focus.
  void OnGotFocus(std::function<void()> handler) { m_onGotFocus = std::move(handler); }

  // Binds the box to a record source: it takes the source's record set and shows the
  // current row's value of DataField, following every change of the current row or of the
  // value before the call that made it returns. No current row shows the empty text.
  void DataSource(quillby::clsSource& source);
  std::string DataField() const { return m_dataField; }
  void DataField(std::string_view name);

 private:
  QWidget* CreateWidget(QWidget* window) override;
  void WidgetGone() override;
  void ShowBoundValue();
  void StoreText(std::string value);

  std::string m_text;
  bool m_locked = false;
  SystemColor m_backColor = SystemColor::Window;
  std::int32_t m_selStart = 0;
  std::int32_t m_selLength = 0;
  std::function<void()> m_onChange;
  std::function<void()> m_onGotFocus;
  std::string m_dataField;
  std::unique_ptr<FieldBinding> m_binding;
};

}  // namespace quillby::toolkit
