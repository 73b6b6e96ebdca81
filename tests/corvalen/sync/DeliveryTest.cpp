// SPDX-License-Identifier: MIT
// Who receives a broadcast, and the verdict it returns.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "corvalen/sync/SyncControl.h"
#include "tests/corvalen/sync/HubTest.h"

namespace corvalen::testing {
namespace {

using DeliveryTest = HubTest;

// Builds small sets of controls through the fixture, broadcasts, and compares the hosts that
// logged themselves with the expected list and the verdict with the expected answer. Hosts are
// known by their index in controls. Resetting a slot destroys the control but keeps the slot, so
// the numbers of the others stay valid and a later control gets a fresh one.
TEST_F(DeliveryTest, LoneControlWithoutHandlerAcceptsAndLeavesCollectAlone) {
  SyncControl& only = Add();
  std::string collect = "as the caller left it";
  EXPECT_TRUE(only.SyncEvent(1, 2, 3, 4, "payload", collect));
  EXPECT_EQ(collect, "as the caller left it");
}

TEST_F(DeliveryTest, EveryLiveControlReceivesOnceWhicheverControlSends) {
  // A copy of what one host saw, kept because the checks run after the broadcast has returned.
  struct Received {
    int host;
    std::int32_t handle, msg, param1, pram2;
    std::string delivery;
  };
  std::vector<Received> received;
  for (int host = 0; host < 4; ++host) {
    Add([&received, host](CorvalenEvent& e) {
      received.push_back({host, e.Handle, e.Msg, e.Param1, e.Pram2, e.Delivery});
    });
  }
  for (std::size_t sender = 0; sender < controls.size(); ++sender) {
    SCOPED_TRACE(sender);
    received.clear();
    std::string collect;
    // The integers differ from each other, so swapped arguments would show, and two sit at the
    // 32-bit limits. The minimum is written as a subtraction because 2147483648 does not fit a
    // 32-bit int.
    EXPECT_TRUE(
        controls[sender]->SyncEvent(-7, 0x401, 2147483647, -2147483647 - 1, "カード", collect));
    // Fatal on purpose: the loop below indexes four entries.
    ASSERT_EQ(received.size(), 4u);
    for (int host = 0; host < 4; ++host) {
      const Received& r = received[host];
      EXPECT_EQ(r.host, host) << "hosts are reached in creation order";
      EXPECT_EQ(r.handle, -7);
      EXPECT_EQ(r.msg, 0x401);
      EXPECT_EQ(r.param1, 2147483647);
      EXPECT_EQ(r.pram2, -2147483647 - 1);
      EXPECT_EQ(r.delivery, "カード");
    }
  }
}

enum class Answer { NoHandler, Accept, Cancel };

// One row of the table: the answers in creation order and the verdict they must give. The name
// also becomes the test's suffix, so it has to be unique and free of spaces.
struct VerdictCase {
  const char* name;
  std::vector<Answer> hosts;
  bool verdict;
};

// GoogleTest finds this by argument-dependent lookup and prints the case by name.
void PrintTo(const VerdictCase& c, std::ostream* os) { *os << c.name; }

class VerdictTest : public HubTest, public ::testing::WithParamInterface<VerdictCase> {};

TEST_P(VerdictTest, TrueOnlyWhenNobodyCancels) {
  std::vector<int> reached;
  for (Answer answer : GetParam().hosts) {
    if (answer == Answer::NoHandler) {
      Add();
    } else {
      AddLogging(reached, [answer](CorvalenEvent& e) { e.Cancel = answer == Answer::Cancel; });
    }
  }
  EXPECT_EQ(Send(0), GetParam().verdict);
  // A cancel never stops the broadcast: every host with a handler still ran, in order.
  std::vector<int> expected;
  // The fixture starts empty, so position i in hosts is also the control number that AddLogging
  // logs. SilentHostsAccept therefore expects {1}, although three controls answer.
  for (std::size_t i = 0; i < GetParam().hosts.size(); ++i) {
    if (GetParam().hosts[i] != Answer::NoHandler) expected.push_back(static_cast<int>(i));
  }
  EXPECT_EQ(reached, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, VerdictTest,
    ::testing::Values(
        VerdictCase{"AllAccept", {Answer::Accept, Answer::Accept, Answer::Accept}, true},
        VerdictCase{"SecondCancels", {Answer::Accept, Answer::Cancel, Answer::Accept}, false},
        VerdictCase{"LastCancels", {Answer::Accept, Answer::Accept, Answer::Cancel}, false},
        VerdictCase{"AllCancel", {Answer::Cancel, Answer::Cancel}, false},
        VerdictCase{
            "SilentHostsAccept", {Answer::NoHandler, Answer::Accept, Answer::NoHandler}, true},
        VerdictCase{"SilentHostDoesNotHideCancel", {Answer::NoHandler, Answer::Cancel}, false}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(DeliveryTest, EachCallStartsItsOwnCount) {
  bool cancel = true;
  Add();
  // Captured by reference, so the same host cancels the first broadcast and accepts the next two.
  Add([&cancel](CorvalenEvent& e) { e.Cancel = cancel; });
  EXPECT_FALSE(Send(0));
  cancel = false;
  EXPECT_TRUE(Send(0)) << "the previous call's cancel must not leak into this one";
  EXPECT_TRUE(Send(1));
}

TEST_F(DeliveryTest, LiveInstancesFollowsCreationAndDestructionInAnyOrder) {
  for (int i = 0; i < 5; ++i) Add();
  EXPECT_EQ(SyncControl::LiveInstances(), 5);
  controls[3].reset();
  controls[0].reset();
  EXPECT_EQ(SyncControl::LiveInstances(), 3);
  controls[4].reset();
  EXPECT_EQ(SyncControl::LiveInstances(), 2);
  std::vector<int> reached;
  // Gets number 5, since controls still has five slots, three of them null. Controls 1 and 2 are
  // live but have no handler, so 5 is the one number logged.
  AddLogging(reached);
  EXPECT_EQ(SyncControl::LiveInstances(), 3);
  EXPECT_TRUE(Send(1));
  EXPECT_EQ(reached, std::vector<int>{5});
}

TEST_F(DeliveryTest, OrderSurvivesDestructionInTheMiddle) {
  std::vector<int> reached;
  for (int i = 0; i < 6; ++i) AddLogging(reached);
  controls[1].reset();
  controls[3].reset();
  controls[4].reset();  // past half the list: compacted
  // Six slots remain after the resets, so this control is number 6 and must come after the older
  // 5.
  AddLogging(reached);
  EXPECT_TRUE(Send(0));
  EXPECT_EQ(reached, (std::vector<int>{0, 2, 5, 6}));
}

TEST_F(DeliveryTest, ControlCreatedAfterTheLastOneWentIsServedAlone) {
  Add();
  Add();
  // Unlike a reset of single slots, this drops the slots as well, so numbering restarts at 0.
  controls.clear();
  EXPECT_EQ(SyncControl::LiveInstances(), 0);
  std::vector<int> reached;
  AddLogging(reached);
  EXPECT_EQ(SyncControl::LiveInstances(), 1);
  EXPECT_TRUE(Send(0));
  EXPECT_EQ(reached, std::vector<int>{0});
}

}  // namespace
}  // namespace corvalen::testing
