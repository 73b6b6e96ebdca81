#include "quillby/screens/Form1.h"

#include <string>

#include "quillby/protocol/Messages.h"
#include "quillby/screens/Payload.h"

namespace quillby {

Form1::Form1() : DetailScreen("詳細画面", KIND_DETAIL) {}

void Form1::Form_Unload() { AnnounceClosing(); }

void Form1::SyncControl1_Corvalen(corvalen::CorvalenEvent& event) {
  if (event.Handle == hWnd()) return;
  const auto card = TryReadCardPayload(event.Delivery);
  if (!card) return;
  switch (event.Msg) {
    case MSG_CLOSE_ALL:
      Unload();
      break;
    case MSG_FIND_DETAIL:
      if (IsSameCard(Text0.Text(), card->id)) {
        event.Collect = std::to_string(hWnd());
        event.Cancel = true;
      }
      break;
    case MSG_UPDATE:
      if (event.Param1 == PHASE_COMMIT) TakeCommit(event, *card);
      break;
    default:
      break;
  }
}

}  // namespace quillby
