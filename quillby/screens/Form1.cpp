// SPDX-License-Identifier: MIT
#include "quillby/screens/Form1.h"

#include <string>

#include "quillby/protocol/Messages.h"
#include "quillby/protocol/Payload.h"

namespace quillby {

Form1::Form1() : DetailScreen("詳細画面", KIND_DETAIL) {}

void Form1::Form_Unload() { AnnounceClosing(); }

bool Form1::HandlesMessage(std::int32_t Msg) const { return Msg == MSG_FIND_DETAIL; }

void Form1::OnMessage(corvalen::CorvalenEvent& event) {
  if (event.Msg != MSG_FIND_DETAIL) return;
  const auto card = TryReadCardPayload(event.Delivery);
  if (card && IsSameCard(Text0.Text(), card->id)) {
    event.Collect = std::to_string(hWnd());
    event.Cancel = true;
  }
}

}  // namespace quillby
