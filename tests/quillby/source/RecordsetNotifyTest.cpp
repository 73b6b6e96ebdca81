// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/quillby/source/RecordsetFixture.h"

namespace quillby {
namespace {

using corvalen::Variant;
using testing::ErrorOf;
using testing::MakeCards;

// A consumer that writes down what it was told, as "current", "row r/f", "added r", "reset".
struct Log {
  // Holds the deliveries in order of arrival since the last Take.
  std::vector<std::string> events;

  // The callbacks capture this, so a Log must stay at its address and outlive the subscriptions
  // made with it. The tests declare the Log first for that reason: locals are destroyed in reverse
  // order.
  RecordsetListener Listener() {
    return {
        .currentChanged = [this] { events.push_back("current"); },
        .rowChanged =
            [this](std::int32_t r, std::int32_t f) {
              events.push_back("row " + std::to_string(r) + "/" + std::to_string(f));
            },
        .rowAdded = [this](std::int32_t r) { events.push_back("added " + std::to_string(r)); },
        .reset = [this] { events.push_back("reset"); },
    };
  }
  // Empties the list while handing it over, so each expectation covers just what happened since
  // the previous one.
  std::vector<std::string> Take() { return std::exchange(events, {}); }
};

using Events = std::vector<std::string>;

TEST(RecordsetNotify, EveryMoveOfTheBoundSetIsAnnouncedOnceFailedMovesAreNot) {
  auto rs = MakeCards(2);
  Log log;
  auto sub = rs->Subscribe(log.Listener());
  rs->MoveNext();
  rs->MoveNext();  // to EOF: still a change of the current row
  EXPECT_EQ(log.Take(), (Events{"current", "current"}));
  // The set already stands at EOF, so this move raises and adds no event.
  EXPECT_NE(ErrorOf([&] { rs->MoveNext(); }), 0);
  EXPECT_EQ(log.Take(), Events{});
  rs->MovePrevious();
  rs->MoveFirst();
  rs->MoveLast();
  // Searches back from the last row, where MoveLast left the cursor, so reaching id 0 is one more
  // move.
  rs->Find("id=0", 0, adSearchBackward);
  EXPECT_EQ(log.Take(), (Events{"current", "current", "current", "current"}));
}

TEST(RecordsetNotify, RewritingAbsolutePositionWithItsValueAnnouncesARereadOfTheRow) {
  auto rs = MakeCards(3);
  rs->AbsolutePosition(2);
  Log log;
  auto sub = rs->Subscribe(log.Listener());
  // Writes back 2, the position already held. No other row becomes current, yet consumers get one
  // event.
  rs->AbsolutePosition(rs->AbsolutePosition());
  EXPECT_EQ(log.Take(), Events{"current"});
  EXPECT_NE(ErrorOf([&] { rs->AbsolutePosition(9); }), 0);
  EXPECT_EQ(log.Take(), Events{});
}

TEST(RecordsetNotify, ChangesThroughACloneReachTheOriginalsConsumersButItsMovesDoNot) {
  auto rs = MakeCards(3);
  Log original, ofClone;
  auto subOriginal = rs->Subscribe(original.Listener());
  auto clone = rs->Clone();
  auto subClone = clone->Subscribe(ofClone.Listener());

  // What the list screen does on a committed update: find on a clone, write, update.
  clone->Find("id=1");
  std::string seen;
  // Sets one callback and leaves the others empty, so this reader hears of cell writes alone.
  auto reader = rs->Subscribe({.rowChanged = [&](std::int32_t r, std::int32_t f) {
    seen = rs->CellValue(r, f).Text();  // the value is stored before consumers hear of it
  }});
  clone->Fields().Item("strName").Value("renamed");
  clone->Update();
  clone->Close();

  // "row 1/1" is the row that Find chose and field 1, strName. The write is the one event both
  // sides hear; the clone's move and its close stay with the clone's own consumers.
  EXPECT_EQ(original.Take(), Events{"row 1/1"});
  EXPECT_EQ(ofClone.Take(), (Events{"current", "row 1/1", "reset"}));
  EXPECT_EQ(seen, "renamed");
  EXPECT_EQ(rs->AbsolutePosition(), 1);
}

TEST(RecordsetNotify, AddNewTellsEveryConsumerOfTheRowAndOnlyTheAdderOfTheMove) {
  auto rs = MakeCards(1);
  auto clone = rs->Clone();
  Log original, ofClone;
  auto a = rs->Subscribe(original.Listener());
  auto b = clone->Subscribe(ofClone.Listener());
  clone->AddNew();
  clone->Fields().Item("id").Value(1);
  // The row and the write reach both sets because a clone shares its rows with the original. The
  // adder hears "added 1" before "current", so the row is known by the time it becomes current.
  EXPECT_EQ(original.Take(), (Events{"added 1", "row 1/0"}));
  EXPECT_EQ(ofClone.Take(), (Events{"added 1", "current", "row 1/0"}));
}

TEST(RecordsetNotify, OpenAndCloseResetOnlyTheirOwnConsumers) {
  auto rs = MakeCards(2);
  auto clone = rs->Clone();
  Log original, ofClone;
  auto a = rs->Subscribe(original.Listener());
  auto b = clone->Subscribe(ofClone.Listener());
  rs->Close();
  clone->Fields().Item("strFax").Value("x");  // the closed original hears no more
  EXPECT_EQ(original.Take(), Events{"reset"});
  EXPECT_EQ(ofClone.Take(), Events{"row 0/4"});
  // The subscription made before the close is still in force, so opening again delivers a second
  // reset to it.
  rs->Open();
  EXPECT_EQ(original.Take(), Events{"reset"});
  clone->Fields().Item("strFax").Value("y");  // reopened on rows of its own
  EXPECT_EQ(original.Take(), Events{});
}

TEST(RecordsetNotify, SubscriptionAndRecordSetMayEndInEitherOrder) {
  Log log;
  RecordsetSubscription outlives;
  {
    auto rs = MakeCards(2);
    outlives = rs->Subscribe(log.Listener());
    EXPECT_TRUE(outlives.active());
    { auto dropped = rs->Subscribe(log.Listener()); }
    rs->MoveNext();
    EXPECT_EQ(log.Take(), Events{"current"}) << "a dropped subscription hears nothing";
  }
  // The set went with the block, and the subscription notices this although the Log it reports to
  // still exists.
  EXPECT_FALSE(outlives.active());
  outlives.reset();  // harmless after the record set went

  auto rs = MakeCards(2);
  auto moved = rs->Subscribe(log.Listener());
  // Moving hands the delivery over: the source turns inactive and MoveNext is logged once, not
  // twice.
  RecordsetSubscription target = std::move(moved);
  EXPECT_FALSE(moved.active());
  rs->MoveNext();
  EXPECT_EQ(log.Take(), Events{"current"});
  // Assigning an empty subscription over an active one ends it, so the next move goes unheard.
  target = RecordsetSubscription{};
  rs->MoveFirst();
  EXPECT_EQ(log.Take(), Events{});
}

TEST(RecordsetNotify, ConsumersMaySubscribeAndUnsubscribeDuringADelivery) {
  auto rs = MakeCards(3);
  Log late;
  // Declared ahead of the callbacks, which capture them by reference and change them during a
  // delivery.
  RecordsetSubscription first, second, added;
  int firstCalls = 0, secondCalls = 0;
  first = rs->Subscribe({.currentChanged = [&] {
    ++firstCalls;
    // Ends the subscription whose callback is running. The lines after it still use the captured
    // references, so the delivery has to keep the callback alive until it returns.
    first.reset();   // itself
    second.reset();  // one not yet reached
    added = rs->Subscribe(late.Listener());
  }});
  second = rs->Subscribe({.currentChanged = [&] { ++secondCalls; }});
  rs->MoveNext();
  EXPECT_EQ(firstCalls, 1);
  EXPECT_EQ(secondCalls, 0);
  EXPECT_EQ(late.Take(), Events{}) << "a consumer added during a delivery waits for the next";
  // By now first and second are both gone, so only the consumer added during the previous delivery
  // is told.
  rs->MoveNext();
  EXPECT_EQ(firstCalls, 1);
  EXPECT_EQ(late.Take(), Events{"current"});
}

TEST(RecordsetNotify, AConsumerMayDropTheCloneThatIsDelivering) {
  auto rs = MakeCards(2);
  auto clone = rs->Clone();
  int originalCalls = 0;
  // Drops the test's shared_ptr to the clone in the middle of the clone's own delivery.
  auto sub = clone->Subscribe({.rowChanged = [&](std::int32_t, std::int32_t) { clone.reset(); }});
  auto other = rs->Subscribe({.rowChanged = [&](std::int32_t, std::int32_t) { ++originalCalls; }});
  Field name = clone->Fields().Item("strName");
  name.Value("gone");
  EXPECT_EQ(clone, nullptr);
  // The value was stored, and the delivery still went on to the original's consumer after the
  // clone's pointer was reset.
  EXPECT_EQ(rs->CellValue(0, 1), Variant("gone"));
  EXPECT_EQ(originalCalls, 1);
}

}  // namespace
}  // namespace quillby
