// SPDX-License-Identifier: MIT
#include "quillby/screens/Form3.h"

#include <array>

#include "corvalen/xmlprops/XMLPropertyLoader.h"
#include "quillby/protocol/CardPayload.h"
#include "quillby/protocol/Messages.h"
#include "quillby/screens/Form1.h"
#include "quillby/screens/Form4.h"

namespace quillby {

using toolkit::Placement;

// Holds the card list that the other screens work from. Load builds the sample records and binds
// the grid and the boxes to them; moving the current row changes the boxes, whose texts become the
// payload for broadcasts and for newly opened detail screens. Edits do not start here: they arrive
// as a commit broadcast and go into the record source, which the bound controls show. Closing this
// screen asks the others to close too.
Form3::Form3()
    : Screen("一覧画面", 7515, 3300),
      DataGrid1(*this, "DataGrid1", Placement{120, 0, 7335, 2175}, 5),
      Text0(*this, "Text0", Placement{540, 2340, 1215, 270}),
      Text1(*this, "Text1", Placement{1800, 2340, 1215, 270}),
      Text2(*this, "Text2", Placement{3060, 2340, 1215, 270}),
      Text3(*this, "Text3", Placement{4320, 2340, 1215, 270}),
      Text4(*this, "Text4", Placement{5580, 2340, 1215, 270}),
      Command1(*this, "Command1"),
      Command2(*this, "Command2", Placement{3060, 2700, 1215, 495}, "詳細画面"),
      Command3(*this, "Command3", Placement{4320, 2700, 1695, 495}, "連動詳細画面") {
  DataGrid1.Font("ＭＳ Ｐゴシック", 9);
  DataGrid1.Columns(0).Width(525);
  for (std::int32_t i = 1; i < 5; ++i) DataGrid1.Columns(i).Width(1515);
  for (std::size_t i = 0; i < kCardFields.size(); ++i) m_boxes[i].Locked(true);
  Command1.Add(0, Placement{540, 2700, 1215, 495}, "<<");
  Command1.Add(1, Placement{1800, 2700, 1215, 495}, ">>");
  // Read out instead of the arrows, which a screen reader spells as symbols.
  Command1[0].AccessibleName("前のカードへ");
  Command1[1].AccessibleName("次のカードへ");
  DataGrid1.AccessibleName("カード一覧");
  // Focus runs left to right along the buttons, although the array is filled last.
  Command2.TabIndex(Command1[1].TabIndex() + 1);
  Command3.TabIndex(Command1[1].TabIndex() + 2);
  Command1.OnClick([this](std::int16_t Index) { Command1_Click(Index); });
  Command2.OnClick([this] { Command2_Click(); });
  Command3.OnClick([this] { Command3_Click(); });
}

void Form3::Form_Load() {
  // Made first, because the binding below, the arrow buttons and ApplyCommit all go through it;
  // none of them may run before Load.
  mobjSource = std::make_unique<clsSource>();

  corvalen::XMLPropertyLoader objXML;
  objXML.XML("");
  // Three sample cards: id 1 to 3, and "test<card><field>" ("test01" to "test24").
  for (std::int32_t card = 0; card < 3; ++card) {
    if (card > 0) objXML.AddData();
    // Ids count from 1 but the sample texts count cards from 0, so the card with id 3 holds
    // "test21" to "test24".
    objXML.Prop(kCardFields[0].name, card + 1);
    for (std::size_t field = 1; field < kCardFields.size(); ++field) {
      objXML.Prop(kCardFields[field].name, "test" + std::to_string(card) + std::to_string(field));
    }
  }
  mobjSource->SetData(objXML.XML());

  // Binding follows SetData, so the records are in place when the boxes and the grid are attached.
  for (std::size_t i = 0; i < kCardFields.size(); ++i) m_boxes[i].DataSource(*mobjSource);
  for (std::size_t i = 0; i < kCardFields.size(); ++i) m_boxes[i].DataField(kCardFields[i].name);
  for (std::size_t i = 0; i < kCardFields.size(); ++i) {
    DataGrid1.Columns(static_cast<std::int32_t>(i)).DataField(kCardFields[i].name);
  }
  DataGrid1.DataSource(*mobjSource);
  DataGrid1.Refresh();
  // Each box stands under the grid column of its field and is read out by its heading.
  for (std::size_t i = 0; i < kCardFields.size(); ++i) {
    m_boxes[i].AccessibleName(kCardFields[i].name);
  }
}

std::string Form3::CurrentRecord() const { return CardPayload(m_boxes.Read()); }

void Form3::Command1_Click(std::int16_t Index) {
  Recordset& rs = *mobjSource->rs;
  if (Index == 0) {
    if (!rs.Bof()) rs.MovePrevious();
    // A step past an end is taken back. On the first card, "<<" moves to Bof and MoveNext returns
    // to that card; on the last, ">>" reaches Eof and MovePrevious returns.
    if (rs.Bof()) rs.MoveNext();
  } else {
    if (!rs.Eof()) rs.MoveNext();
    if (rs.Eof()) rs.MovePrevious();
  }
  std::string strCollect;
  // Sent after the move, so the bound boxes supply the card moved to. At either end the same card
  // is sent again.
  if (!SyncEvent(MSG_SELECT, 0, 0, CurrentRecord(), strCollect)) {
    toolkit::MsgBox("同期失敗", toolkit::MsgBoxStyle::Information);
  }
}

void Form3::Command2_Click() {
  // An empty id box means there is no current card to search for or show.
  if (Text0.Text().empty()) return;
  const std::string strXML = CurrentRecord();
  std::string strCollect;
  // The result is not used, since a screen that finds itself cancels the broadcast. Its handle in
  // strCollect is the answer: text there means that this card already has a detail screen.
  SyncEvent(MSG_FIND_DETAIL, 0, 0, strXML, strCollect);
  if (!strCollect.empty()) return;
  Form1& frmDetail = toolkit::New<Form1>();
  frmDetail.gstrXML = strXML;
  frmDetail.Show();
}

void Form3::Command3_Click() {
  if (Text0.Text().empty()) return;
  const std::string strXML = CurrentRecord();
  Form4& frmLinked = Form4Instance();
  // Form4 clears gstrXML when it unloads, so text here means that it is open. It then follows the
  // list through MSG_SELECT and needs nothing from this click.
  if (!frmLinked.gstrXML.empty()) return;
  // Set before Show, as Load parses it; it also marks the screen as open for the next click.
  frmLinked.gstrXML = strXML;
  frmLinked.Show();
}

void Form3::Form_Unload() {
  std::string strCollect;
  // The detail and update screens route this message without reading the payload, so they close
  // whatever id it carries.
  SyncEvent(MSG_CLOSE_ALL, 0, 0, IdPayload(Text0.Text()), strCollect);
}

const RouteTable<Form3>& Form3::Routes() {
  // The list screen reacts only to kinds it never sends, so it reads even its own handle.
  static constexpr Route<Form3> kRoutes[] = {
      {MSG_DETAIL_CLOSED, nullptr, Reads::Nothing, &Form3::DetailClosed},
      {MSG_UPDATE, Param1Is<Form3, PHASE_COMMIT>, Reads::Card, &Form3::ApplyCommit},
  };
  static constexpr RouteTable<Form3> kTable{false, kRoutes};
  return kTable;
}

void Form3::SyncControl1_Corvalen(corvalen::CorvalenEvent& event) {
  Deliver(*this, Routes(), event);
}

bool Form3::IgnoresBroadcast(std::int32_t Handle, std::int32_t Msg, std::int32_t Param1) const {
  return FindRoute(*this, Routes(), Handle, Msg, Param1) == nullptr;
}

toolkit::SyncHost::MessageKinds Form3::TakenMessages() const { return Routes().routed; }

void Form3::DetailClosed(corvalen::CorvalenEvent& /*event*/, const Card* /*card*/) { Show(); }

void Form3::ApplyCommit(corvalen::CorvalenEvent& /*event*/, const Card* card) {
  // One entry fewer than the fields, as the id names the row and is not a value to change: field 1
  // goes to values[0], field 4 to values[3].
  std::array<clsSource::FieldValue, kCardFields.size() - 1> values;
  for (std::size_t field = 1; field < kCardFields.size(); ++field) {
    values[field - 1] = {kCardFields[field].name, card->*kCardFields[field].value};
  }
  // The row is chosen by the card's id, not by the current row, so a commit still reaches its card
  // after the list has moved on to another.
  mobjSource->ApplyCommit(ListRowId(card->id), values);
}

}  // namespace quillby
