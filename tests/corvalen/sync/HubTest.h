// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "corvalen/sync/SyncControl.h"

namespace corvalen::testing {

// Every hub test starts and ends with no live control on its thread, so one test's leftovers
// can never decide another's verdict.
class HubTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(SyncControl::LiveInstances(), 0); }
  void TearDown() override {
    controls.clear();
    EXPECT_EQ(SyncControl::LiveInstances(), 0);
  }

  // Creates control number controls.size() whose host runs `handler`.
  SyncControl& Add(SyncControl::Handler handler = {}) {
    controls.push_back(std::make_unique<SyncControl>(std::move(handler)));
    return *controls.back();
  }

  // Creates a control whose host logs its number into `log` and then runs `then`.
  SyncControl& AddLogging(std::vector<int>& log, std::function<void(CorvalenEvent&)> then = {}) {
    const int number = static_cast<int>(controls.size());
    return Add([&log, number, then](CorvalenEvent& e) {
      log.push_back(number);
      if (then) then(e);
    });
  }

  // Sends from control `from` with the message kind `msg`; returns the verdict.
  bool Send(std::size_t from, std::int32_t msg = 1, std::string_view delivery = "payload") {
    std::string collect;
    return controls.at(from)->SyncEvent(100, msg, 0, 0, delivery, collect);
  }

  std::vector<std::unique_ptr<SyncControl>> controls;
};

}  // namespace corvalen::testing
