// SPDX-License-Identifier: MIT
// The detail screen (Form1) and the linked detail screen (Form4): load, answers to
// MSG_FIND_DETAIL, committed updates (only the screen's own card is taken), MSG_SELECT,
// the self-filter and the closing announcement.
#include <QWidget>

#include "quillby/protocol/Messages.h"
#include "tests/quillby/screens/ScreensTestSupport.h"

namespace quillby::test {
namespace {

// Drives Form1 and Form4 through their common DetailScreen interface, usually running the same
// steps once for each. A Probe plays another participant on the message channel: it sends messages
// with a chosen kind, phase, payload and sender handle, and records those the screens send. The
// tests then compare the boxes, the stored payload in gstrXML, the loaded state and the returned
// verdict. Ids are matched as exact text here, and a message carrying a screen's own handle is
// ignored by that screen.
class DetailScreenTest : public ScreensTest {
 protected:
  // The screen of the kind under test showing list row `row`.
  DetailScreen& Open(Form3& list, bool linked, int row) {
    if (linked) return OpenLinked(list, row);
    return OpenDetail(list, row);
  }
};

TEST_F(DetailScreenTest, LoadShowsTheRecordInLockedBoxes) {
  Form3& list = OpenList();
  for (const bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "Form4" : "Form1");
    DetailScreen& detail = Open(list, linked, 1);
    EXPECT_EQ(ShownCaption(detail), linked ? "連動詳細画面" : "詳細画面");
    EXPECT_EQ(ShownCard(detail), kCard1);
    // The stored payload must describe the same card as the boxes, since both are checked against
    // kCard1.
    EXPECT_EQ(ReadCardPayload(detail.gstrXML), kCard1);
    for (toolkit::TextBox* box :
         {&detail.Text0, &detail.Text1, &detail.Text2, &detail.Text3, &detail.Text4}) {
      EXPECT_TRUE(box->Locked()) << box->Name();
    }
    EXPECT_EQ(detail.Command1.Caption(), "MODALの更新画面");
    EXPECT_EQ(detail.Command2.Caption(), "MODELESSの更新画面");
    // Asks the window for its own focus widget, which works even when the window is not the active
    // one.
    EXPECT_EQ(detail.Widget()->focusWidget(), detail.Command1.Widget()) << "first focus";
  }
}

TEST_F(DetailScreenTest, OnlyADetailScreenOfTheSameIdTextAnswersFindDetail) {
  Form3& list = OpenList();
  Form1& detail = OpenDetail(list, 1);
  // The linked screen shows card 2, so the case with id "2" proves that it does not answer even
  // for its own card.
  OpenLinked(list, 2);
  Probe asker;
  struct Case {
    std::string id;
    std::int32_t Param1;
    bool answers;
  };
  // Param1 plays no part: 0 and 5 give the same answer. "01" and " 1" equal 1 as numbers but
  // differ as text, so no screen answers them.
  for (const Case& c : {Case{"1", 0, true}, Case{"1", 5, true}, Case{"01", 0, false},
                        Case{" 1", 0, false}, Case{"2", 0, false}, Case{"", 0, false}}) {
    SCOPED_TRACE("id '" + c.id + "'");
    // Filled beforehand so that a screen which does not answer can be seen to leave the text
    // alone.
    std::string collect = "earlier text";
    const bool verdict =
        asker.Send(MSG_FIND_DETAIL, c.Param1, CardPayload(Card{c.id, "", "", "", ""}), collect);
    // An answer arrives as a refusal: Send returns false and collect holds the handle of the
    // screen that was found. True means that no such screen is open.
    EXPECT_EQ(verdict, !c.answers);
    EXPECT_EQ(collect, c.answers ? std::to_string(detail.hWnd()) : "earlier text");
  }
  // Its own handle: the screen takes the message for its own and ignores it.
  std::string collect;
  EXPECT_TRUE(asker.Send(MSG_FIND_DETAIL, 0, CardPayload(kCard1), collect, detail.hWnd()));
  EXPECT_EQ(collect, "");
}

TEST_F(DetailScreenTest, ACommitOfTheOwnCardShowsItAndAnyOtherCardIsLeftAlone) {
  struct Case {
    const char* name;
    std::string id;
    bool taken;
  };
  const Case cases[] = {{"own card", "1", true},
                        {"another card", "2", false},
                        {"leading zero", "01", false},
                        {"trailing blank", "1 ", false}};
  for (const bool linked : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(linked ? "Form4, " : "Form1, ") + c.name);
      Form3& list = OpenList();
      DetailScreen& detail = Open(list, linked, 1);
      const std::string before = detail.gstrXML;
      Probe sender;
      const Card update{c.id, "新名", "新住所", "新電話", "新FAX"};
      const std::string payload = CardPayload(update);
      // True for another card's id as well: a commit that does not concern the screen is passed
      // over, not refused.
      EXPECT_TRUE(sender.Send(MSG_UPDATE, PHASE_COMMIT, payload)) << "never vetoed";
      if (c.taken) {
        EXPECT_EQ(ShownCard(detail), (Card{"1", "新名", "新住所", "新電話", "新FAX"}));
        // The payload is kept exactly as it was sent, not rebuilt from the boxes.
        EXPECT_EQ(detail.gstrXML, payload);
      } else {
        EXPECT_EQ(ShownCard(detail), kCard1);
        EXPECT_EQ(detail.gstrXML, before);
      }
      // Each case must start from fresh screens, or the card taken in one case would be the
      // starting state of the next.
      CloseEverything();
    }
  }
}

