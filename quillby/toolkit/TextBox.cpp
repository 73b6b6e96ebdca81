// SPDX-License-Identifier: MIT
#include "quillby/toolkit/TextBox.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPalette>
#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include "corvalen/Error.h"
#include "quillby/source/Recordset.h"
#include "quillby/source/clsSource.h"

namespace quillby::toolkit {

namespace {

// A line edit that reports focus after it has handled it, so a GotFocus handler's
// selection is the one that stays, also when a mouse click gave the focus: Qt gives the
// focus before it delivers the press, and the press would move the caret to the pointer.
class FocusLineEdit final : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;
  // Runs the GotFocus handler; true when there was one.
  std::function<bool()> focusIn;

 protected:
  void focusInEvent(QFocusEvent* event) override {
    QLineEdit::focusInEvent(event);
    m_keepOnPress.reset();
    auto handler = focusIn;
    if (!handler || !handler()) return;
    if (event->reason() == Qt::MouseFocusReason && hasFocus()) {
      m_keepOnPress = Selection{selectionStart(), selectionLength(), cursorPosition()};
    }
  }

  void mousePressEvent(QMouseEvent* event) override {
    const std::optional<Selection> keep = std::exchange(m_keepOnPress, std::nullopt);
    QLineEdit::mousePressEvent(event);
    if (!keep || event->button() != Qt::LeftButton) return;
    if (keep->start >= 0) {
      // The caret at the far end, as a selection made from its start.
      setSelection(keep->start, keep->length);
    } else {
      setCursorPosition(keep->cursor);
    }
  }

 private:
  struct Selection {
    int start;  // -1: no selection, only the caret
    int length;
    int cursor;
  };
  std::optional<Selection> m_keepOnPress;
};

// UTF-16 position of the character (code point) `chars` of `text`, stopping at the end.
int Utf16Position(const QString& text, std::int32_t chars) {
  int pos = 0;
  while (chars > 0 && pos < text.size()) {
    const bool pair =
        text[pos].isHighSurrogate() && pos + 1 < text.size() && text[pos + 1].isLowSurrogate();
    pos += pair ? 2 : 1;
    --chars;
  }
  return pos;
}

// Characters (code points) in the first `utf16` UTF-16 units of `text`.
std::int32_t CharPosition(const QString& text, int utf16) {
  return static_cast<std::int32_t>(QStringView(text).left(utf16).toUcs4().size());
}

void ApplyBackColor(QLineEdit* edit, SystemColor color) {
  const QPalette standard = QApplication::palette(edit);
  QPalette palette = edit->palette();
  palette.setColor(QPalette::Base, color == SystemColor::ButtonFace
                                       ? standard.color(QPalette::Button)
                                       : standard.color(QPalette::Base));
  edit->setPalette(palette);
}

[[noreturn]] void InvalidPropertyValue() {
  throw corvalen::Error(380, "プロパティの値が不正です。");
}

}  // namespace

// The record set a text box shows a field of, and its subscription to the changes.
class FieldBinding {
 public:
  std::shared_ptr<Recordset> rs;
  RecordsetSubscription subscription;
};

std::int32_t Len(std::string_view text) {
  std::int32_t count = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) != 0x80) ++count;  // every byte but a continuation byte starts one
  }
  return count;
}

TextBox::TextBox(Screen& parent, std::string name, const Placement& place, std::string text)
    : Control(parent, std::move(name), place), m_text(std::move(text)) {}

TextBox::~TextBox() {
  if (auto* edit = static_cast<FocusLineEdit*>(Widget())) edit->focusIn = nullptr;
}

std::string TextBox::Text() const { return m_text; }

void TextBox::Text(std::string_view value) {
  if (auto* edit = static_cast<QLineEdit*>(Widget())) {
    edit->setText(QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())));
  } else {
    m_text = std::string(value);
  }
}

void TextBox::StoreText(std::string value) {
  m_text = std::move(value);
  Raise(m_onChange);
}

