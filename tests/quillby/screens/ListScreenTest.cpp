// SPDX-License-Identifier: MIT
// The list screen: start-up state, the arrows, the grid, committed updates and the two
// buttons that open detail screens.
#include <QWidget>

#include "quillby/protocol/Messages.h"
#include "tests/quillby/screens/ScreensTestSupport.h"

namespace quillby::test {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Exercises the list screen as the source of the cards: the chosen grid row fills the boxes, the
// arrows broadcast that row, and the two buttons open detail screens from it. These rows are the
// expected start-up contents, and tests that change a row compare the grid with an edited copy. A
// Probe records what the list sends, refuses a message on request, or sends commits as another
// screen would. Unlike the detail screens, the list matches a commit's id by its numeric value.
const Rows kTestRows = {
    {"0", "test01", "test02", "test03", "test04"},
    {"1", "test11", "test12", "test13", "test14"},
    {"2", "test21", "test22", "test23", "test24"},
};

// at() throws for a row out of range, but the cells are read unchecked, so each row must have
// five.
Card RowCard(const Rows& rows, int row) {
  const auto& r = rows.at(row);
  return Card{r[0], r[1], r[2], r[3], r[4]};
}

class ListScreenTest : public ScreensTest {};

TEST_F(ListScreenTest, StartsWithTheThreeTestRowsAndRowZeroInTheBoxes) {
  Form3& list = OpenList();
  EXPECT_EQ(ShownCaption(list), "一覧画面");
  EXPECT_EQ(GridHeadings(list.DataGrid1),
            (std::vector<std::string>{"id", "strName", "strAddr", "strTel", "strFax"}));
  EXPECT_EQ(GridRows(list.DataGrid1), kTestRows);
  EXPECT_EQ(GridCurrentRow(list.DataGrid1), 0);
  EXPECT_EQ(ShownCard(list), RowCard(kTestRows, 0));
  for (toolkit::TextBox* box : {&list.Text0, &list.Text1, &list.Text2, &list.Text3, &list.Text4}) {
    EXPECT_TRUE(box->Locked()) << box->Name();
  }
  EXPECT_EQ(list.Command1[0].Caption(), "<<");
  EXPECT_EQ(list.Command1[1].Caption(), ">>");
  EXPECT_EQ(list.Command2.Caption(), "詳細画面");
  EXPECT_EQ(list.Command3.Caption(), "連動詳細画面");
  EXPECT_TRUE(msgBoxes.boxes.empty());
}

TEST_F(ListScreenTest, ArrowsMoveOneStepStopAtTheEndsAndAlwaysBroadcastTheRow) {
  struct Case {
    int from;
    std::int16_t index;
    int to;
  };
  // Index 0 is "<<" and 1 is ">>". At the ends the row stays, as in {2, 1, 2}, but the message is
  // still expected.
  const Case cases[] = {{0, 1, 1}, {1, 1, 2}, {2, 1, 2}, {2, 0, 1}, {1, 0, 0}, {0, 0, 0}};
  Form3& list = OpenList();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.from << (c.index == 0 ? " <<" : " >>"));
    ChooseRow(list.DataGrid1, c.from);
    // Confirms the starting row before the press. In the test rows the id equals the row number.
    ASSERT_EQ(Shown(list.Text0), std::to_string(c.from));
    // Created after the row is chosen, so it records only what the press sends.
    Probe probe;
    Press(list.Command1[c.index]);
    EXPECT_EQ(ShownCard(list), RowCard(kTestRows, c.to));
    EXPECT_EQ(GridCurrentRow(list.DataGrid1), c.to);
    ASSERT_EQ(probe.messages.size(), 1u);
    const Message& sent = probe.messages[0];
    EXPECT_EQ(sent.Msg, MSG_SELECT);
    EXPECT_EQ(sent.Param1, 0);
    EXPECT_EQ(sent.Pram2, 0);
    EXPECT_EQ(sent.Handle, list.hWnd());
    // The payload carries the row arrived at, not the one left.
    EXPECT_EQ(CardOf(sent), RowCard(kTestRows, c.to));
  }
  EXPECT_TRUE(msgBoxes.boxes.empty());
}

