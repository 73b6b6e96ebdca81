// SPDX-License-Identifier: MIT
// The widget as a program uses it: broadcasts through its signal, a fixed size, never shown.
#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "corvalen/Error.h"
#include "corvalen/sync/SyncControl.h"
#include "corvalen/widgets/SyncControlWidget.h"

namespace corvalen {
namespace {

// The expected size in pixels: 480 twips at 1440 to the inch, a third of an inch, worked out for
// each axis from its own resolution. At 96 dpi that is 480 * 96 / 1440 = 32 pixels, at 120 dpi it
// is 40. lround rounds to the nearest pixel, where a plain cast would cut the fraction off.
QSize ExtentAt(const QWidget& widget) {
  const auto pixels = [](int dpi) { return static_cast<int>(std::lround(480.0 * dpi / 1440.0)); };
  return {pixels(widget.logicalDpiX()), pixels(widget.logicalDpiY())};
}

// Gives each test an empty form to put controls on and checks that no control is alive before or
// after. A control left over would join the broadcasts of the next test and spoil its counts and
// its answers.
class SyncControlWidgetTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(SyncControl::LiveInstances(), 0); }
  void TearDown() override {
    // The form owns the controls made on it, so it has to go before the count. Left to the
    // fixture's destructor, it would still be alive when the count is checked.
    form.reset();
    EXPECT_EQ(SyncControl::LiveInstances(), 0);
  }

  // A control on the form whose slot logs `number` and then runs `then`.
  SyncControlWidget* Add(int number, std::function<void(CorvalenEvent&)> then = {}) {
    auto* control = new SyncControlWidget(form.get());
    // The control is also the context object, so the connection ends with it. Sender and receiver
    // live on one thread, which makes the call direct: the slot changes the sender's own event,
    // and an exception passes straight back through the emission.
    QObject::connect(control, &SyncControlWidget::Corvalen, control,
                     [this, number, then](CorvalenEvent& event) {
                       // Logged before then runs, so a slot that throws or deletes its control
                       // still appears in reached.
                       reached.push_back(number);
                       if (then) then(event);
                     });
    return control;
  }

  std::unique_ptr<QWidget> form = std::make_unique<QWidget>();
  std::vector<int> reached;
};

TEST_F(SyncControlWidgetTest, EveryControlReceivesEveryValueAndTheAnswersComeBack) {
  struct Seen {
    std::int32_t Handle, Msg, Param1, Pram2;
    std::string Delivery, CollectBefore;
  };
  std::vector<Seen> seen;
  // Takes down the event as it arrived, then answers with the number of events seen so far.
  // Starting from "c:", the three controls turn Collect into "c:1", "c:12" and "c:123".
  auto record = [&seen](CorvalenEvent& e) {
    seen.push_back({e.Handle, e.Msg, e.Param1, e.Pram2, e.Delivery, e.Collect});
    e.Collect += std::to_string(seen.size());
    e.Delivery = "changed";  // its own copy only
  };
  SyncControlWidget* first = Add(0, record);
  Add(1, record);
  Add(2, [&](CorvalenEvent& e) {
    record(e);
    // Param1 decides the outcome: the first broadcast sends 0 and is accepted, the second sends 1
    // and is cancelled.
    e.Cancel = e.Param1 == 1;
  });

  std::string collect = "c:";
  EXPECT_TRUE(first->SyncEvent(7, 2, 0, -4, "<id>1</id>", collect));
  EXPECT_EQ(collect, "c:123");
  ASSERT_EQ(seen.size(), 3u);
  for (const Seen& s : seen) {
    EXPECT_EQ(s.Handle, 7);
    EXPECT_EQ(s.Msg, 2);
    EXPECT_EQ(s.Param1, 0);
    EXPECT_EQ(s.Pram2, -4);
    EXPECT_EQ(s.Delivery, "<id>1</id>");
  }
  // Collect is handed on from control to control, so the third one already finds the answers of
  // the two before it.
  EXPECT_EQ(seen[2].CollectBefore, "c:12");
  EXPECT_EQ(reached, (std::vector<int>{0, 1, 2}));

  std::string ignored;
  EXPECT_FALSE(first->SyncEvent(7, 2, 1, 0, "", ignored)) << "the third control cancelled";
}