void TextBox::Locked(bool value) {
  m_locked = value;
  if (auto* edit = static_cast<QLineEdit*>(Widget())) edit->setReadOnly(value);
}

void TextBox::BackColor(SystemColor value) {
  m_backColor = value;
  if (auto* edit = static_cast<QLineEdit*>(Widget())) ApplyBackColor(edit, value);
}

std::int32_t TextBox::SelStart() const {
  if (auto* edit = static_cast<QLineEdit*>(Widget())) {
    const int pos = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    return CharPosition(edit->text(), pos);
  }
  return m_selStart;
}

void TextBox::SelStart(std::int32_t value) {
  if (value < 0) InvalidPropertyValue();
  m_selStart = std::min(value, Len(m_text));
  m_selLength = 0;
  if (auto* edit = static_cast<QLineEdit*>(Widget())) {
    edit->setCursorPosition(Utf16Position(edit->text(), value));
  }
}

std::int32_t TextBox::SelLength() const {
  if (auto* edit = static_cast<QLineEdit*>(Widget())) {
    return static_cast<std::int32_t>(edit->selectedText().toUcs4().size());
  }
  return m_selLength;
}

void TextBox::SelLength(std::int32_t value) {
  if (value < 0) InvalidPropertyValue();
  const std::int32_t start = SelStart();
  m_selStart = start;
  m_selLength = std::min(value, Len(m_text) - start);
  if (auto* edit = static_cast<QLineEdit*>(Widget())) {
    const QString text = edit->text();
    const int from = Utf16Position(text, start);
    const int to = Utf16Position(text, start + m_selLength);
    edit->setSelection(from, to - from);
  }
}

QWidget* TextBox::CreateWidget(QWidget* window) {
  auto* edit = new FocusLineEdit(window);
  edit->setMaxLength(std::numeric_limits<int>::max());
  edit->setText(QString::fromStdString(m_text));
  edit->setReadOnly(m_locked);
  ApplyBackColor(edit, m_backColor);
  const int from = Utf16Position(edit->text(), m_selStart);
  edit->setSelection(from, Utf16Position(edit->text(), m_selStart + m_selLength) - from);
  // Connected after the text is in: making the window is no change of the text.
  QObject::connect(edit, &QLineEdit::textChanged, Links(), [this](const QString& text) {
    if (Widget()) StoreText(text.toStdString());
  });
  edit->focusIn = [this] {
    if (!m_onGotFocus) return false;
    Raise(m_onGotFocus);
    return true;
  };
  return edit;
}

void TextBox::WidgetGone() {
  if (auto* edit = static_cast<FocusLineEdit*>(Widget())) edit->focusIn = nullptr;
}

void TextBox::DataSource(quillby::clsSource& source) {
  auto binding = std::make_unique<FieldBinding>();
  binding->rs = source.GetDataMember("");
  if (binding->rs) {
    RecordsetListener listener;
    listener.currentChanged = [this] { ShowBoundValue(); };
    listener.rowChanged = [this](std::int32_t row, std::int32_t field) {
      const auto& rs = *m_binding->rs;
      if (rs.CurrentIndex() == row && rs.Fields().IndexOf(m_dataField) == field) {
        ShowBoundValue();
      }
    };
    listener.reset = [this] { ShowBoundValue(); };
    binding->subscription = binding->rs->Subscribe(std::move(listener));
  }
  m_binding = std::move(binding);
  ShowBoundValue();
}

void TextBox::DataField(std::string_view name) {
  m_dataField = std::string(name);
  ShowBoundValue();
}

void TextBox::ShowBoundValue() {
  if (!m_binding || m_dataField.empty()) return;
  const Recordset* rs = m_binding->rs.get();
  std::string value;
  if (rs) {
    const std::int32_t field = rs->Fields().IndexOf(m_dataField);
    const std::optional<std::int32_t> row = rs->CurrentIndex();
    if (field >= 0 && row) value = rs->CellValue(*row, field).Text();
  }
  Text(value);
}

}  // namespace quillby::toolkit
