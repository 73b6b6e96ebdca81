#include "quillby/screens/Form4.h"

#include "quillby/protocol/Messages.h"
#include "quillby/screens/Payload.h"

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

void Form4::SyncControl1_Corvalen(corvalen::CorvalenEvent& event) {
  if (event.Handle == hWnd()) return;
  const auto card = TryReadCardPayload(event.Delivery);
  if (!card) return;
  switch (event.Msg) {
    case MSG_CLOSE_ALL:
      Unload();
      break;
    case MSG_UPDATE:
      if (event.Param1 == PHASE_COMMIT) TakeCommit(event, *card);
      break;
    case MSG_SELECT:
      gstrXML = event.Delivery;
      ShowCard(*card);
      break;
    default:
      break;
  }
}

}  // namespace quillby
