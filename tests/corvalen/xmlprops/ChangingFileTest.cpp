// SPDX-License-Identifier: MIT
// LoadData of a file that another writer changes while it is read: never a crash, and never a
// document that mixes what the file held before and after.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "corvalen/xmlprops/XMLPropertyLoader.h"
#include "tests/corvalen/xmlprops/ScratchFolder.h"

namespace corvalen {
namespace {

constexpr int kItems = 50'000;

std::string List() {
  std::string text = "<xmlpropertyloader_root>";
  for (int i = 0; i < kItems; ++i)
    text += "<xmlpropertyloader_item><v>12345</v></xmlpropertyloader_item>";
  return text + "</xmlpropertyloader_root>";
}

class ChangingFile : public testing::ScratchFolder {};

struct Change {
  const char* label;
  std::function<void(const std::string& path)> apply;
};

TEST_F(ChangingFile, IsReadWholeOrRefusedNeverCrashes) {
  const std::string whole = List();
  const Change changes[] = {
      {"shortened", [](const std::string& path) { EXPECT_EQ(::truncate(path.c_str(), 1000), 0); }},
      {"emptied", [](const std::string& path) { EXPECT_EQ(::truncate(path.c_str(), 0), 0); }},
      {"grown",
       [](const std::string& path) {
         std::FILE* f = std::fopen(path.c_str(), "a");
         std::fputs("<!--more-->", f);
         std::fclose(f);
       }},
      {"replaced",
       [](const std::string& path) {
         const std::string other = path + ".new";
         std::FILE* f = std::fopen(other.c_str(), "w");
         std::fputs("<xmlpropertyloader_root><v>other</v></xmlpropertyloader_root>", f);
         std::fclose(f);
         (void)std::rename(other.c_str(), path.c_str());
       }},
  };
  for (const Change& change : changes) {
    // Five delays into the load, and again (a loaded machine may run the writer late) until
    // some trial has changed the file under a load, 40 trials at most.
    constexpr int kDelays[] = {0, 250, 500, 1000, 2000};
    int refused = 0;
    for (int trial = 0; trial < 40 && (trial < 5 || refused == 0); ++trial) {
      const int delay = kDelays[trial % 5];
      Write("doc.xml", whole);
      std::atomic<bool> started{false};
      std::thread writer([&] {
        while (!started) std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        change.apply(PathOf("doc.xml"));
      });
      XMLPropertyLoader loader;
      started = true;
      const bool loaded = loader.LoadData(PathOf("doc.xml"));
      writer.join();
      if (!loaded) {
        ++refused;
        EXPECT_EQ(loader.XML(), "") << change.label;
        continue;
      }
      // Loaded: the whole of one version, never a part of the first.
      const std::string text = loader.XML();
      EXPECT_TRUE(text.size() > 100'000 || text == "<v>other</v>") << change.label;
      if (text.size() > 100'000) {
        loader.MoveTo(kItems - 1);
        EXPECT_EQ(loader.Prop("v"), "12345") << change.label;
      }
    }
    EXPECT_GT(refused, 0) << change.label;
  }
}

}  // namespace
}  // namespace corvalen
