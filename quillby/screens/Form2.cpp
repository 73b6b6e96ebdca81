// SPDX-License-Identifier: MIT
#include "quillby/screens/Form2.h"

#include <string>

#include "quillby/protocol/CardPayload.h"

namespace quillby {

using toolkit::Placement;

namespace {

// Edits the four values of one card and synchronises them in two broadcasts. Load fills the boxes
// and clears Check1, and later changes tick it. The button sends the ask phase, stops if that is
// cancelled, and otherwise commits the same payload. On the receiving side the tick decides the
// veto, a commit of the same card overwrites the boxes, and glngKind decides which closing detail
// screen takes this one with it.
void SelectAll(toolkit::TextBox& box) {
  box.SelStart(0);
  box.SelLength(toolkit::Len(box.Text()));
}

}  // namespace

Form2::Form2()
    : Screen("Form2", 4455, 2685),
      Text0(*this, "Text0", Placement{480, 120, 1215, 270}, "Text1"),
      Text1(*this, "Text1", Placement{480, 600, 2475, 270}, "Text1"),
      Text2(*this, "Text2", Placement{480, 1140, 2475, 270}, "Text2"),
      Text3(*this, "Text3", Placement{480, 1680, 2475, 270}, "Text3"),
      Text4(*this, "Text4", Placement{480, 2220, 2475, 270}, "Text4"),
      Command1(*this, "Command1", Placement{3120, 1560, 1215, 495}, "同期"),
      Check1(*this, "Check1", Placement{3240, 2160, 915, 315}, "Cancel"),
      Label1(*this, "Label1") {
  Text0.Locked(true);
  Text0.BackColor(toolkit::SystemColor::ButtonFace);
  Text0.TabIndex(1);
  Text1.TabIndex(3);
  Text2.TabIndex(5);
  Text3.TabIndex(7);
  Text4.TabIndex(9);
  Command1.TabIndex(10);
  Check1.TabIndex(11);
  // Each label comes directly before its box in the tab order: label 0 and box 1 for the id, up to
  // label 8 and box 9 for the last field.
  m_boxes.AddLabels(Label1, 60, 180, {0, 2, 4, 6, 8});

  Command1.OnClick([this] { Command1_Click(); });
  Text1.OnChange([this] { Text1_Change(); });
  Text2.OnChange([this] { Text2_Change(); });
  Text3.OnChange([this] { Text3_Change(); });
  Text4.OnChange([this] { Text4_Change(); });
  Text1.OnGotFocus([this] { Text1_GotFocus(); });
  Text2.OnGotFocus([this] { Text2_GotFocus(); });
  Text3.OnGotFocus([this] { Text3_GotFocus(); });
  Text4.OnGotFocus([this] { Text4_GotFocus(); });
}

void Form2::Form_Load() {
  // The handle in the caption tells several update screens apart when a veto lists them by
  // caption.
  Caption("更新画面:" + std::to_string(hWnd()));
  m_boxes.Show(ReadCardPayload(gstrXML));
  // Last: filling Text1..Text4 ticked the box through their Change handlers.
  Check1.Value(toolkit::CheckState::Unchecked);
}

// Any edit counts, even typing the old value back, because nothing is compared with the loaded
// card.
void Form2::Text1_Change() { Check1.Value(toolkit::CheckState::Checked); }
void Form2::Text2_Change() { Check1.Value(toolkit::CheckState::Checked); }
void Form2::Text3_Change() { Check1.Value(toolkit::CheckState::Checked); }
void Form2::Text4_Change() { Check1.Value(toolkit::CheckState::Checked); }

void Form2::Text1_GotFocus() { SelectAll(Text1); }
void Form2::Text2_GotFocus() { SelectAll(Text2); }
void Form2::Text3_GotFocus() { SelectAll(Text3); }
void Form2::Text4_GotFocus() { SelectAll(Text4); }

void Form2::Command1_Click() {
  // Built once, so the commit carries exactly the text that the other screens were asked about.
  const std::string strXML = CardPayload(m_boxes.Read());
  std::string strCollect;
  if (!SyncEvent(MSG_UPDATE, PHASE_ASK, 0, strXML, strCollect)) {
    toolkit::MsgBox("同期依頼は以下のキャプションの画面でキャンセルされました。\r\n" + strCollect,
                    toolkit::MsgBoxStyle::OkOnly);
    // Leaves the boxes and the tick as they are, so the edit stays unsaved and the button can be
    // pressed again.
    return;
  }
  if (SyncEvent(MSG_UPDATE, PHASE_COMMIT, 0, strXML, strCollect)) {
    Check1.Value(toolkit::CheckState::Unchecked);
  } else {
    toolkit::MsgBox("同期失敗!!", toolkit::MsgBoxStyle::OkOnly);
  }
}

const RouteTable<Form2>& Form2::Routes() {
  // An update screen opened from a detail screen closes with that card's screen; one opened
  // from the linked detail screen closes with it, whatever the card.
  static constexpr auto kFromDetail = [](const Form2& form, std::int32_t Param1) {
    return Param1 == form.glngKind && form.glngKind == KIND_DETAIL;
  };
  // The two conditions exclude each other through glngKind. With glngKind 1, Param1 1 matches here
  // and Param1 0 matches neither, so a plain detail screen's closing leaves this screen open. This
  // route reads no card, as the id does not matter to it.
  static constexpr auto kFromOtherKind = [](const Form2& form, std::int32_t Param1) {
    return Param1 == form.glngKind && form.glngKind != KIND_DETAIL;
  };
  static constexpr Route<Form2> kRoutes[] = {
      {MSG_CLOSE_ALL, nullptr, Reads::Nothing, &Form2::Close},
      {MSG_UPDATE, Param1Is<Form2, PHASE_ASK>, Reads::Card, &Form2::AskUpdate},
      {MSG_UPDATE, Param1Is<Form2, PHASE_COMMIT>, Reads::Card, &Form2::TakeCommit},
      {MSG_DETAIL_CLOSED, kFromDetail, Reads::Card, &Form2::CloseWithCard},
      {MSG_DETAIL_CLOSED, kFromOtherKind, Reads::Nothing, &Form2::Close},
  };
  // With true, the screen skips broadcasts from its own handle. Otherwise its own ticked Check1
  // would veto the update it is asking for. It also gets no commit from itself, which is why
  // Command1_Click clears the tick.
  static constexpr RouteTable<Form2> kTable{true, kRoutes};
  return kTable;
}

void Form2::SyncControl1_Corvalen(corvalen::CorvalenEvent& event) {
  Deliver(*this, Routes(), event);
}

bool Form2::IgnoresBroadcast(std::int32_t Handle, std::int32_t Msg, std::int32_t Param1) const {
  return FindRoute(*this, Routes(), Handle, Msg, Param1) == nullptr;
}

toolkit::SyncHost::MessageKinds Form2::TakenMessages() const { return Routes().routed; }

void Form2::Close(corvalen::CorvalenEvent& /*event*/, const Card* /*card*/) { Unload(); }

void Form2::AskUpdate(corvalen::CorvalenEvent& event, const Card* card) {
  if (IsSameCard(Text0.Text(), card->id)) {
    event.Cancel = Check1.Value() == toolkit::CheckState::Checked;
  }
  if (event.Cancel) event.Collect += Caption() + "\r\n";
}

void Form2::TakeCommit(corvalen::CorvalenEvent& /*event*/, const Card* card) {
  if (!IsSameCard(Text0.Text(), card->id)) return;
  m_boxes.ShowValues(*card);
  // Must follow ShowValues, whose writes run the Change handlers and tick the box. Left ticked, it
  // would veto the next update although nothing is unsaved.
  Check1.Value(toolkit::CheckState::Unchecked);
}

void Form2::CloseWithCard(corvalen::CorvalenEvent& /*event*/, const Card* card) {
  if (IsSameCard(Text0.Text(), card->id)) Unload();
}

}  // namespace quillby
