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
  void OnMessage(corvalen::CorvalenEvent& event) override;
  bool HandlesMessage(std::int32_t Msg) const override;
};

// The one linked detail screen.
Form4& Form4Instance();

}  // namespace quillby
