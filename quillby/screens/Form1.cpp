// SPDX-License-Identifier: MIT
#include "quillby/screens/Form1.h"

#include <string>

#include "quillby/protocol/Messages.h"

namespace quillby {

// A detail screen that can be found by its card's id. One route table serves delivery,
// IgnoresBroadcast and TakenMessages, so a further message is added there in one place. A find
// request for the card shown is answered through the event, which keeps the list screen from
// opening a second screen for it.
Form1::Form1() : DetailScreen("詳細画面", KIND_DETAIL) {}

const RouteTable<Form1>& Form1::Routes() {
  static constexpr Route<Form1> kRoutes[] = {
      {MSG_CLOSE_ALL, nullptr, Reads::Nothing, &Form1::CloseAll},
      {MSG_UPDATE, Param1Is<Form1, PHASE_COMMIT>, Reads::Card, &Form1::TakeCommit},
      {MSG_FIND_DETAIL, nullptr, Reads::Card, &Form1::FindDetail},
  };
  static constexpr RouteTable<Form1> kTable{true, kRoutes};
  return kTable;
}

void Form1::Form_Unload() { AnnounceClosing(); }

void Form1::SyncControl1_Corvalen(corvalen::CorvalenEvent& event) {
  Deliver(*this, Routes(), event);
}

bool Form1::IgnoresBroadcast(std::int32_t Handle, std::int32_t Msg, std::int32_t Param1) const {
  return FindRoute(*this, Routes(), Handle, Msg, Param1) == nullptr;
}

toolkit::SyncHost::MessageKinds Form1::TakenMessages() const { return Routes().routed; }

void Form1::FindDetail(corvalen::CorvalenEvent& event, const Card* card) {
  if (IsSameCard(Text0.Text(), card->id)) {
    // Any non-empty text counts as found, as the list screen tests only whether strCollect is
    // empty.
    event.Collect = std::to_string(hWnd());
    event.Cancel = true;
  }
}

}  // namespace quillby