TEST_F(DetailScreenTest, AnUpdateScreenOpenedAfterACommitOfAnotherCardEditsTheOwnCard) {
  for (const bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "Form4" : "Form1");
    Form3& list = OpenList();
    DetailScreen& detail = Open(list, linked, 0);
    Form1& other = OpenDetail(list, 1);
    Form2& editor = OpenUpdate(other);
    Type(editor.Text1, "changed");
    Press(editor.Command1);
    // Row 1, column 1 is the name of card 1. Checking it first proves that the commit really went
    // out; otherwise the check below would pass without testing anything.
    ASSERT_EQ(GridRows(list.DataGrid1)[1][1], "changed");

    Form2& fresh = OpenUpdate(detail);
    // An update screen is filled from its opener's record, so this would show card 1 had the
    // opener stored the foreign commit.
    EXPECT_EQ(ShownCard(fresh), kCard0);
    CloseEverything();
  }
}

TEST_F(DetailScreenTest, MessagesThatDoNotConcernTheScreenChangeNothing) {
  Form3& list = OpenList();
  Form1& detail = OpenDetail(list, 1);
  Form4& linked = OpenLinked(list, 1);
  Probe sender;
  // The id is that of both open screens, so only the message kind, the phase or an unreadable text
  // can keep them from taking the card.
  const std::string payload = CardPayload(Card{"1", "x", "y", "z", "w"});
  struct Case {
    const char* name;
    std::int32_t Msg, Param1;
    std::string Delivery;
  };
  const Case cases[] = {
      {"ask", MSG_UPDATE, PHASE_ASK, payload},
      {"unknown phase", MSG_UPDATE, 2, payload},
      {"closed detail", MSG_DETAIL_CLOSED, KIND_DETAIL, IdPayload("1")},
      {"closed linked detail", MSG_DETAIL_CLOSED, KIND_LINKED_DETAIL, IdPayload("1")},
      {"unknown kind", 42, 0, payload},
      {"unreadable commit", MSG_UPDATE, PHASE_COMMIT, "<card><id>1</id>"},
      {"unreadable select", MSG_SELECT, 0, "&"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string collect;
    EXPECT_TRUE(sender.Send(c.Msg, c.Param1, c.Delivery, collect));
    EXPECT_EQ(collect, "");
    // Stops here if a screen has closed, before its boxes are read.
    ASSERT_TRUE(detail.Loaded());
    ASSERT_TRUE(linked.Loaded());
    EXPECT_EQ(ShownCard(detail), kCard1);
    EXPECT_EQ(ShownCard(linked), kCard1);
  }
  EXPECT_TRUE(msgBoxes.boxes.empty());
}

// A screen reads the payload only where its handling needs the card: closing needs none.
TEST_F(DetailScreenTest, UnreadablePayloadIsIgnoredOnlyWhereTheCardIsNeeded) {
  Form3& list = OpenList();
  Form1& detail = OpenDetail(list, 1);
  Form4& linked = OpenLinked(list, 1);
  Form2& update = OpenUpdate(detail);
  Form2& linkedUpdate = OpenUpdate(linked);
  Probe sender;
  for (const char* unreadable : {"&", "<card><id>1</id>"}) {
    SCOPED_TRACE(unreadable);
    std::string collect;
    EXPECT_TRUE(sender.Send(MSG_FIND_DETAIL, 0, unreadable, collect));
    EXPECT_TRUE(sender.Send(MSG_UPDATE, PHASE_ASK, unreadable, collect));
    // The id in this announcement tells whose update screens should close. With no readable id,
    // none of them does.
    EXPECT_TRUE(sender.Send(MSG_DETAIL_CLOSED, KIND_DETAIL, unreadable, collect));
    EXPECT_EQ(collect, "");
    for (toolkit::Screen* screen :
         std::initializer_list<toolkit::Screen*>{&detail, &linked, &update, &linkedUpdate}) {
      EXPECT_TRUE(screen->Loaded()) << ShownCaption(*screen);
    }
  }
  // Closing the linked screen's update screens needs no card either.
  std::string collect;
  // For the linked kind the kind alone is enough: "&" holds no card, yet the linked screen's
  // update screen closes while the one opened from Form1 stays.
  EXPECT_TRUE(sender.Send(MSG_DETAIL_CLOSED, KIND_LINKED_DETAIL, "&", collect));
  EXPECT_FALSE(linkedUpdate.Loaded());
  EXPECT_TRUE(update.Loaded());

  EXPECT_TRUE(sender.Send(MSG_CLOSE_ALL, 0, "&", collect));
  EXPECT_FALSE(detail.Loaded());
  EXPECT_FALSE(linked.Loaded());
  EXPECT_FALSE(update.Loaded());
  EXPECT_TRUE(list.Loaded());  // the list screen is the one that sends it
  EXPECT_TRUE(msgBoxes.boxes.empty());
}

TEST_F(DetailScreenTest, AScreenIgnoresMessagesCarryingItsOwnHandle) {
  Form3& list = OpenList();
  Form1& detail = OpenDetail(list, 1);
  Form4& linked = OpenLinked(list, 1);
  Probe sender;
  const std::string payload = CardPayload(Card{"1", "x", "y", "z", "w"});
  std::string collect;
  // One commit shows both sides: Form1 sees its own handle and skips it, while Form4 with the same
  // card id takes the name "x".
  EXPECT_TRUE(sender.Send(MSG_UPDATE, PHASE_COMMIT, payload, collect, detail.hWnd()));
  EXPECT_EQ(ShownCard(detail), kCard1);
  EXPECT_EQ(ShownCard(linked).strName, "x");

  // Form4 would normally follow this message to card 2, but it carries Form4's handle, so the id
  // stays "1".
  EXPECT_TRUE(sender.Send(MSG_SELECT, 0, CardPayload(kCard2), collect, linked.hWnd()));
  EXPECT_EQ(ShownCard(linked).id, "1");
  // Form4 is spared because the handle is its own; Form1 is closed by the same message.
  sender.Send(MSG_CLOSE_ALL, 0, IdPayload("0"), collect, linked.hWnd());
  EXPECT_TRUE(linked.Loaded());
  EXPECT_FALSE(detail.Loaded());
}

TEST_F(DetailScreenTest, SelectMovesOnlyTheLinkedScreen) {
  Form3& list = OpenList();
  Form1& detail = OpenDetail(list, 0);
  Form4& linked = OpenLinked(list, 0);
  Probe sender;
  // No list row has the id "07" and Param1 is 3, beyond the last row. The linked screen still
  // shows this card, so it takes the card from the payload and keeps the id's leading zero.
  const std::string payload = CardPayload(Card{"07", "a", "b", "c", "d"});
  EXPECT_TRUE(sender.Send(MSG_SELECT, 3, payload));
  EXPECT_EQ(ShownCard(linked), (Card{"07", "a", "b", "c", "d"}));
  EXPECT_EQ(linked.gstrXML, payload);
  EXPECT_EQ(ShownCard(detail), kCard0);
}

TEST_F(DetailScreenTest, ClosingAnnouncesTheKindWithTheIdOnly) {
  Form3& list = OpenList();
  for (const bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "Form4" : "Form1");
    DetailScreen& detail = Open(list, linked, 2);
    // Taken while the window exists, to compare with the sender handle once it has closed.
    const std::int32_t handle = detail.hWnd();
    // Created after the screen is opened, so that opening traffic is not recorded and the count of
    // one covers the closing alone.
    Probe probe;
    CloseWindow(detail);
    EXPECT_FALSE(detail.Loaded());
    ASSERT_EQ(probe.messages.size(), 1u);
    EXPECT_EQ(probe.messages[0].Msg, MSG_DETAIL_CLOSED);
    EXPECT_EQ(probe.messages[0].Param1, linked ? KIND_LINKED_DETAIL : KIND_DETAIL);
    EXPECT_EQ(probe.messages[0].Pram2, 0);
    EXPECT_EQ(probe.messages[0].Handle, handle);
    EXPECT_EQ(probe.messages[0].Delivery, IdPayload("2"));
  }
  // The last pass of the loop closed Form4, so its shared instance is checked here in the closed
  // state.
  EXPECT_EQ(Form4Instance().gstrXML, "") << "the linked screen's record empties on close";
}

}  // namespace
}  // namespace quillby::test
