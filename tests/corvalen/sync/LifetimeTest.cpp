// SPDX-License-Identifier: MIT
// Controls created and destroyed by handlers while broadcasts run. Each case is named for the
// fault it would expose; AddressSanitizer turns a touch of a destroyed control into a failure.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "corvalen/sync/SyncControl.h"
#include "tests/corvalen/sync/HubTest.h"

namespace corvalen::testing {
namespace {

using LifetimeTest = HubTest;

TEST_F(LifetimeTest, DestroyedBeforeReachedIsSkippedAndFailsTheVerdict) {
  std::vector<int> reached;
  AddLogging(reached, [this](CorvalenEvent&) { controls[2].reset(); });
  AddLogging(reached);
  AddLogging(reached);
  AddLogging(reached);
  EXPECT_FALSE(Send(0)) << "3 answers against a snapshot of 4";
  EXPECT_EQ(reached, (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(SyncControl::LiveInstances(), 3);
}

TEST_F(LifetimeTest, DestroyedAfterReachedKeepsItsAnswer) {
  std::vector<int> reached;
  AddLogging(reached);
  AddLogging(reached, [this](CorvalenEvent&) { controls[0].reset(); });
  AddLogging(reached);
  EXPECT_TRUE(Send(2));
  EXPECT_EQ(reached, (std::vector<int>{0, 1, 2}));
}

class SelfDestroyTest : public HubTest, public ::testing::WithParamInterface<bool> {};

// The host closes its own screen from inside the handler: the handler (and what it captured)
// must outlive the control, and its answer still counts.
TEST_P(SelfDestroyTest, DeliveringControlDestroyedByItsHostStillAnswers) {
  const bool cancel = GetParam();
  std::vector<int> reached;
  AddLogging(reached);
  const std::string note(64, 'n');  // captured by value: lives in the handler's own storage
  Add([this, note, cancel, &reached](CorvalenEvent& e) {
    controls[1].reset();
    reached.push_back(1);
    e.Collect += note;
    e.Cancel = cancel;
  });
  AddLogging(reached);
  std::string collect;
  EXPECT_EQ(controls[0]->SyncEvent(0, 0, 0, 0, "", collect), !cancel);
  EXPECT_EQ(reached, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(collect, note);
  EXPECT_EQ(SyncControl::LiveInstances(), 2);
}

INSTANTIATE_TEST_SUITE_P(AcceptOrCancel, SelfDestroyTest, ::testing::Bool());

TEST_F(LifetimeTest, SenderDestroyedMidCallFinishesTheBroadcast) {
  std::vector<int> reached;
  AddLogging(reached);
  AddLogging(reached, [this](CorvalenEvent&) { controls[0].reset(); });
  AddLogging(reached);
  std::string collect;
  SyncControl* sender = controls[0].get();
  EXPECT_TRUE(sender->SyncEvent(0, 0, 0, 0, "", collect));
  EXPECT_EQ(reached, (std::vector<int>{0, 1, 2}));
}

TEST_F(LifetimeTest, SenderDestroyingItselfAsFirstReceiver) {
  std::vector<int> reached;
  AddLogging(reached, [this](CorvalenEvent&) { controls[0].reset(); });
  AddLogging(reached);
  std::string collect;
  EXPECT_TRUE(controls[0]->SyncEvent(0, 0, 0, 0, "", collect));
  EXPECT_EQ(reached, (std::vector<int>{0, 1}));
}

TEST_F(LifetimeTest, EveryControlDestroyedByTheFirstHost) {
  std::vector<int> reached;
  AddLogging(reached, [this](CorvalenEvent&) {
    for (auto& control : controls) control.reset();
  });
  AddLogging(reached);
  AddLogging(reached);
  EXPECT_FALSE(Send(0));
  EXPECT_EQ(reached, std::vector<int>{0});
  EXPECT_EQ(SyncControl::LiveInstances(), 0);
  controls.clear();
  AddLogging(reached);
  EXPECT_TRUE(Send(0));
  EXPECT_EQ(reached, (std::vector<int>{0, 0}));
}

TEST_F(LifetimeTest, ControlCreatedDuringBroadcastWaitsForTheNextOne) {
  std::vector<int> reached;
  AddLogging(reached, [this, &reached](CorvalenEvent& e) {
    if (e.Msg == 1) AddLogging(reached);
  });
  AddLogging(reached);
  EXPECT_TRUE(Send(0, 1)) << "the new control is not in the snapshot and is not reached";
  EXPECT_EQ(reached, (std::vector<int>{0, 1}));
  reached.clear();
  EXPECT_TRUE(Send(0, 2));
  EXPECT_EQ(reached, (std::vector<int>{0, 1, 2}));
}

TEST_F(LifetimeTest, ListGrowingUnderTheWalkStillReachesTheRest) {
  std::vector<int> reached;
  AddLogging(reached, [this](CorvalenEvent& e) {
    if (e.Msg == 1) {
      for (int i = 0; i < 1000; ++i) Add();  // moves the listener list many times over
    }
  });
  AddLogging(reached);
  AddLogging(reached);
  EXPECT_TRUE(Send(0, 1));
  EXPECT_EQ(reached, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(SyncControl::LiveInstances(), 1003);
  reached.clear();
  EXPECT_TRUE(Send(0, 2)) << "all 1003 controls answer the next broadcast";
  EXPECT_EQ(reached, (std::vector<int>{0, 1, 2}));
}

TEST_F(LifetimeTest, CreatedAndDestroyedWithinOneHandlerLeavesNoTrace) {
  std::vector<int> reached;
  AddLogging(reached, [](CorvalenEvent& e) {
    if (e.Msg != 1) return;
    std::vector<std::unique_ptr<SyncControl>> brief;
    for (int i = 0; i < 100; ++i) brief.push_back(std::make_unique<SyncControl>());
    brief.erase(brief.begin(), brief.begin() + 50);  // front first, then the rest in reverse
    while (!brief.empty()) brief.pop_back();
  });
  AddLogging(reached);
  EXPECT_TRUE(Send(0, 1));
  EXPECT_TRUE(Send(1, 2));
  EXPECT_EQ(reached, (std::vector<int>{0, 1, 0, 1}));
  EXPECT_EQ(SyncControl::LiveInstances(), 2);
}

TEST_F(LifetimeTest, OuterDeliveryOutlivesItsControlDestroyedInNestedCall) {
  std::vector<std::string> log;
  const std::string tag(48, 't');
  Add([this, &log, tag](CorvalenEvent& e) {
    if (e.Msg != 1) return;
    std::string collect;
    controls[0]->SyncEvent(0, 2, 0, 0, "", collect);  // the second host destroys us here
    log.push_back(tag);                               // our captures must still be alive
  });
  Add([this, &log](CorvalenEvent& e) {
    if (e.Msg == 2) controls[0].reset();
    log.push_back("second " + std::to_string(e.Msg));
  });
  EXPECT_FALSE(Send(0, 1));
  EXPECT_EQ(log, (std::vector<std::string>{"second 2", tag, "second 1"}));
}

TEST_F(LifetimeTest, HandlerReplacedInsideItsOwnCallIsNotRestored) {
  std::vector<std::string> log;
  const std::string old(40, 'o');
  Add([this, &log, old](CorvalenEvent&) {
    controls[0]->OnCorvalen([&log](CorvalenEvent&) { log.push_back("new"); });
    log.push_back(old);  // the replaced handler finishes on its own captures
  });
  Send(0);
  Send(0);
  EXPECT_EQ(log, (std::vector<std::string>{old, "new"}));
}

TEST_F(LifetimeTest, HandlerClearedInsideItsOwnCallLeavesASilentAccepter) {
  int calls = 0;
  Add([this, &calls](CorvalenEvent& e) {
    ++calls;
    controls[0]->OnCorvalen({});
    e.Cancel = true;
  });
  EXPECT_FALSE(Send(0));
  EXPECT_TRUE(Send(0)) << "no handler: the control counts as accepting";
  EXPECT_EQ(calls, 1);
}

// What a handler let go of inside its own call: its control, or its place as the control's
// handler.
enum class LetGo { Control, Handler, ControlInANestedCall };

class LetGoTest : public HubTest, public ::testing::WithParamInterface<LetGo> {};

// The handler and its captures live as long as a call of it runs, nested ones included, and
// not a broadcast longer: a screen's closed state must not linger in the hub.
TEST_P(LetGoTest, HandlerIsReleasedWhenItsLastCallReturns) {
  auto captured = std::make_shared<int>(0);
  const std::weak_ptr<int> watch = captured;
  bool aliveAfterNested = false;
  Add([this, captured, &aliveAfterNested](CorvalenEvent& e) {
    if (e.Msg == 2) {
      controls[0].reset();  // from the nested call, while the outer one still runs
      return;
    }
    switch (GetParam()) {
      case LetGo::Control:
        controls[0].reset();
        break;
      case LetGo::Handler:
        controls[0]->OnCorvalen({});
        break;
      case LetGo::ControlInANestedCall: {
        std::string collect;
        controls[0]->SyncEvent(0, 2, 0, 0, "", collect);
        break;
      }
    }
    aliveAfterNested = *captured == 0;  // touched after letting go: the captures still live
  });
  Add();
  captured.reset();
  Send(1);
  EXPECT_TRUE(aliveAfterNested);
  EXPECT_TRUE(watch.expired()) << "the handler outlived its last call";
  Send(1);  // the hub's list, freed slot and all, still serves the next broadcast
}

INSTANTIATE_TEST_SUITE_P(Cases, LetGoTest,
                         ::testing::Values(LetGo::Control, LetGo::Handler,
                                           LetGo::ControlInANestedCall));

}  // namespace
}  // namespace corvalen::testing
