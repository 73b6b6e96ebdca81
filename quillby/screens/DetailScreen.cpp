// SPDX-License-Identifier: MIT
#include "quillby/screens/DetailScreen.h"

#include "quillby/protocol/CardPayload.h"
#include "quillby/protocol/Messages.h"
#include "quillby/screens/Form2.h"

namespace quillby {

using toolkit::Placement;

namespace {

// Shows one card read-only and opens update screens for it. Load parses gstrXML into the boxes;
// from then on gstrXML is the record handed to each update screen, and a commit of the same card
// replaces it together with the four shown values. The id payload is prepared when a card is shown
// and reused to announce the closing.
void LockForDisplay(toolkit::TextBox& box, std::int32_t tabIndex) {
  box.Locked(true);
  box.BackColor(toolkit::SystemColor::ButtonFace);
  box.TabIndex(tabIndex);
}

}  // namespace

DetailScreen::DetailScreen(std::string caption, std::int32_t kind)
    : Screen(std::move(caption), 4455, 2685),
      Text0(*this, "Text0", Placement{540, 180, 1215, 270}, "Text1"),
      Text1(*this, "Text1", Placement{540, 660, 1215, 270}, "Text1"),
      Text2(*this, "Text2", Placement{540, 1200, 1215, 270}, "Text2"),
      Text3(*this, "Text3", Placement{540, 1740, 1215, 270}, "Text3"),
      Text4(*this, "Text4", Placement{540, 2280, 1215, 270}, "Text4"),
      Command1(*this, "Command1", Placement{1980, 720, 2175, 495}, "MODALの更新画面"),
      Command2(*this, "Command2", Placement{1980, 1320, 2175, 495}, "MODELESSの更新画面"),
      Label1(*this, "Label1"),
      m_kind(kind) {
  LockForDisplay(Text0, 10);
  LockForDisplay(Text1, 5);
  LockForDisplay(Text2, 4);
  LockForDisplay(Text3, 3);
  LockForDisplay(Text4, 2);
  Command1.TabIndex(0);
  Command2.TabIndex(1);
  m_boxes.AddLabels(Label1, 120, 240, {11, 9, 8, 7, 6});
  Command1.OnClick([this] { Command1_Click(); });
  Command2.OnClick([this] { Command2_Click(); });
}

void DetailScreen::Form_Load() { ShowCard(ReadCardPayload(gstrXML)); }

void DetailScreen::Command1_Click() { OpenUpdateScreen(true); }

void DetailScreen::Command2_Click() { OpenUpdateScreen(false); }

void DetailScreen::OpenUpdateScreen(bool modal) {
  Form2& frmUpdate = toolkit::New<Form2>();
  frmUpdate.gstrXML = gstrXML;
  // A new Form2 starts as KIND_DETAIL, so only the linked kind has to be set. It decides which
  // MSG_DETAIL_CLOSED closes the update screen.
  if (m_kind == KIND_LINKED_DETAIL) frmUpdate.glngKind = KIND_LINKED_DETAIL;
  if (modal) {
    frmUpdate.Show(1, *this);
  } else {
    frmUpdate.Show();
  }
}

void DetailScreen::CloseAll(corvalen::CorvalenEvent& /*event*/, const Card* /*card*/) { Unload(); }

void DetailScreen::TakeCommit(corvalen::CorvalenEvent& event, const Card* card) {
  // Only the screen's own card becomes its record: taking another card's payload would make
  // the next update screen opened here edit that other card.
  if (IsSameCard(Text0.Text(), card->id)) {
    gstrXML = event.Delivery;
    m_boxes.ShowValues(*card);
  }
  // Reached for another card's commit as well, so this handler leaves Cancel cleared in both
  // cases.
  event.Cancel = false;
}

void DetailScreen::ShowCard(const Card& card) {
  m_boxes.Show(card);
  KeepIdPayload(card.id);
}

void DetailScreen::AnnounceClosing() {
  std::string strCollect;
  // The result and strCollect are not used: the closing goes ahead whatever the receivers answer.
  SyncEvent(MSG_DETAIL_CLOSED, m_kind, 0, KeepIdPayload(Text0.Text()), strCollect);
}

const std::string& DetailScreen::KeepIdPayload(const std::string& id) {
  // The empty test covers the first call: m_idPayloadOf starts empty, so an empty id would
  // otherwise match it and return a payload that was not yet built.
  if (id != m_idPayloadOf || m_idPayload.empty()) {
    m_idPayload = IdPayload(id);
    m_idPayloadOf = id;
  }
  return m_idPayload;
}

}  // namespace quillby
