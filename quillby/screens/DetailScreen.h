// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

#include "quillby/protocol/CardPayload.h"
#include "quillby/screens/CardBoxes.h"
#include "quillby/screens/Forms.h"
#include "quillby/screens/Routes.h"
#include "quillby/toolkit/Toolkit.h"

namespace quillby {

// What the detail screen (Form1) and the linked detail screen (Form4) share: the layout,
// Load, the two buttons that open update screens, and the take-up of a committed update.
class DetailScreen : public toolkit::Screen {
 public:
  // The screen's card as record text; set by the opener before Show.
  std::string gstrXML;

  toolkit::TextBox Text0;
  toolkit::TextBox Text1;
  toolkit::TextBox Text2;
  toolkit::TextBox Text3;
  toolkit::TextBox Text4;
  toolkit::CommandButton Command1;
  toolkit::CommandButton Command2;
  toolkit::ControlArray<toolkit::Label> Label1;

  // "MODALの更新画面": opens an update screen of this card modally; returns when it closed.
  void Command1_Click();
  // "MODELESSの更新画面": opens an update screen of this card and returns at once.
  void Command2_Click();

 protected:
  // caption: the screen's caption; kind: KIND_DETAIL or KIND_LINKED_DETAIL, the glngKind of
  // the update screens it opens and the Param1 of its MSG_DETAIL_CLOSED.
  DetailScreen(std::string caption, std::int32_t kind);

  void Form_Load() override;

  // The handlings both detail screens route messages to (see each screen's table).
  // MSG_CLOSE_ALL: closes the screen, whatever the payload holds.
  void CloseAll(corvalen::CorvalenEvent& event, const Card* card);
  // MSG_UPDATE, PHASE_COMMIT: a commit of this screen's own card becomes its record and
  // shows its four values; a commit of another card leaves the screen as it is.
  void TakeCommit(corvalen::CorvalenEvent& event, const Card* card);
  // Shows all five fields of a card.
  void ShowCard(const Card& card);
  // Sends MSG_DETAIL_CLOSED of this screen's kind with its id.
  void AnnounceClosing();

 private:
  void OpenUpdateScreen(bool modal);
  // The id payload of `id`, made only when it is not the one kept.
  const std::string& KeepIdPayload(const std::string& id);

  std::int32_t m_kind;
  CardBoxes m_boxes{Text0, Text1, Text2, Text3, Text4};
  // The id payload of the card shown, made when the card is shown: closing many screens at
  // once then builds none.
  std::string m_idPayloadOf;
  std::string m_idPayload;
  FormEntry m_entry{*this};
};

}  // namespace quillby
