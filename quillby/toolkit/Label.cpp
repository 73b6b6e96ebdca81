// SPDX-License-Identifier: MIT
#include "quillby/toolkit/Label.h"

#include <QLabel>

#include "corvalen/Error.h"

namespace quillby::toolkit {

// Keeps a caption and alignment until the window is built, then shows them in a QLabel. The link
// to a named control needs the widget, so it is made on whichever comes later, the Buddy() call or
// WindowMade().
Label::Label(Screen& parent, std::string name, const Placement& place, std::string caption,
             toolkit::Alignment alignment)
    : Control(parent, std::move(name), place),
      m_caption(std::move(caption)),
      m_alignment(alignment) {}

QWidget* Label::CreateWidget(QWidget* window) {
  auto* label = new QLabel(QString::fromStdString(m_caption), window);
  label->setTextFormat(Qt::PlainText);
  // Left also serves any value that is neither Center nor Right.
  Qt::Alignment horizontal = Qt::AlignLeft;
  if (m_alignment == toolkit::Alignment::Center) horizontal = Qt::AlignHCenter;
  if (m_alignment == toolkit::Alignment::Right) horizontal = Qt::AlignRight;
  label->setAlignment(horizontal | Qt::AlignTop);
  return label;
}

void Label::Buddy(Control& control) {
  if (&control.Parent() != &Parent()) {
    throw corvalen::Error(5, "プロシージャの呼び出し、または引数が不正です。");
  }
  m_buddy = &control;
  // Links at once if the widget exists, otherwise does nothing yet.
  WindowMade();
}

void Label::WindowMade() {
  auto* label = static_cast<QLabel*>(Widget());
  if (label && m_buddy) label->setBuddy(m_buddy->Widget());
}

}  // namespace quillby::toolkit
