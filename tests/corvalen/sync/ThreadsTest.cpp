// SPDX-License-Identifier: MIT
// One hub per thread: controls on different threads never see each other.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "corvalen/sync/SyncControl.h"
#include "tests/corvalen/sync/HubTest.h"

namespace corvalen::testing {
namespace {

using ThreadsTest = HubTest;

TEST_F(ThreadsTest, AnotherThreadHasItsOwnControlsAndCount) {
  int mainReached = 0;
  Add([&mainReached](CorvalenEvent&) { ++mainReached; });
  Add([&mainReached](CorvalenEvent&) { ++mainReached; });

  int workerReached = 0;
  int workerLiveAtStart = -1;
  int workerLive = -1;
  bool workerVerdict = false;
  std::thread worker([&] {
    workerLiveAtStart = SyncControl::LiveInstances();
    std::vector<std::unique_ptr<SyncControl>> own;
    for (int i = 0; i < 3; ++i) {
      own.push_back(std::make_unique<SyncControl>([&](CorvalenEvent&) { ++workerReached; }));
    }
    workerLive = SyncControl::LiveInstances();
    std::string collect;
    workerVerdict = own[0]->SyncEvent(0, 0, 0, 0, "", collect);
  });
  worker.join();

  EXPECT_EQ(workerLiveAtStart, 0);
  EXPECT_EQ(workerLive, 3);
  EXPECT_TRUE(workerVerdict);
  EXPECT_EQ(workerReached, 3);
  EXPECT_EQ(mainReached, 0);
  EXPECT_EQ(SyncControl::LiveInstances(), 2);
  EXPECT_TRUE(Send(0));
  EXPECT_EQ(mainReached, 2);
  EXPECT_EQ(workerReached, 3);
}

TEST_F(ThreadsTest, ConcurrentBroadcastsStayOnTheirThread) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 2000;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &failures] {
      const int count = t + 1;
      int reached = 0;
      std::vector<std::unique_ptr<SyncControl>> own;
      for (int i = 0; i < count; ++i) {
        own.push_back(std::make_unique<SyncControl>([&reached, t](CorvalenEvent& e) {
          ++reached;
          e.Cancel = e.Param1 != t;  // a message from another thread would cancel
        }));
      }
      for (int round = 0; round < kRounds; ++round) {
        reached = 0;
        std::string collect;
        const bool verdict = own[round % count]->SyncEvent(0, 0, t, 0, "", collect);
        // Churn the list between rounds so every thread's hub is busy at the same time.
        own.push_back(std::make_unique<SyncControl>());
        own.pop_back();
        if (!verdict || reached != count || SyncControl::LiveInstances() != count) ++failures;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
}

// Thread teardown destroys the hub before a thread_local that was created before it; a control
// that still lives then must be detached, not left pointing at the released raiser.
struct AfterHubGone {
  std::optional<SyncControl> late;
  std::function<void(AfterHubGone&)> check;
  ~AfterHubGone() {
    if (check) check(*this);
  }
};

TEST_F(ThreadsTest, ControlOutlivingItsThreadsHubIsDetached) {
  int handled = 0;
  int verdicts = 0;
  int liveAtTeardown = -1;
  std::thread worker([&] {
    thread_local AfterHubGone teardown;  // registered for destruction before the hub exists
    SyncControl first;
    teardown.late.emplace([&handled](CorvalenEvent&) { ++handled; });
    teardown.check = [&](AfterHubGone& self) {
      liveAtTeardown = SyncControl::LiveInstances();
      std::string collect;
      verdicts += self.late->SyncEvent(0, 0, 0, 0, "", collect) ? 1 : 0;
      SyncControl latecomer;  // created with no hub left: unsubscribed
      verdicts += latecomer.SyncEvent(0, 0, 0, 0, "", collect) ? 1 : 0;
    };
  });
  worker.join();
  EXPECT_EQ(liveAtTeardown, 0);
  EXPECT_EQ(verdicts, 0) << "a detached control reaches nobody, not even itself";
  EXPECT_EQ(handled, 0);
}

}  // namespace
}  // namespace corvalen::testing
