// SPDX-License-Identifier: MIT
// The closing cascade: which update screens go with a detail screen, the linked detail
// screen and the list screen, and that the program's event loop ends with the last one.
#include <QTimer>

#include "quillby/protocol/Messages.h"
#include "tests/quillby/screens/ScreensTestSupport.h"

namespace quillby::test {
namespace {

class ClosingTest : public ScreensTest {};

TEST_F(ClosingTest, ADetailScreenTakesOnlyTheUpdateScreensOfItsCardFromDetailScreens) {
  Form3& list = OpenList();
  Form1& detail0 = OpenDetail(list, 0);
  Form1& detail1 = OpenDetail(list, 1);
  Form4& linked = OpenLinked(list, 0);
  Form2& fromDetail0a = OpenUpdate(detail0);
  Form2& fromDetail0b = OpenUpdate(detail0);
  Form2& fromDetail1 = OpenUpdate(detail1);
  Form2& fromLinked0 = OpenUpdate(linked);  // card 0 too, but of the linked kind
  Probe probe;

  CloseWindow(detail0);

  EXPECT_FALSE(fromDetail0a.Loaded());
  EXPECT_FALSE(fromDetail0b.Loaded());
  EXPECT_TRUE(fromDetail1.Loaded());
  EXPECT_TRUE(fromLinked0.Loaded());
  EXPECT_TRUE(detail1.Loaded());
  EXPECT_TRUE(linked.Loaded());
  ASSERT_EQ(probe.messages.size(), 1u) << "closing update screens sends nothing";
  EXPECT_EQ(probe.messages[0].Msg, MSG_DETAIL_CLOSED);
}

TEST_F(ClosingTest, TheLinkedScreenTakesEveryUpdateScreenItOpenedWhateverTheCard) {
  Form3& list = OpenList();
  Form1& detail0 = OpenDetail(list, 0);
  Form4& linked = OpenLinked(list, 0);
  Form2& linkedCard0 = OpenUpdate(linked);
  Press(list.Command1[1]);  // the linked screen follows to card 1
  ASSERT_EQ(Shown(linked.Text0), "1");
  Form2& linkedCard1 = OpenUpdate(linked);
  ASSERT_EQ(Shown(linkedCard1.Text0), "1");
  Form2& detailCard0 = OpenUpdate(detail0);

  CloseWindow(linked);

  EXPECT_FALSE(linkedCard0.Loaded());
  EXPECT_FALSE(linkedCard1.Loaded());
  EXPECT_TRUE(detailCard0.Loaded());
  EXPECT_EQ(linked.gstrXML, "");
}

TEST_F(ClosingTest, AnUpdateScreenClosesOnTheExactIdTextOfItsKind) {
  Form3& list = OpenList();
  Form2& update = OpenUpdate(OpenDetail(list, 0));
  Probe sender;
  struct Case {
    std::int32_t kind;
    std::string id;
  };
  for (const Case& c : {Case{KIND_DETAIL, "00"}, Case{KIND_DETAIL, " 0"}, Case{KIND_DETAIL, "1"},
                        Case{KIND_LINKED_DETAIL, "0"}, Case{7, "0"}}) {
    sender.Send(MSG_DETAIL_CLOSED, c.kind, IdPayload(c.id));
    EXPECT_TRUE(update.Loaded()) << "kind " << c.kind << " id '" << c.id << "'";
  }
  sender.Send(MSG_DETAIL_CLOSED, KIND_DETAIL, IdPayload("0"));
  EXPECT_FALSE(update.Loaded());
}

TEST_F(ClosingTest, ClosingAnUpdateScreenLeavesEveryOtherScreenOpen) {
  Form3& list = OpenList();
  Form1& detail = OpenDetail(list, 0);
  Form2& first = OpenUpdate(detail);
  Form2& second = OpenUpdate(detail);
  Probe probe;
  CloseWindow(first);
  EXPECT_FALSE(first.Loaded());
  EXPECT_TRUE(second.Loaded());
  EXPECT_TRUE(detail.Loaded());
  EXPECT_TRUE(probe.messages.empty());
}

TEST_F(ClosingTest, ClosingTheListClosesModalAndModelessScreensAndEndsTheEventLoop) {
  Form3* list = nullptr;
  Form1* detail0 = nullptr;
  bool modalClickReturned = false;
  bool watchdogFired = false;
  Probe probe;
  std::int32_t listHandle = 0;

  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [&] {
    watchdogFired = true;
    CloseEverything();
  });

  // As in the program: the list screen opens, then everything runs inside the event loop.
  list = &OpenList();
  listHandle = list->hWnd();
  QTimer::singleShot(0, [&] {
    detail0 = &OpenDetail(*list, 0);
    Form1& detail1 = OpenDetail(*list, 1);
    Form4& linked = OpenLinked(*list, 2);
    OpenUpdate(detail1);
    OpenUpdate(linked);
    Tick(OpenUpdate(*detail0).Check1);  // unsaved edits do not hold a screen open
    WhileModal(
        [&] {
          Press(detail0->Command1);
          modalClickReturned = true;
        },
        [&](toolkit::Screen&) {
          EXPECT_EQ(toolkit::OpenScreens(), 8);  // list, 3 detail kinds, 3 modeless, 1 modal
          probe.messages.clear();
          list->Unload();  // user input is blocked by the modal screen; code closes it
        });
  });
  watchdog.start(10000);
  const int exitCode = App().Run();
  watchdog.stop();

  EXPECT_FALSE(watchdogFired) << "the event loop did not end";
  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(modalClickReturned);
  EXPECT_EQ(toolkit::OpenScreens(), 0);
  EXPECT_TRUE(OpenForms<toolkit::Screen>().empty());
  EXPECT_EQ(Form4Instance().gstrXML, "");

  // The list's MSG_CLOSE_ALL first, with the current id alone; the detail screens announce
  // their own closing from inside it.
  ASSERT_FALSE(probe.messages.empty());
  EXPECT_EQ(probe.messages[0].Msg, MSG_CLOSE_ALL);
  EXPECT_EQ(probe.messages[0].Handle, listHandle);
  EXPECT_EQ(probe.messages[0].Delivery, IdPayload("2"));
  EXPECT_EQ(probe.Of(MSG_DETAIL_CLOSED).size(), 3u);
  EXPECT_EQ(probe.messages.size(), 4u);
  EXPECT_TRUE(msgBoxes.boxes.empty());
}

}  // namespace
}  // namespace quillby::test
