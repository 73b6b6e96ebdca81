// SPDX-License-Identifier: MIT
// Seeded random churn: handlers create and destroy controls (themselves and senders included),
// replace their handlers, throw, and broadcast again, while every broadcast is checked against
// what the hub promises. Meant to run under AddressSanitizer and UBSan as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "corvalen/sync/SyncControl.h"

namespace corvalen {
namespace {

// Runs a model of the hub beside the real one and compares them. Step makes one random move; Send
// puts a Broadcast record on m_running and calls SyncEvent, whose handlers come back through
// Handle, find their record by id and log themselves there. Handle may call Create, Destroy or
// Send again, so those two note their serial in every open record. Fault, thrown by Handle, ends
// just the innermost broadcast, because each Send catches it.
struct Fault {};

class Churn {
 public:
  explicit Churn(std::uint32_t seed) : m_rng(seed) {}
  ~Churn() { m_live.clear(); }

  void Step() {
    const int roll = Roll(100);
    if (m_live.empty() || roll < 35) {
      Create();
    } else if (roll < 45 || m_live.size() > 40) {
      Destroy(Pick());
    } else {
      Send(Pick(), 0);
    }
    EXPECT_EQ(SyncControl::LiveInstances(), static_cast<std::int32_t>(m_live.size()));
  }

  std::size_t Broadcasts() const { return m_broadcasts; }

 private:
  // What the test knows about one running broadcast.
  struct Broadcast {
    int id = 0;
    std::string payload;
    std::set<int> liveAtStart, createdDuring, destroyedDuring;
    std::vector<int> reached;
  };

  int Roll(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }

  // Needs a live control: on an empty map Roll(0) would ask for the invalid range 0 to -1.
  int Pick() {
    auto it = m_live.begin();
    std::advance(it, Roll(static_cast<int>(m_live.size())));
    return it->first;
  }

  void Create() {
    const int serial = m_nextSerial++;
    m_live.emplace(serial, std::make_unique<SyncControl>(Handler(serial)));
    for (Broadcast* b : m_running) b->createdDuring.insert(serial);
  }

  // Takes the entry out of the map first, so m_live no longer holds the control while its
  // destructor runs. The serial must be in the map.
  void Destroy(int serial) {
    for (Broadcast* b : m_running) b->destroyedDuring.insert(serial);
    auto node = m_live.extract(serial);
    node.mapped().reset();
  }

  void Send(int from, int depth) {
    Broadcast b;
    b.id = m_nextBroadcast++;
    // Length and letter follow the id, so a payload from another open broadcast shows: id 81 gives
    // 101 times 'd'.
    b.payload = std::string(100 + b.id % 80, static_cast<char>('a' + b.id % 26));
    for (const auto& entry : m_live) b.liveAtStart.insert(entry.first);
    m_running.push_back(&b);
    // A nested Send wipes the outer call's counts too, as in the hub. If the first of two hosts
    // nests once and all accept, the outer call ends at 2 + 1 + 1 = 4 answers against 2, so false
    // is expected.
    m_accepted = 0;
    m_cancelled = 0;
    std::string collect;
    bool verdict = false;
    bool aborted = false;
    try {
      verdict = m_live.at(from)->SyncEvent(from, depth, b.id, 0, b.payload, collect);
    } catch (const Fault&) {
      aborted = true;
    }
    // Done after the catch, so that a throw also removes the pointer to this local record.
    m_running.pop_back();
    ++m_broadcasts;

    std::string expectedCollect;
    for (int serial : b.reached) expectedCollect += std::to_string(serial) + ",";
    EXPECT_EQ(collect, expectedCollect);
    // Serials grow with creation, so sorted means creation order; the duplicate check and the
    // binary search below rely on it.
    EXPECT_TRUE(std::is_sorted(b.reached.begin(), b.reached.end()));
    EXPECT_EQ(std::adjacent_find(b.reached.begin(), b.reached.end()), b.reached.end())
        << "a control was reached twice";
    for (int serial : b.reached) {
      EXPECT_TRUE(b.liveAtStart.count(serial)) << "reached a control created during the call";
    }
    if (aborted) return;
    for (int serial : b.liveAtStart) {
      if (!b.destroyedDuring.count(serial)) {
        EXPECT_TRUE(std::binary_search(b.reached.begin(), b.reached.end(), serial))
            << "control " << serial << " was live throughout but not reached";
      }
    }
    // The tallies are the hub's, shared with nested calls: count as the hosts answered.
    const bool expected =
        static_cast<std::int32_t>(b.liveAtStart.size()) == m_accepted + m_cancelled &&
        m_cancelled == 0;
    EXPECT_EQ(verdict, expected) << "broadcast " << b.id;
  }

  SyncControl::Handler Handler(int serial) {
    return [this, serial](CorvalenEvent& e) { Handle(serial, e); };
  }

  void Handle(int serial, CorvalenEvent& e) {
    const int depth = e.Msg;
    Broadcast* b = nullptr;
    for (Broadcast* running : m_running) {
      if (running->id == e.Param1) b = running;
    }
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(e.Delivery, b->payload);
    EXPECT_FALSE(e.Cancel);
    b->reached.push_back(serial);
    e.Collect += std::to_string(serial) + ",";
    // Spoils this host's text, so the payload check above fails for the next host if both share
    // one string.
    e.Delivery.assign(7, '!');

    for (int actions = Roll(3); actions > 0; --actions) {
      // A branch whose guard fails falls through to the later ones: at depth 3 a roll of 500
      // cannot nest, so it throws Fault.
      const int roll = Roll(1000);
      if (roll < 180) {
        Create();
      } else if (roll < 360 && !m_live.empty()) {
        Destroy(Pick());
      } else if (roll < 400 && m_live.count(serial)) {
        Destroy(serial);
      } else if (roll < 470 && m_live.count(serial)) {
        m_live.at(serial)->OnCorvalen(Handler(serial));
      } else if (roll < 560 && depth < 3 && !m_live.empty()) {
        Send(Pick(), depth + 1);
      } else if (roll < 563) {
        throw Fault{};
      }
    }
    // Answered after the actions, so a nested Send's reset cannot erase this host's count and a
    // throw leaves it uncounted.
    e.Cancel = Roll(10) == 0;
    // This host may be gone by now; what the handler captured must still be usable.
    ++(e.Cancel ? m_cancelled : m_accepted);
  }

  std::mt19937 m_rng;
  std::map<int, std::unique_ptr<SyncControl>> m_live;  // by serial, which is creation order
  std::vector<Broadcast*> m_running;
  int m_nextSerial = 0;
  int m_nextBroadcast = 0;
  std::int32_t m_accepted = 0;
  std::int32_t m_cancelled = 0;
  std::size_t m_broadcasts = 0;
};

class ChurnTest : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(ChurnTest, EveryBroadcastKeepsItsPromises) {
  ASSERT_EQ(SyncControl::LiveInstances(), 0);
  {
    Churn churn(GetParam());
    for (int step = 0; step < 4000 && !HasFailure(); ++step) churn.Step();
    // Keeps a run from passing because it hardly sent anything; nested broadcasts count too.
    EXPECT_GT(churn.Broadcasts(), 2000u);
  }
  EXPECT_EQ(SyncControl::LiveInstances(), 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, ChurnTest, ::testing::Values(1u, 20240611u, 0xC0FFEEu));

}  // namespace
}  // namespace corvalen
