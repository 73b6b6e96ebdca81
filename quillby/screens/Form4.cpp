// SPDX-License-Identifier: MIT
#include "quillby/screens/Form4.h"

#include "quillby/protocol/Messages.h"

namespace quillby {

// A single, reusable detail screen that follows the list's current card. The instance is static,
// so its fields survive a closing, and gstrXML doubles as the open mark: the opener fills it, a
// selection replaces it and unloading clears it.
Form4::Form4() : DetailScreen("連動詳細画面", KIND_LINKED_DETAIL) {}

Form4& Form4Instance() {
  static Form4 instance;
  return instance;
}

const RouteTable<Form4>& Form4::Routes() {
  static constexpr Route<Form4> kRoutes[] = {
      {MSG_CLOSE_ALL, nullptr, Reads::Nothing, &Form4::CloseAll},
      {MSG_UPDATE, Param1Is<Form4, PHASE_COMMIT>, Reads::Card, &Form4::TakeCommit},
      {MSG_SELECT, nullptr, Reads::Card, &Form4::Select},
  };
  static constexpr RouteTable<Form4> kTable{true, kRoutes};
  return kTable;
}

void Form4::Form_Unload() {
  AnnounceClosing();
  // Without this the list screen would take the closed screen for an open one and not show it
  // again.
  gstrXML.clear();
}

void Form4::SyncControl1_Corvalen(corvalen::CorvalenEvent& event) {
  Deliver(*this, Routes(), event);
}

bool Form4::IgnoresBroadcast(std::int32_t Handle, std::int32_t Msg, std::int32_t Param1) const {
  return FindRoute(*this, Routes(), Handle, Msg, Param1) == nullptr;
}

toolkit::SyncHost::MessageKinds Form4::TakenMessages() const { return Routes().routed; }

void Form4::Select(corvalen::CorvalenEvent& event, const Card* card) {
  // Replaced along with the boxes, so an update screen opened next edits the card now shown.
  gstrXML = event.Delivery;
  ShowCard(*card);
}

}  // namespace quillby
