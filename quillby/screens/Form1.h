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
  void OnMessage(corvalen::CorvalenEvent& event) override;
  bool HandlesMessage(std::int32_t Msg) const override;
};

}  // namespace quillby
