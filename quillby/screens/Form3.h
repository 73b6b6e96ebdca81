// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "quillby/screens/CardBoxes.h"
#include "quillby/screens/Forms.h"
#include "quillby/screens/Routes.h"
#include "quillby/source/clsSource.h"
#include "quillby/toolkit/Toolkit.h"

namespace quillby {

// The list screen, "一覧画面": the start-up screen. It holds the program's record source,
// shows every card in a grid and the current card in five read-only boxes, broadcasts the
// current card after every arrow press, applies committed updates to its record set, and
// tells every screen to close when it closes.
class Form3 : public toolkit::Screen {
 public:
  Form3();

  toolkit::DataGrid DataGrid1;
  toolkit::TextBox Text0;
  toolkit::TextBox Text1;
  toolkit::TextBox Text2;
  toolkit::TextBox Text3;
  toolkit::TextBox Text4;
  toolkit::CommandButtonArray Command1;
  toolkit::CommandButton Command2;
  toolkit::CommandButton Command3;

  // The program's one record source, made by Load; none before.
  std::unique_ptr<clsSource> mobjSource;

  // "<<" (Index 0) and ">>" (any other): one step, stopping at the ends; then MSG_SELECT.
  void Command1_Click(std::int16_t Index);
  // "詳細画面": a new detail screen of the current card unless one is open.
  void Command2_Click();
  // "連動詳細画面": the linked detail screen with the current card unless it is open.
  void Command3_Click();

 protected:
  void Form_Load() override;
  void Form_Unload() override;
  void SyncControl1_Corvalen(corvalen::CorvalenEvent& event) override;
  bool IgnoresBroadcast(std::int32_t Handle, std::int32_t Msg, std::int32_t Param1) const override;
  toolkit::SyncHost::MessageKinds TakenMessages() const override;

 private:
  // The current card as a payload, from the bound boxes (they show the current row).
  std::string CurrentRecord() const;
  // The handlings its table routes messages to.
  // MSG_DETAIL_CLOSED: shows the list.
  void DetailClosed(corvalen::CorvalenEvent& event, const Card* card);
  // MSG_UPDATE, PHASE_COMMIT: the record source takes the card's four values.
  void ApplyCommit(corvalen::CorvalenEvent& event, const Card* card);
  static const RouteTable<Form3>& Routes();

  CardBoxes m_boxes{Text0, Text1, Text2, Text3, Text4};
  FormEntry m_entry{*this};
};

}  // namespace quillby