TEST_F(SyncControlWidgetTest, AControlWithNoSlotAcceptsAndPlainControlsHearTheWidgets) {
  auto* lone = new SyncControlWidget(form.get());
  std::string heard;
  // A control without a widget hears the same broadcast. It is a local variable, so it is gone
  // before TearDown counts.
  SyncControl plain([&heard](CorvalenEvent& e) { heard = e.Delivery; });
  std::string collect = "same";
  EXPECT_TRUE(lone->SyncEvent(1, 1, 0, 0, "from a widget", collect));
  EXPECT_EQ(collect, "same");
  EXPECT_EQ(heard, "from a widget");
}

TEST_F(SyncControlWidgetTest, SizeIsFixedAtFourHundredEightyTwipsWhateverTheHostAsks) {
  auto* control = new SyncControlWidget(form.get());
  const QSize extent = ExtentAt(*control);
  if (control->logicalDpiX() == 96) {
    EXPECT_EQ(extent, QSize(32, 32));
  }
  EXPECT_EQ(control->size(), extent);
  control->resize(300, 10);
  EXPECT_EQ(control->size(), extent) << "hidden, so no resize event can snap it back";
  control->setGeometry(5, 6, 200, 200);
  // The position asked for is taken, the size asked for is not.
  EXPECT_EQ(control->geometry(), QRect(QPoint(5, 6), extent));
  EXPECT_EQ(control->sizeHint(), extent);

  // In a stretching layout of a shown window, beside a label that takes the room.
  auto* layout = new QHBoxLayout(form.get());
  auto* label = new QLabel("text", form.get());
  // With equal stretch the control would get nearly half of the 640 pixels if it took its share.
  // The label's width shows that the room went to the label instead.
  layout->addWidget(control, 1);
  layout->addWidget(label, 1);
  form->resize(640, 400);
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  EXPECT_EQ(control->size(), extent);
  EXPECT_GT(label->width(), 200);
}

TEST_F(SyncControlWidgetTest, NeverShowsItselfAtRunTime) {
  auto* control = new SyncControlWidget(form.get());
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  EXPECT_FALSE(control->isVisible());
  // show and setHidden(false) both end in the virtual setVisible, so the three calls try the same
  // gate from different sides.
  control->show();
  control->setVisible(true);
  control->setHidden(false);
  EXPECT_FALSE(control->isVisible());
  EXPECT_TRUE(control->isHidden());
  EXPECT_FALSE(control->IsDesignMode());

  // Showing a parent also shows the children that were not hidden explicitly, so the control must
  // still count as hidden after the calls above.
  form->hide();
  form->show();
  EXPECT_FALSE(control->isVisible()) << "showing the form again";

  SyncControlWidget window;  // a control without a form makes no window of its own
  window.show();
  EXPECT_FALSE(window.isVisible());
  // No window handle at all is as good as an invisible one, because Qt may not have created a
  // native window.
  EXPECT_FALSE(window.windowHandle() != nullptr && window.windowHandle()->isVisible());

  std::string collect;
  bool heard = false;
  QObject::connect(control, &SyncControlWidget::Corvalen,
                   [&heard](CorvalenEvent&) { heard = true; });
  EXPECT_TRUE(control->SyncEvent(1, 1, 0, 0, "", collect)) << "hidden, yet working";
  EXPECT_TRUE(heard);
}

