// SPDX-License-Identifier: MIT
#include "quillby/screens/Form4.h"

#include "quillby/protocol/Messages.h"
#include "quillby/protocol/Payload.h"

namespace quillby {

Form4::Form4() : DetailScreen("連動詳細画面", KIND_LINKED_DETAIL) {}

Form4& Form4Instance() {
  static Form4 instance;
  return instance;
}

void Form4::Form_Unload() {
  AnnounceClosing();
  gstrXML.clear();
}

bool Form4::HandlesMessage(std::int32_t Msg) const { return Msg == MSG_SELECT; }

void Form4::OnMessage(corvalen::CorvalenEvent& event) {
  if (event.Msg != MSG_SELECT) return;
  if (const auto card = TryReadCardPayload(event.Delivery)) {
    gstrXML = event.Delivery;
    ShowCard(*card);
  }
}

}  // namespace quillby
