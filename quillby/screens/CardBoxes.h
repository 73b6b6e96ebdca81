// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "quillby/protocol/CardPayload.h"
#include "quillby/toolkit/Toolkit.h"

namespace quillby {

// A card shows in the five boxes Text0 to Text4, one per field.
static_assert(kCardFields.size() == 5, "a card field needs a box of its own on every screen");

// The five text boxes of a screen that show one card, Text0 (the id) to Text4, in the
// order of kCardFields.
class CardBoxes {
 public:
  CardBoxes(toolkit::TextBox& text0, toolkit::TextBox& text1, toolkit::TextBox& text2,
            toolkit::TextBox& text3, toolkit::TextBox& text4);

  // The box of field `index` of kCardFields (0 is the id).
  toolkit::TextBox& operator[](std::size_t index) const { return *m_boxes[index]; }

  // The card the boxes show.
  Card Read() const;
  // Shows all five fields of `card`.
  void Show(const Card& card) const;
  // Shows the four values of `card` and leaves the id box as it is.
  void ShowValues(const Card& card) const;

  // Adds the label column to the left of the boxes: Label1(4) "id" (centred), then
  // Label1(0) to Label1(3) "名前", "住所", "電話", "FAX", the first at (left, top), each
  // with its tab index from `tabIndexes` (in that order of adding); then names every box
  // after its label for screen readers and makes it the label's buddy.
  void AddLabels(toolkit::ControlArray<toolkit::Label>& labels, std::int32_t left, std::int32_t top,
                 const std::array<std::int32_t, kCardFields.size()>& tabIndexes) const;

 private:
  std::array<toolkit::TextBox*, kCardFields.size()> m_boxes;
};

}  // namespace quillby
