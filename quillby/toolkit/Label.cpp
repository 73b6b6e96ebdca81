// SPDX-License-Identifier: MIT
#include "quillby/toolkit/Label.h"

#include <QLabel>

namespace quillby::toolkit {

Label::Label(Screen& parent, std::string name, const Placement& place, std::string caption,
             toolkit::Alignment alignment)
    : Control(parent, std::move(name), place),
      m_caption(std::move(caption)),
      m_alignment(alignment) {}

QWidget* Label::CreateWidget(QWidget* window) {
  auto* label = new QLabel(QString::fromStdString(m_caption), window);
  label->setTextFormat(Qt::PlainText);
  Qt::Alignment horizontal = Qt::AlignLeft;
  if (m_alignment == toolkit::Alignment::Center) horizontal = Qt::AlignHCenter;
  if (m_alignment == toolkit::Alignment::Right) horizontal = Qt::AlignRight;
  label->setAlignment(horizontal | Qt::AlignTop);
  return label;
}

}  // namespace quillby::toolkit
