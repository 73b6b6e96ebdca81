// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

#include "quillby/protocol/Messages.h"
#include "quillby/screens/CardBoxes.h"
#include "quillby/screens/Forms.h"
#include "quillby/screens/Routes.h"
#include "quillby/toolkit/Toolkit.h"

namespace quillby {

// The update screen, "更新画面:<hWnd>": edits one card and synchronises it with every
// screen in two phases, ask then commit. Its ticked Check1 marks unsaved edits and vetoes
// other screens' updates of the same card.
class Form2 : public toolkit::Screen {
 public:
  Form2();

  // The card to edit, as record text; set by the opener before Show, read only by Load.
  std::string gstrXML;
  // The kind of screen that opened it: KIND_DETAIL or KIND_LINKED_DETAIL.
  std::int32_t glngKind = KIND_DETAIL;

  toolkit::TextBox Text0;
  toolkit::TextBox Text1;
  toolkit::TextBox Text2;
  toolkit::TextBox Text3;
  toolkit::TextBox Text4;
  toolkit::CommandButton Command1;
  toolkit::CheckBox Check1;
  toolkit::ControlArray<toolkit::Label> Label1;

  // "同期": asks every screen, and commits when none objects.
  void Command1_Click();
  void Text1_Change();
  void Text2_Change();
  void Text3_Change();
  void Text4_Change();
  void Text1_GotFocus();
  void Text2_GotFocus();
  void Text3_GotFocus();
  void Text4_GotFocus();

 protected:
  void Form_Load() override;
  void SyncControl1_Corvalen(corvalen::CorvalenEvent& event) override;
  bool IgnoresBroadcast(std::int32_t Handle, std::int32_t Msg, std::int32_t Param1) const override;
  toolkit::SyncHost::MessageKinds TakenMessages() const override;

 private:
  // The handlings its table routes messages to.
  // MSG_CLOSE_ALL, and MSG_DETAIL_CLOSED of a linked detail screen that opened it: closes.
  void Close(corvalen::CorvalenEvent& event, const Card* card);
  // MSG_UPDATE, PHASE_ASK: the same card with unsaved edits vetoes and names itself.
  void AskUpdate(corvalen::CorvalenEvent& event, const Card* card);
  // MSG_UPDATE, PHASE_COMMIT: the same card shows the four new values, and is saved.
  void TakeCommit(corvalen::CorvalenEvent& event, const Card* card);
  // MSG_DETAIL_CLOSED of a detail screen: closes with the screen of its own card only.
  void CloseWithCard(corvalen::CorvalenEvent& event, const Card* card);
  static const RouteTable<Form2>& Routes();

  CardBoxes m_boxes{Text0, Text1, Text2, Text3, Text4};
  FormEntry m_entry{*this};
};

}  // namespace quillby
