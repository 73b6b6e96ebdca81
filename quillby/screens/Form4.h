// SPDX-License-Identifier: MIT
#pragma once

#include "quillby/screens/DetailScreen.h"

namespace quillby {

// The linked detail screen, "連動詳細画面": follows the list screen's current card through
// MSG_SELECT. There is one instance (Form4Instance); its gstrXML outlives its closing and
// is empty exactly while the screen is closed.
class Form4 : public DetailScreen {
 public:
  Form4();

 protected:
  void Form_Unload() override;
  void SyncControl1_Corvalen(corvalen::CorvalenEvent& event) override;
  bool IgnoresBroadcast(std::int32_t Handle, std::int32_t Msg, std::int32_t Param1) const override;
  toolkit::SyncHost::MessageKinds TakenMessages() const override;

 private:
  // MSG_SELECT: the payload becomes the screen's record, all five fields shown.
  void Select(corvalen::CorvalenEvent& event, const Card* card);
  static const RouteTable<Form4>& Routes();
};

// The one linked detail screen.
Form4& Form4Instance();

}  // namespace quillby
