// SPDX-License-Identifier: MIT
// What hosts answer through the event: Cancel, the shared Collect, their own Delivery.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "corvalen/sync/SyncControl.h"
#include "tests/corvalen/sync/HubTest.h"

namespace corvalen::testing {
namespace {

using AnswersTest = HubTest;

TEST_F(AnswersTest, CollectIsOneTextSharedInReachOrder) {
  std::vector<std::string> seen;
  Add([&seen](CorvalenEvent& e) {
    seen.push_back(e.Collect);
    e.Collect += "first\n";
  });
  Add([&seen](CorvalenEvent& e) {
    seen.push_back(e.Collect);
    // Assigns instead of appending, so the caller's text and "first\n" are lost to the hosts after
    // it and to the caller.
    e.Collect = "replaced\n";
  });
  Add([&seen](CorvalenEvent& e) {
    seen.push_back(e.Collect);
    e.Collect += "third\n";
    e.Cancel = true;
  });
  std::string collect = "caller\n";
  // The sender is the middle control, yet delivery starts at the first one added: the order does
  // not depend on who sends.
  EXPECT_FALSE(controls[1]->SyncEvent(0, 0, 0, 0, "", collect));
  EXPECT_EQ(seen, (std::vector<std::string>{"caller\n", "caller\nfirst\n", "replaced\n"}));
  EXPECT_EQ(collect, "replaced\nthird\n")
      << "Collect comes back as the hosts left it, cancel or not";
}

TEST_F(AnswersTest, EachHostGetsItsOwnDeliveryAndFreshValues) {
  // Longer than the small-string buffer of the usual standard libraries, so moving from it really
  // takes the memory and a Delivery shared between hosts would show.
  const std::string payload(150, 'x');
  struct Seen {
    std::string delivery;
    std::int32_t msg;
    bool cancel;
  };
  std::vector<Seen> seen;
  auto meddle = [&seen](CorvalenEvent& e) {
    seen.push_back({e.Delivery, e.Msg, e.Cancel});
    e.Delivery += "changed";
    e.Msg = -1;
    e.Cancel = true;
  };
  auto steal = [&seen](CorvalenEvent& e) {
    seen.push_back({std::move(e.Delivery), e.Msg, e.Cancel});
    e.Delivery = "short";
  };
  Add(meddle);
  Add(steal);
  // Alternating the two puts each kind of host after the other, so both overwriting and moving
  // away are followed by a host that must see the original values.
  Add(meddle);
  Add(steal);
  std::string collect;
  EXPECT_FALSE(controls[0]->SyncEvent(0, 9, 0, 0, payload, collect));
  ASSERT_EQ(seen.size(), 4u);
  for (const Seen& s : seen) {
    EXPECT_EQ(s.delivery, payload);
    EXPECT_EQ(s.msg, 9);
    EXPECT_FALSE(s.cancel) << "Cancel starts false for every host";
  }
}

TEST_F(AnswersTest, DeliveryViewingCollectIsCopiedBeforeHostsChangeCollect) {
  std::vector<std::string> deliveries;
  for (std::size_t hosts = 1; hosts <= 3; ++hosts) {
    SCOPED_TRACE(hosts);
    // Hosts pile up over the rounds, so the text is tried with one, two and three receivers.
    Add([&deliveries](CorvalenEvent& e) {
      deliveries.push_back(e.Delivery);
      e.Collect.assign(4096, 'y');  // reallocates the text the caller's view pointed into
    });
    deliveries.clear();
    std::string collect = "the caller's own text";
    // The same string is both Delivery and Collect. Without a copy taken first, the second host
    // would get the y's or read freed memory.
    EXPECT_TRUE(controls[0]->SyncEvent(0, 0, 0, 0, collect, collect));
    EXPECT_EQ(deliveries, std::vector<std::string>(hosts, "the caller's own text"));
    // Each host assigns, so the length is 4096 for any number of hosts.
    EXPECT_EQ(collect, std::string(4096, 'y'));
  }
}

TEST_F(AnswersTest, TextsPassThroughUnchanged) {
  // The text with a nul inside needs its length given, 3 + 1 + 6 = 10, or it would end at "nul".
  const std::string texts[] = {
      "",
      "同期依頼は以下のキャプションの画面でキャンセルされました。",
      std::string("nul\0inside", 10),
      std::string(200000, 'z'),  // larger than any buffer the hub keeps between calls
      "<id>1</id><strName>山田</strName>",
  };
  std::vector<std::string> got;
  // Two hosts, so that both the first and the last receiver are checked for each text.
  Add([&got](CorvalenEvent& e) { got.push_back(e.Delivery); });
  Add([&got](CorvalenEvent& e) { got.push_back(e.Delivery); });
  for (const std::string& text : texts) {
    got.clear();
    std::string collect;
    EXPECT_TRUE(controls[0]->SyncEvent(0, 0, 0, 0, text, collect));
    EXPECT_EQ(got, std::vector<std::string>(2, text));
  }
}

}  // namespace
}  // namespace corvalen::testing
