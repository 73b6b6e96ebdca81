// SPDX-License-Identifier: MIT
#pragma once

#include "quillby/screens/DetailScreen.h"

namespace quillby {

// The detail screen, "詳細画面": one card, at most one screen per card id. The list screen
// makes a new instance for each request and shows it only when no detail screen of that
// card answers MSG_FIND_DETAIL.
class Form1 : public DetailScreen {
 public:
  Form1();

 protected:
  void Form_Unload() override;
  void SyncControl1_Corvalen(corvalen::CorvalenEvent& event) override;
  bool IgnoresBroadcast(std::int32_t Handle, std::int32_t Msg, std::int32_t Param1) const override;
  toolkit::SyncHost::MessageKinds TakenMessages() const override;

 private:
  // MSG_FIND_DETAIL: a screen of the same card answers with its window handle and cancels.
  void FindDetail(corvalen::CorvalenEvent& event, const Card* card);
  static const RouteTable<Form1>& Routes();
};

}  // namespace quillby