TEST_F(SyncControlWidgetTest, AThrowingSlotReachesTheCallerAndLeavesTheHubWorking) {
  // Held by reference in the slot, so the same control can throw in the first broadcast and behave
  // in the later ones.
  bool fail = true;
  SyncControlWidget* first = Add(0);
  SyncControlWidget* thrower = Add(1, [&fail](CorvalenEvent&) {
    if (fail) throw Error(ErrNoObject, "no object", "slot");
  });
  Add(2);
  std::string collect;
  try {
    first->SyncEvent(1, 1, 0, 0, "", collect);
    ADD_FAILURE() << "the slot's exception was swallowed";
  } catch (const Error& e) {
    EXPECT_EQ(e.Number(), ErrNoObject);
    EXPECT_EQ(e.Source(), "slot");
  }
  // The exception ends the broadcast on the spot: the thrower has logged its number, and the third
  // control is not reached.
  EXPECT_EQ(reached, (std::vector<int>{0, 1}));
  EXPECT_EQ(SyncControl::LiveInstances(), 3);

  fail = false;
  reached.clear();
  // Sent from the control that threw, to show that neither it nor the hub is stuck in the broken
  // broadcast.
  EXPECT_TRUE(thrower->SyncEvent(1, 1, 0, 0, "", collect));
  EXPECT_EQ(reached, (std::vector<int>{0, 1, 2}));

  // Qt's own bookkeeping of the emission is unwound too: the signal still reaches a new slot
  // and the control can be deleted.
  bool late = false;
  QObject::connect(thrower, &SyncControlWidget::Corvalen, [&late](CorvalenEvent&) { late = true; });
  EXPECT_TRUE(first->SyncEvent(1, 1, 0, 0, "", collect));
  EXPECT_TRUE(late);
  // Deleting a child takes it off its parent's list, so the form does not delete it again in
  // TearDown.
  delete thrower;
  EXPECT_EQ(SyncControl::LiveInstances(), 2);
}

TEST_F(SyncControlWidgetTest, AControlDeletedInItsOwnSlotFinishesAndItsAnswerCounts) {
  SyncControlWidget* first = Add(0);
  QPointer<SyncControlWidget> closing;
  // The slot holds closing by reference because it is built before Add returns the pointer. The
  // answer is written before the delete, and nothing after the delete touches the control.
  closing = Add(1, [&closing](CorvalenEvent& e) {
    e.Collect += "closing;";
    delete closing.data();
  });
  bool secondSlotOfDeleted = false;
  // Connected after the slot that deletes the control, so it would run after it if the emission
  // went on.
  QObject::connect(closing.data(), &SyncControlWidget::Corvalen,
                   [&secondSlotOfDeleted](CorvalenEvent&) { secondSlotOfDeleted = true; });
  Add(2, [](CorvalenEvent& e) { e.Collect += "last;"; });

  std::string collect;
  EXPECT_TRUE(first->SyncEvent(1, 1, 0, 0, "", collect));
  EXPECT_TRUE(closing.isNull());
  EXPECT_FALSE(secondSlotOfDeleted) << "Qt disconnects the rest of a deleted sender's slots";
  EXPECT_EQ(collect, "closing;last;");
  EXPECT_EQ(reached, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(SyncControl::LiveInstances(), 2);
}

TEST_F(SyncControlWidgetTest, TheSenderDeletedInItsOwnSlotAndOneNotYetReached) {
  // The slot below reads this variable when it runs, by which time Add(1) has filled it in. As the
  // middle control, it is deleted before its turn comes.
  SyncControlWidget* later = nullptr;
  QPointer<SyncControlWidget> sender;
  sender = Add(0, [&](CorvalenEvent&) {
    delete later;
    delete sender.data();
  });
  later = Add(1);
  Add(2);
  std::string collect;
  // No slot sets Cancel here. The result is false because the deleted middle control gave no
  // answer, while the third one is still reached.
  EXPECT_FALSE(sender->SyncEvent(1, 1, 0, 0, "", collect)) << "one control never answered";
  EXPECT_TRUE(sender.isNull());
  EXPECT_EQ(reached, (std::vector<int>{0, 2}));
  EXPECT_EQ(SyncControl::LiveInstances(), 1);
}

}  // namespace
}  // namespace corvalen
