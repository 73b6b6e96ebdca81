// SPDX-License-Identifier: MIT
// Broadcasts sent from inside a handler, and the tallies they share with the outer call.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corvalen/sync/SyncControl.h"
#include "tests/corvalen/sync/HubTest.h"

namespace corvalen::testing {
namespace {

constexpr std::int32_t kOuter = 1;
constexpr std::int32_t kNested = 2;

class NestingTest : public HubTest, public ::testing::WithParamInterface<int> {};

// The nested call resets the tallies and counts all three controls; the outer call then counts
// on top of that: 3 + 1 + 2 = 6 answers from the first host, 3 + 1 + 1 from the second,
// 3 + 1 from the last, always against a snapshot of 3.
TEST_P(NestingTest, NestedCallReachesEveryoneAndLeavesOuterVerdictFalse) {
  const int nester = GetParam();
  std::vector<std::string> log;
  bool nestedVerdict = false;
  for (int host = 0; host < 3; ++host) {
    Add([&, host](CorvalenEvent& e) {
      log.push_back((e.Msg == kOuter ? "outer " : "nested ") + std::to_string(host));
      if (host == nester && e.Msg == kOuter) {
        std::string collect;
        nestedVerdict = controls[host]->SyncEvent(0, kNested, 0, 0, "", collect);
      }
    });
  }
  EXPECT_FALSE(Send(0, kOuter));
  EXPECT_TRUE(nestedVerdict);
  std::vector<std::string> expected;
  for (int host = 0; host < 3; ++host) {
    expected.push_back("outer " + std::to_string(host));
    if (host == nester) {
      for (int inner = 0; inner < 3; ++inner) expected.push_back("nested " + std::to_string(inner));
    }
  }
  EXPECT_EQ(log, expected);
}

INSTANTIATE_TEST_SUITE_P(FromEachHost, NestingTest, ::testing::Values(0, 1, 2));

using NestedTalliesTest = HubTest;

// The tallies belong to the hub: the nested call's reset also discards a cancel the outer call
// had already counted, and the outer verdict is decided on what the nested call left.
TEST_F(NestedTalliesTest, NestedCallDiscardsCancelsCountedBeforeIt) {
  Add([](CorvalenEvent& e) { e.Cancel = e.Msg == kOuter; });
  Add();
  Add([this](CorvalenEvent& e) {
    if (e.Msg != kOuter) return;
    controls[0].reset();
    std::string collect;
    EXPECT_TRUE(controls[2]->SyncEvent(0, kNested, 0, 0, "", collect));  // 2 answers of 2
  });
  // Outer: 2 from the nested call, then 1 for the third host: 3 answers, 0 cancels.
  EXPECT_TRUE(Send(1, kOuter));
}

TEST_F(NestedTalliesTest, CancelInNestedCallFailsBothCalls) {
  bool nestedVerdict = true;
  Add([&](CorvalenEvent& e) {
    if (e.Msg != kOuter) return;
    std::string collect;
    nestedVerdict = controls[0]->SyncEvent(0, kNested, 0, 0, "", collect);
  });
  Add([](CorvalenEvent& e) { e.Cancel = e.Msg == kNested; });
  EXPECT_FALSE(Send(0, kOuter));
  EXPECT_FALSE(nestedVerdict);
}

TEST_F(NestedTalliesTest, ChainOfNestedCallsEachReachesEveryControl) {
  // Every host re-sends until three calls are open; a host still inside its handler is
  // reached again by each deeper call.
  std::vector<int> reachedAtDepth(4, 0);
  for (int host = 0; host < 2; ++host) {
    Add([&, host](CorvalenEvent& e) {
      ++reachedAtDepth[e.Msg];
      if (host == 1 && e.Msg < 3) {
        std::string collect;
        controls[0]->SyncEvent(0, e.Msg + 1, 0, 0, e.Delivery, collect);
        EXPECT_EQ(e.Delivery, "chain") << "a deeper call must not change this host's copy";
      }
    });
  }
  EXPECT_FALSE(Send(0, 1, "chain"));
  // Each of the three calls reaches both hosts once.
  EXPECT_EQ(reachedAtDepth, (std::vector<int>{0, 2, 2, 2}));
}

}  // namespace
}  // namespace corvalen::testing
