// SPDX-License-Identifier: MIT
// A handler that throws: the exception reaches the sender's caller and the hub stays usable.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "corvalen/Error.h"
#include "corvalen/sync/SyncControl.h"
#include "tests/corvalen/sync/HubTest.h"

namespace corvalen::testing {
namespace {

using HandlerExceptionTest = HubTest;

// Throws from handlers at different moments and then broadcasts again, since damage to the hub may
// show only in the next call. The first two tests let the exception leave Send, while the third
// catches it inside an outer handler whose own broadcast must go on. The logged host numbers show
// where each broadcast stopped.
TEST_F(HandlerExceptionTest, ReachesTheCallerAndEndsTheBroadcast) {
  std::vector<int> reached;
  bool fail = true;
  AddLogging(reached);
  AddLogging(reached, [&fail](CorvalenEvent&) {
    if (fail) throw Error(ErrNoObject, "no object", "host");
  });
  AddLogging(reached);
  try {
    Send(0);
    ADD_FAILURE() << "the handler's exception was swallowed";
  } catch (const Error& e) {
    EXPECT_EQ(e.Number(), ErrNoObject);
    EXPECT_EQ(e.Source(), "host");
  }
  // Host 2 comes after the throwing host and is not reached.
  EXPECT_EQ(reached, (std::vector<int>{0, 1}));
  fail = false;
  reached.clear();
  EXPECT_TRUE(Send(2)) << "the throwing host keeps its handler and the tallies start afresh";
  EXPECT_EQ(reached, (std::vector<int>{0, 1, 2}));
}

TEST_F(HandlerExceptionTest, ControlsDestroyedBeforeTheThrowStayGone) {
  std::vector<int> reached;
  AddLogging(reached);
  AddLogging(reached, [this](CorvalenEvent& e) {
    if (e.Msg != 1) return;
    controls[3].reset();
    controls[1].reset();  // itself
    throw std::runtime_error("closing failed");
  });
  AddLogging(reached);
  AddLogging(reached);
  EXPECT_THROW(Send(0, 1), std::runtime_error);
  EXPECT_EQ(SyncControl::LiveInstances(), 2);
  reached.clear();
  EXPECT_TRUE(Send(2, 2));
  // Slots 1 and 3 are null now, yet controls keeps its four slots, so the control added next is
  // number 4.
  EXPECT_EQ(reached, (std::vector<int>{0, 2}));
  AddLogging(reached);
  reached.clear();
  EXPECT_TRUE(Send(0, 2));
  EXPECT_EQ(reached, (std::vector<int>{0, 2, 4}));
}

TEST_F(HandlerExceptionTest, NestedThrowCaughtByAnOuterHandlerLetsTheOuterCallFinish) {
  std::vector<std::string> log;
  Add([this, &log](CorvalenEvent& e) {
    log.push_back("first " + std::to_string(e.Msg));
    // Without this guard the nested broadcast, which reaches this host again with kind 2, would
    // nest without end.
    if (e.Msg != 1) return;
    std::string collect;
    EXPECT_THROW(controls[0]->SyncEvent(0, 2, 0, 0, "", collect), std::logic_error);
    controls.push_back(std::make_unique<SyncControl>());  // created after the unwound call
  });
  Add([&log](CorvalenEvent& e) {
    log.push_back("second " + std::to_string(e.Msg));
    if (e.Msg == 2) throw std::logic_error("nested");
  });
  // The nested call's reset leaves the first host's nested answer in the tallies; both outer
  // answers come on top, so there are at least 3 against a snapshot of 2.
  EXPECT_FALSE(Send(0, 1));
  EXPECT_EQ(log, (std::vector<std::string>{"first 1", "first 2", "second 2", "second 1"}));
  log.clear();
  // Three controls now, all reached once: 3 answers, and the next outer call is exact again.
  controls[1]->OnCorvalen([&log](CorvalenEvent&) { log.push_back("second"); });
  EXPECT_TRUE(Send(1, 3));
  EXPECT_EQ(log, (std::vector<std::string>{"first 3", "second"}));
}

}  // namespace
}  // namespace corvalen::testing
