// SPDX-License-Identifier: MIT
// The update screen: load, the unsaved-edits mark, focus selection, and both phases of
// its synchronisation as seen by every other screen.
#include <QWidget>

#include "quillby/protocol/Messages.h"
#include "tests/quillby/screens/ScreensTestSupport.h"

namespace quillby::test {
namespace {

// Checks how an update screen hands an edited card to the other screens. Pressing Command1 sends
// MSG_UPDATE with PHASE_ASK and, if no receiver cancels it, again with PHASE_COMMIT. Check1 links
// the two phases: typing ticks it, a ticked box on another update screen of the same card refuses
// the ask, and a successful commit clears it. The tests open list, detail and update screens in
// turn through the fixture, and use Probe to send, record or cancel messages from outside the
// screens.
const std::string kVetoLine = "同期依頼は以下のキャプションの画面でキャンセルされました。";

using Rows = std::vector<std::vector<std::string>>;

// Follows the grid's column order, so a whole card can be compared with one entry of GridRows.
std::vector<std::string> RowOf(const Card& card) {
  return {card.id, card.strName, card.strAddr, card.strTel, card.strFax};
}

class UpdateScreenTest : public ScreensTest {};

TEST_F(UpdateScreenTest, OpensWithTheCardTheHandleInItsCaptionAndTheBoxClear) {
  Form3& list = OpenList();
  Form1& detail = OpenDetail(list, 1);
  Form2& update = OpenUpdate(detail);
  // The handle makes each update screen's caption distinct, which the veto test relies on to tell
  // the vetoing screens apart.
  EXPECT_EQ(ShownCaption(update), "更新画面:" + std::to_string(update.hWnd()));
  EXPECT_EQ(update.Caption(), ShownCaption(update));
  EXPECT_EQ(ShownCard(update), kCard1);
  EXPECT_FALSE(ShownTicked(update.Check1)) << "filling the boxes must not leave it ticked";
  EXPECT_EQ(update.Check1.Value(), toolkit::CheckState::Unchecked);
  EXPECT_EQ(update.glngKind, KIND_DETAIL);
  EXPECT_TRUE(update.Text0.Locked());
  for (toolkit::TextBox* box : {&update.Text1, &update.Text2, &update.Text3, &update.Text4}) {
    EXPECT_FALSE(box->Locked()) << box->Name();
  }
  // Asks the window which child holds its focus, which works even when the window itself was never
  // activated.
  EXPECT_EQ(update.Widget()->focusWidget(), update.Text0.Widget()) << "first focus";
  Type(update.Text0, "9");
  EXPECT_EQ(Shown(update.Text0), "1") << "the id cannot be edited";
  EXPECT_FALSE(ShownTicked(update.Check1));
  EXPECT_EQ(update.Check1.Caption(), "Cancel");
  EXPECT_EQ(update.Command1.Caption(), "同期");

  // The kind records which sort of detail screen the update screen was opened from.
  Form2& fromLinked = OpenUpdate(OpenLinked(list, 2));
  EXPECT_EQ(fromLinked.glngKind, KIND_LINKED_DETAIL);
  EXPECT_NE(fromLinked.hWnd(), update.hWnd());
}

TEST_F(UpdateScreenTest, EveryEditOfTheFourFieldsTicksTheBox) {
  Form3& list = OpenList();
  Form2& update = OpenUpdate(OpenDetail(list, 0));
  for (toolkit::TextBox* box : {&update.Text1, &update.Text2, &update.Text3, &update.Text4}) {
    SCOPED_TRACE(box->Name());
    // The edit of the previous box left the tick set; clearing it makes each box prove that it
    // sets the tick itself.
    if (ShownTicked(update.Check1)) Tick(update.Check1);
    ASSERT_FALSE(ShownTicked(update.Check1));
    Type(*box, "新しい値");
    EXPECT_EQ(box->Text(), "新しい値");
    EXPECT_TRUE(ShownTicked(update.Check1));
  }
  Tick(update.Check1);
  EXPECT_EQ(update.Check1.Value(), toolkit::CheckState::Unchecked) << "a click toggles the box";
}

TEST_F(UpdateScreenTest, FocusSelectsTheWholeTextInCharacters) {
  Form3& list = OpenList();
  Form2& update = OpenUpdate(OpenDetail(list, 0));
  // Five characters but fifteen bytes in UTF-8, so a selection length counted in bytes would fail
  // below.
  Type(update.Text2, "東京都港区");
  // Moving away first makes the return to Text2 a fresh focus-in; a box that already has the focus
  // would get no event.
  Focus(update.Text3);
  Focus(update.Text2);
  EXPECT_EQ(update.Text2.SelStart(), 0);
  EXPECT_EQ(update.Text2.SelLength(), 5);
  Focus(update.Text4);
  EXPECT_EQ(update.Text4.SelLength(), 6) << "test04";
}

TEST_F(UpdateScreenTest, AVetoNamesEveryTickedScreenOfTheCardAndChangesNothing) {
  // vetoers is the number of other update screens with a ticked box. byHand ticks the box by a
  // click with no text changed, which shows that the tick alone is enough to veto.
  struct Case {
    const char* name;
    int vetoers;
    bool byHand;
  };
  for (const Case c : {Case{"one edited", 1, false}, Case{"two edited", 2, false},
                       Case{"ticked by hand", 1, true}}) {
    SCOPED_TRACE(c.name);
    Form3& list = OpenList();
    Form1& detail = OpenDetail(list, 0);
    Form4& linked = OpenLinked(list, 0);
    Form2& sender = OpenUpdate(detail);
    std::vector<Form2*> vetoers;
    for (int i = 0; i < c.vetoers; ++i) {
      // The first vetoer is opened from the linked screen and the second from the plain detail
      // screen, so both origins are covered. The cast gives the two branches a common type.
      Form2& other = OpenUpdate(i == 0 ? static_cast<DetailScreen&>(linked) : detail);
      if (c.byHand) {
        Tick(other.Check1);
      } else {
        Type(other.Text3, "他の編集" + std::to_string(i));
      }
      vetoers.push_back(&other);
    }
    Form2& bystander = OpenUpdate(OpenDetail(list, 1));
    Tick(bystander.Check1);  // another card's ticked box never vetoes this card
    // Typing also ticks the sender's own box, which must still be ticked after the refusal.
    Type(sender.Text1, "送る名前");
    const Rows rowsBefore = GridRows(list.DataGrid1);

    Press(sender.Command1);

    ASSERT_EQ(msgBoxes.boxes.size(), 1u);
    EXPECT_EQ(msgBoxes.boxes[0].style, toolkit::MsgBoxStyle::OkOnly);
    const std::string& prompt = msgBoxes.boxes[0].prompt;
    // rfind with position 0 can only match at the start, so this tests that the prompt begins with
    // the heading line.
    ASSERT_EQ(prompt.rfind(kVetoLine + "\r\n", 0), 0u) << prompt;
    std::string expectedLines;
    for (Form2* vetoer : vetoers) {
      const std::string line = ShownCaption(*vetoer) + "\r\n";
      EXPECT_NE(prompt.find(line), std::string::npos) << "caption of a vetoing screen: " << line;
      expectedLines += line;
    }
    // The order of the caption lines is left open. Each was found above, so an exact total length
    // rules out any extra line; the 2 is the line break after the heading.
    EXPECT_EQ(prompt.size(), kVetoLine.size() + 2 + expectedLines.size()) << prompt;

    EXPECT_EQ(GridRows(list.DataGrid1), rowsBefore);
    EXPECT_EQ(ShownCard(detail), kCard0);
    EXPECT_EQ(ShownCard(linked), kCard0);
    EXPECT_TRUE(ShownTicked(sender.Check1)) << "the sender keeps its unsaved edits";
    EXPECT_EQ(Shown(sender.Text1), "送る名前");
    for (Form2* vetoer : vetoers) EXPECT_TRUE(ShownTicked(vetoer->Check1));
    EXPECT_EQ(ShownCard(bystander), kCard1);
    // The recorder lives as long as the test, so without this the next case would count two boxes
    // instead of one.
    msgBoxes.boxes.clear();
    CloseEverything();
  }
}

TEST_F(UpdateScreenTest, ACommitReachesEveryScreenOfTheCardAndNoOther) {
  Form3& list = OpenList();
  Form1& detail = OpenDetail(list, 0);
  Form4& linked = OpenLinked(list, 0);
  Form1& otherDetail = OpenDetail(list, 1);
  Form2& sender = OpenUpdate(detail);
  // Opened on the same card but left unticked, so it lets the ask pass and then takes the commit.
  Form2& sameCard = OpenUpdate(linked);
  Form2& otherCard = OpenUpdate(otherDetail);
  // Ticks this screen's box too, but for card 1, so it must neither veto nor be overwritten.
  Type(otherCard.Text1, "untouched");
  Tick(sender.Check1);  // its own ticked box never vetoes its own update
  // Opening the detail screen of row 1 moved the grid's current row; going back to row 0 lets the
  // list's own boxes be compared with the edited card.
  ChooseRow(list.DataGrid1, 0);

  const Card edited{"0", "名前A", "住所B", "電話C", "FAX D"};
  Type(sender.Text1, edited.strName);
  Type(sender.Text2, edited.strAddr);
  Type(sender.Text3, edited.strTel);
  Type(sender.Text4, edited.strFax);
  Press(sender.Command1);

  EXPECT_TRUE(msgBoxes.boxes.empty());
  EXPECT_EQ(GridRows(list.DataGrid1)[0], RowOf(edited));
  EXPECT_EQ(GridRows(list.DataGrid1)[1], RowOf(kCard1));
  EXPECT_EQ(ShownCard(list), edited) << "row 0 is current";
  EXPECT_EQ(ShownCard(detail), edited);
  EXPECT_EQ(ShownCard(linked), edited);
  EXPECT_EQ(ShownCard(sameCard), edited);
  EXPECT_FALSE(ShownTicked(sameCard.Check1));
  EXPECT_FALSE(ShownTicked(sender.Check1));
  EXPECT_EQ(ReadCardPayload(detail.gstrXML), edited);
  EXPECT_EQ(ReadCardPayload(linked.gstrXML), edited);
  // On update screens the commit changes the boxes but not gstrXML, whereas both detail screens
  // above take the new card into their record as well.
  EXPECT_EQ(ReadCardPayload(sameCard.gstrXML), kCard0) << "an update screen's record stays";
  EXPECT_EQ(ReadCardPayload(sender.gstrXML), kCard0);
  EXPECT_EQ(ShownCard(otherDetail), kCard1);
  EXPECT_EQ(Shown(otherCard.Text1), "untouched");
  EXPECT_TRUE(ShownTicked(otherCard.Check1));
}

TEST_F(UpdateScreenTest, IdTextsThatDifferOnlyInLeadingZerosAreDifferentCards) {
  Form3& list = OpenList();
  Form2& update = OpenUpdate(OpenDetail(list, 1));
  Tick(update.Check1);
  Probe sender;
  std::string collect;
  // The ticked screen holds id "1" and compares ids as text, so an ask for "01" passes and no
  // caption is collected.
  EXPECT_TRUE(sender.Send(MSG_UPDATE, PHASE_ASK, CardPayload(Card{"01", "", "", "", ""}), collect));
  EXPECT_EQ(collect, "");
  // The same message is read in two ways: the update screen ignores it, while the list turns "01"
  // into row 1 and changes the other four cells, leaving the id cell at "1".
  EXPECT_TRUE(sender.Send(MSG_UPDATE, PHASE_COMMIT, CardPayload(Card{"01", "a", "b", "c", "d"})));
  EXPECT_EQ(ShownCard(update), kCard1);
  EXPECT_TRUE(ShownTicked(update.Check1));
  EXPECT_EQ(GridRows(list.DataGrid1)[1], (std::vector<std::string>{"1", "a", "b", "c", "d"}))
      << "while the list reads 01 as row 1";

  // The counter-check: with the exact id the same box does refuse, so the pass above was due to
  // the id text and not to an idle screen.
  EXPECT_FALSE(sender.Send(MSG_UPDATE, PHASE_ASK, CardPayload(Card{"1", "", "", "", ""}), collect));
  EXPECT_EQ(collect, ShownCaption(update) + "\r\n");
}

TEST_F(UpdateScreenTest, AFailedPhaseShowsItsBoxAndKeepsTheMark) {
  struct Case {
    const char* name;
    std::int32_t refusedPhase;
    std::string prompt;
  };
  // The probe cancels without adding a caption, so the refused ask shows the heading line alone. A
  // refused commit shows a different message.
  for (const Case& c : {Case{"ask refused without a caption", PHASE_ASK, kVetoLine + "\r\n"},
                        Case{"commit refused", PHASE_COMMIT, "同期失敗!!"}}) {
    SCOPED_TRACE(c.name);
    Form3& list = OpenList();
    Form2& update = OpenUpdate(OpenDetail(list, 0));
    Probe refuser;
    refuser.answer = [&](corvalen::CorvalenEvent& event) {
      // Assigned for each event the probe answers, so everything but the chosen phase of
      // MSG_UPDATE is left uncancelled.
      event.Cancel = event.Msg == MSG_UPDATE && event.Param1 == c.refusedPhase;
    };
    Type(update.Text1, "edit");
    Press(update.Command1);
    ASSERT_EQ(msgBoxes.boxes.size(), 1u);
    EXPECT_EQ(msgBoxes.boxes[0].prompt, c.prompt);
    EXPECT_EQ(msgBoxes.boxes[0].style, toolkit::MsgBoxStyle::OkOnly);
    EXPECT_TRUE(ShownTicked(update.Check1));
    // A refused ask ends the exchange after one message; a refused commit has already been
    // preceded by its ask, which makes two.
    EXPECT_EQ(refuser.Of(MSG_UPDATE).size(), c.refusedPhase == PHASE_ASK ? 1u : 2u);
    msgBoxes.boxes.clear();
    CloseEverything();
  }
}

TEST_F(UpdateScreenTest, SyncSendsAskThenCommitWithTheFiveBoxesUntrimmed) {
  Form3& list = OpenList();
  Form2& update = OpenUpdate(OpenDetail(list, 2));
  Type(update.Text2, "  spaced  ");
  // Created after the screens are open and the text is typed, so only the messages of the press
  // are recorded.
  Probe probe;
  Press(update.Command1);
  ASSERT_EQ(probe.messages.size(), 2u);
  const Card expected{"2", "test21", "  spaced  ", "test23", "test24"};
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(probe.messages[i].Msg, MSG_UPDATE);
    EXPECT_EQ(probe.messages[i].Param1, i == 0 ? PHASE_ASK : PHASE_COMMIT);
    EXPECT_EQ(probe.messages[i].Handle, update.hWnd());
    // Both phases carry the complete card, including the boxes that were not edited and the spaces
    // around the address.
    EXPECT_EQ(CardOf(probe.messages[i]), expected);
  }
  EXPECT_EQ(GridRows(list.DataGrid1)[2][2], "  spaced  ");
}

TEST_F(UpdateScreenTest, AModalUpdateScreenHoldsItsDetailScreenAndStillReceivesBroadcasts) {
  Form3& list = OpenList();
  Form1& detail = OpenDetail(list, 0);
  Form2& modeless = OpenUpdate(detail);
  // Set only after the press returns, so it shows whether the detail screen is still held by the
  // modal loop.
  bool clickReturned = false;
  WhileModal(
      [&] {
        Press(detail.Command1);
        clickReturned = true;
      },
      [&](toolkit::Screen& screen) {
        auto* modal = dynamic_cast<Form2*>(&screen);
        // Leaves only this callback; WhileModal then closes the screen after its time limit and
        // fails the test.
        ASSERT_NE(modal, nullptr);
        EXPECT_FALSE(clickReturned) << "the detail screen waits inside its click";
        EXPECT_EQ(ShownCard(*modal), kCard0);
        // A broadcast from elsewhere reaches the modal screen and the waiting detail screen.
        Probe other;
        EXPECT_TRUE(other.Send(MSG_UPDATE, PHASE_COMMIT,
                               CardPayload(Card{"0", "from elsewhere", "b", "c", "d"})));
        EXPECT_EQ(Shown(modal->Text1), "from elsewhere");
        EXPECT_EQ(Shown(detail.Text1), "from elsewhere");
        // And its own commit reaches everyone, the waiting detail screen included.
        Type(modal->Text4, "from modal");
        // The typing ticked only the modal screen's own box, which does not veto its own update,
        // and the modeless screen is unticked, so the commit goes through.
        Press(modal->Command1);
        EXPECT_EQ(Shown(detail.Text4), "from modal");
        EXPECT_EQ(Shown(modeless.Text4), "from modal");
        EXPECT_EQ(GridRows(list.DataGrid1)[0][4], "from modal");
        EXPECT_FALSE(clickReturned);
        // Closing the modal screen ends its loop, which lets the press in the first callback
        // return.
        CloseWindow(*modal);
      });
  EXPECT_TRUE(clickReturned);
  EXPECT_TRUE(detail.Loaded());
  // Only the modeless screen is left; the modal one must not stay among the open forms.
  EXPECT_EQ(OpenForms<Form2>().size(), 1u);
  EXPECT_TRUE(msgBoxes.boxes.empty());
}

}  // namespace
}  // namespace quillby::test
