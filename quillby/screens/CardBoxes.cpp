// SPDX-License-Identifier: MIT
#include "quillby/screens/CardBoxes.h"

namespace quillby {

// Moves a card between its record form and five text boxes by walking kCardFields and the box
// array with one shared index, so box i holds field i. Reading builds a new card from the texts;
// showing writes the id and leaves the other four fields to ShowValues. Only pointers are kept
// here, so the boxes must outlive this object.
CardBoxes::CardBoxes(toolkit::TextBox& text0, toolkit::TextBox& text1, toolkit::TextBox& text2,
                     toolkit::TextBox& text3, toolkit::TextBox& text4)
    : m_boxes{&text0, &text1, &text2, &text3, &text4} {}

Card CardBoxes::Read() const {
  Card card;
  for (std::size_t i = 0; i < kCardFields.size(); ++i)
    card.*kCardFields[i].value = m_boxes[i]->Text();
  return card;
}

void CardBoxes::Show(const Card& card) const {
  m_boxes[0]->Text(card.*kCardFields[0].value);
  ShowValues(card);
}

void CardBoxes::ShowValues(const Card& card) const {
  // Starts at 1, so the id box keeps the text that screens compare with a message's card.
  for (std::size_t i = 1; i < kCardFields.size(); ++i) m_boxes[i]->Text(card.*kCardFields[i].value);
}

void CardBoxes::AddLabels(toolkit::ControlArray<toolkit::Label>& labels, std::int32_t left,
                          std::int32_t top,
                          const std::array<std::int32_t, kCardFields.size()>& tabIndexes) const {
  struct Row {
    std::int16_t index;  // in the label array; the id's label is the last one
    std::int32_t offset;
    std::int32_t width;
    const char* caption;
  };
  // Rows follow field order, while index is the place in the label array: row 0 makes Label1(4),
  // row 1 makes Label1(0).
  static constexpr std::array<Row, kCardFields.size()> kRows{{
      {4, 0, 360, "id"},
      {0, 480, 360, "名前"},
      {1, 1020, 360, "住所"},
      {2, 1560, 360, "電話"},
      {3, 2100, 330, "FAX"},
  }};
  for (std::size_t i = 0; i < kRows.size(); ++i) {
    const Row& row = kRows[i];
    const toolkit::Placement place{left, top + row.offset, row.width, 180};
    toolkit::Label& label =
        row.index == 4 ? labels.Add(row.index, place, row.caption, toolkit::Alignment::Center)
                       : labels.Add(row.index, place, row.caption);
    label.TabIndex(tabIndexes[i]);
    // A screen reader names each box by the label beside it, and relates the two.
    m_boxes[i]->AccessibleName(label.Caption());
    label.Buddy(*m_boxes[i]);
  }
}

}  // namespace quillby