TEST_F(ListScreenTest, ARefusedSelectShowsSyncFailedWithTheInformationIconAndTheMoveStays) {
  Form3& list = OpenList();
  Probe refuser;
  // Refuses the select broadcast only; for any other kind Cancel is set to false.
  refuser.answer = [](corvalen::CorvalenEvent& event) { event.Cancel = event.Msg == MSG_SELECT; };
  Press(list.Command1[1]);
  ASSERT_EQ(msgBoxes.boxes.size(), 1u);
  EXPECT_EQ(msgBoxes.boxes[0].prompt, "同期失敗");
  EXPECT_EQ(msgBoxes.boxes[0].style, toolkit::MsgBoxStyle::Information);
  // The refusal is reported but the move is not undone: the list stays on row 1.
  EXPECT_EQ(ShownCard(list), RowCard(kTestRows, 1));
}

TEST_F(ListScreenTest, ChoosingAGridRowMovesTheBoxesAndSendsNothing) {
  Form3& list = OpenList();
  Form4& linked = OpenLinked(list, 0);
  Probe probe;
  ChooseRow(list.DataGrid1, 2);
  EXPECT_EQ(ShownCard(list), RowCard(kTestRows, 2));
  EXPECT_TRUE(probe.messages.empty());
  EXPECT_EQ(ShownCard(linked), RowCard(kTestRows, 0)) << "the linked screen waits for an arrow";
  // From row 2, "<<" goes to row 1 and broadcasts it. The linked screen therefore jumps from card
  // 0 to card 1 and never shows card 2.
  Press(list.Command1[0]);
  EXPECT_EQ(ShownCard(linked), RowCard(kTestRows, 1));
}

