// SPDX-License-Identifier: MIT
// The library on several threads at once: loaders on different threads never interfere
// (their first use included, when libxml2 is not yet initialised), each thread's controls
// form a hub of their own, and the catalogue is read from every thread. Each test runs in a
// process of its own, so the first test to touch libxml2 really is its first use.

#include <gtest/gtest.h>
#include <libxml/xmlerror.h>
#include <unistd.h>

#include <atomic>
#include <barrier>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "corvalen/Error.h"
#include "corvalen/catalogue/Catalogue.h"
#include "corvalen/sync/SyncControl.h"
#include "corvalen/xmlprops/XMLPropertyLoader.h"
#include "tests/corvalen/xmlprops/ScratchFolder.h"

namespace corvalen {
namespace {

constexpr int kThreads = 8;

void Heard(void* counter, const char*, ...) { ++*static_cast<std::atomic<int>*>(counter); }

// Runs body(i) on kThreads threads that all start at the same moment.
template <typename Body>
void OnThreads(Body body) {
  std::barrier start(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&start, &body, i] {
      start.arrive_and_wait();
      body(i);
    });
  }
  for (std::thread& thread : threads) thread.join();
}

std::string Record(int thread, int round) {
  return "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><xmlpropertyloader_root><id>" +
         std::to_string(thread) + "</id><strName>山田太郎" + std::to_string(round) +
         "</strName></xmlpropertyloader_root>";
}

TEST(ConcurrentUse, FirstLoadersOnEveryThreadAtOnce) {
  std::atomic<int> loaded{0};
  OnThreads([&](int i) {
    XMLPropertyLoader loader;
    loader.XML(Record(i, 0));
    if (loader.Prop("id") == std::to_string(i) && loader.Prop("strName") == "山田太郎0") ++loaded;
  });
  EXPECT_EQ(loaded, kThreads);
}

TEST(ConcurrentUse, LoadersControlsAndTheCatalogueOnEveryThread) {
  const testing::TemporaryFolder dir;
  std::atomic<int> failures{0};
  const auto check = [&](bool ok) {
    if (!ok) ++failures;
  };
  OnThreads([&](int i) {
    const std::string file =
        (dir / std::string("t").append(std::to_string(i)).append(".xml")).string();
    XMLPropertyLoader receiver;
    // Each thread is a host of its own, with libxml2 handlers that must hear nothing. (It
    // touches libxml2 only after the library did, which initialised it.)
    std::atomic<int> heard{0};
    xmlSetGenericErrorFunc(&heard, Heard);
    SyncControl listener([&](CorvalenEvent& e) {
      receiver.XML(e.Delivery);
      e.Collect += receiver.Prop("id");
    });
    SyncControl sender;
    check(SyncControl::LiveInstances() == 2);
    for (int round = 0; round < 150; ++round) {
      XMLPropertyLoader loader;
      loader.XML(Record(i, round));
      loader.AddData();
      loader.Prop("n", round);
      std::string collect;
      check(sender.SyncEvent(1, 2, 3, 4, loader.XML(), collect));
      check(collect == std::to_string(i));
      check(receiver.MoveTo(1) && receiver.Prop("n") == std::to_string(round));
      loader.SaveData(file);
      XMLPropertyLoader reread;
      check(reread.LoadData(file) && reread.XML() == loader.XML());
      try {
        loader.XML("<a>\xFF</a>");
        check(false);
      } catch (const Error&) {
      }
      check(Catalogue::FindClass("Corvalen.XMLPropertyLoader") != nullptr);
      check(Catalogue::FindInterface("__SyncControl") != nullptr);
    }
    auto object = Catalogue::CreateObject("Corvalen.SyncControl");
    check(SyncControl::LiveInstances() == 3);
    object.reset();
    check(heard == 0);
    xmlSetGenericErrorFunc(nullptr, nullptr);
  });
  EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace corvalen