TEST_F(ListScreenTest, ACommitReachesTheRowOfItsIdOnly) {
  struct Case {
    const char* name;
    std::string id;
    int changedRow;  // -1: no row changes
  };
  // Ids count as whole numbers here: "01" reaches row 1 and " 2 " reaches row 2. 4294967297 is
  // 2^32 + 1, which would become 1 and hit row 1 if it were cut to 32 bits, so it must be rejected
  // instead.
  const Case cases[] = {
      {"another row", "1", 1},    {"the current row", "0", 0},
      {"leading zero", "01", 1},  {"blanks around", " 2 ", 2},
      {"unknown id", "7", -1},    {"negative id", "-1", -1},
      {"not a number", "x1", -1}, {"a fraction", "1.5", -1},
      {"empty id", "", -1},       {"beyond 32 bits", "4294967297", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Form3& list = OpenList();
    Probe sender;
    const Card update{c.id, "名前A", "住所B", "電話C", "fax D"};
    EXPECT_TRUE(sender.Send(MSG_UPDATE, PHASE_COMMIT, CardPayload(update)));
    Rows expected = kTestRows;
    if (c.changedRow >= 0) {
      // The id cell keeps the row's own text: a commit for "01" changes the other four cells but
      // leaves "1" in place.
      expected[c.changedRow] = {std::to_string(c.changedRow), update.strName, update.strAddr,
                                update.strTel, update.strFax};
    }
    EXPECT_EQ(GridRows(list.DataGrid1), expected);
    // Row 0 stays current throughout, so the boxes change only in the case that updates card 0.
    EXPECT_EQ(ShownCard(list), RowCard(expected, 0)) << "the boxes show the current row at once";
    EXPECT_EQ(GridCurrentRow(list.DataGrid1), 0);
    CloseEverything();
  }
  EXPECT_TRUE(msgBoxes.boxes.empty());
}

TEST_F(ListScreenTest, OnlyACommitChangesRowsAndTheListNeverVetoes) {
  Form3& list = OpenList();
  Probe sender;
  // The id matches row 0, so the row stays unchanged only because of the message kind or the
  // phase.
  const std::string payload = CardPayload(Card{"0", "n", "a", "t", "f"});
  struct Case {
    std::int32_t Msg, Param1;
  };
  for (const Case c : {Case{MSG_UPDATE, PHASE_ASK}, Case{MSG_UPDATE, 7}, Case{MSG_SELECT, 0},
                       Case{MSG_FIND_DETAIL, 0}, Case{9, PHASE_COMMIT}}) {
    SCOPED_TRACE(testing::Message() << "Msg " << c.Msg << " Param1 " << c.Param1);
    std::string collect;
    EXPECT_TRUE(sender.Send(c.Msg, c.Param1, payload, collect));
    EXPECT_EQ(collect, "");
    EXPECT_EQ(GridRows(list.DataGrid1), kTestRows);
  }
  // A payload that cannot be read is ignored, never an error.
  EXPECT_TRUE(sender.Send(MSG_UPDATE, PHASE_COMMIT, "<card><id>0</id>"));
  EXPECT_EQ(GridRows(list.DataGrid1), kTestRows);
  EXPECT_TRUE(msgBoxes.boxes.empty());
}

TEST_F(ListScreenTest, DetailButtonOpensOneDetailScreenPerCard) {
  Form3& list = OpenList();
  Probe probe;
  Press(list.Command2);
  ASSERT_EQ(OpenForms<Form1>().size(), 1u);
  // The list asks before it opens. Nobody answers the first time, so a new screen opens for card
  // 0.
  ASSERT_EQ(probe.Of(MSG_FIND_DETAIL).size(), 1u);
  EXPECT_EQ(CardOf(probe.Of(MSG_FIND_DETAIL)[0]), RowCard(kTestRows, 0));
  EXPECT_EQ(probe.Of(MSG_FIND_DETAIL)[0].Handle, list.hWnd());

  Press(list.Command2);  // the open detail screen of card 0 answers
  EXPECT_EQ(OpenForms<Form1>().size(), 1u);
  // The question goes out again on the second press, but the open screen's answer keeps a second
  // one from opening.
  EXPECT_EQ(probe.Of(MSG_FIND_DETAIL).size(), 2u);

  // This also leaves the list on row 1, so the next press asks for card 1. The linked screen shows
  // that very card, yet a Form1 still opens.
  OpenLinked(list, 1);  // the linked screen never answers
  Press(list.Command2);
  ASSERT_EQ(OpenForms<Form1>().size(), 2u);
  EXPECT_EQ(ShownCard(*OpenForms<Form1>()[1]), RowCard(kTestRows, 1));
}

TEST_F(ListScreenTest, LinkedButtonOpensTheLinkedScreenOnlyWhileItIsClosed) {
  Form3& list = OpenList();
  Probe probe;
  Form4& linked = OpenLinked(list, 1);
  EXPECT_EQ(ShownCard(linked), RowCard(kTestRows, 1));
  EXPECT_TRUE(probe.messages.empty()) << "the button sends nothing";

  ChooseRow(list.DataGrid1, 2);
  Press(list.Command3);
  EXPECT_EQ(ShownCard(linked), RowCard(kTestRows, 1)) << "an open linked screen stays";

  // The same Form4 object is used again after unloading, so the reference stays valid and the next
  // press loads it with the row chosen meanwhile.
  linked.Unload();
  EXPECT_EQ(linked.gstrXML, "");
  Press(list.Command3);
  ASSERT_TRUE(linked.Loaded());
  EXPECT_EQ(ShownCard(linked), RowCard(kTestRows, 2));
}

TEST_F(ListScreenTest, BothOpeningButtonsDoNothingWithAnEmptyIdBox) {
  Form3& list = OpenList();
  // Only the box is emptied; the grid still stands on row 0. The buttons must therefore go by the
  // box.
  list.Text0.Text("");
  Probe probe;
  Press(list.Command2);
  Press(list.Command3);
  EXPECT_TRUE(probe.messages.empty());
  EXPECT_TRUE(OpenForms<Form1>().empty());
  EXPECT_FALSE(Form4Instance().Loaded());
  // The record is empty too, so the button stops before handing a card to the linked screen.
  EXPECT_EQ(Form4Instance().gstrXML, "");
}

TEST_F(ListScreenTest, AClosingDetailScreenShowsTheListAgain) {
  Form3& list = OpenList();
  Form1& detail = OpenDetail(list, 0);
  list.Widget()->showMinimized();
  // Without this check the test could pass on a window that was never minimized.
  ASSERT_TRUE(list.Widget()->isMinimized());
  CloseWindow(detail);
  EXPECT_FALSE(list.Widget()->isMinimized());
  EXPECT_TRUE(list.Widget()->isVisible());
}

}  // namespace
}  // namespace quillby::test
