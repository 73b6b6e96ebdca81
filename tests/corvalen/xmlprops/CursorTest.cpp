// SPDX-License-Identifier: MIT
// The cursor: moves, BOF and EOF, the current item, and the limits of the cursor.

#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "corvalen/xmlprops/XMLPropertyLoader.h"
#include "tests/corvalen/xmlprops/LoaderTesting.h"

namespace corvalen {
namespace {

using testing::kOffItems;
using testing::RaisedBy;

// Loads as a flat record, which counts as one item, so position 0 is the only one on an item.
const std::string kFlat = "<id>1</id>";
// A list with items at positions 0 to 2. Each id is its position plus one, so the id read back
// tells where the cursor stands.
const std::string kThree =
    "<xmlpropertyloader_item><id>1</id></xmlpropertyloader_item>"
    "<xmlpropertyloader_item><id>2</id></xmlpropertyloader_item>"
    "<xmlpropertyloader_item><id>3</id></xmlpropertyloader_item>";

struct MoveCase {
  std::string text;
  std::string moves;  // N = MoveNext, P = MovePrevious, T<i> = MoveTo(i), separated by spaces
  bool bof, eof;
  std::string current;  // id of the current item; "" when there is none
  // What the last T move returned. A sequence without a T leaves it false, so those cases can omit
  // it.
  bool lastMoveTo = false;
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.moves << " on " << c.text; }

// The id of the current item, "" when property access finds none.
std::string CurrentId(XMLPropertyLoader& loader) {
  std::string id;
  const auto raised = RaisedBy([&] { id = loader.Prop("id"); });
  // Only the error for standing off the items means "no current item". Any other error fails the
  // expectation below instead of passing as an empty id.
  if (raised == kOffItems) return "";
  EXPECT_EQ(raised, testing::Raised{});
  return id;
}

class Moves : public ::testing::TestWithParam<MoveCase> {};

TEST_P(Moves, PlaceTheCursor) {
  const MoveCase& c = GetParam();
  XMLPropertyLoader loader;
  loader.XML(c.text);
  std::istringstream moves(c.moves);
  bool moveTo = false;
  // An empty sequence makes no move, so that case checks where the assignment alone leaves the
  // cursor.
  for (std::string move; moves >> move;) {
    if (move == "N") loader.MoveNext();
    if (move == "P") loader.MovePrevious();
    // Each T overwrites the result, so for "T-1 T0" the value compared is the one T0 returned.
    if (move[0] == 'T') moveTo = loader.MoveTo(std::stoi(move.substr(1)));
  }
  EXPECT_EQ(loader.Bof(), c.bof);
  EXPECT_EQ(loader.Eof(), c.eof);
  EXPECT_EQ(CurrentId(loader), c.current);
  EXPECT_EQ(moveTo, c.lastMoveTo);
}

// Steps past the end are counted, steps further below the start are not. On the flat record "N N N
// P P P" goes from 0 to 3 and back to 0, while "P P N" stays at -1 on its second P and returns to
// 0. MoveTo keeps an outside position as given: after T5 it takes three P to reach 2, the item
// with id 3. After T-3 a P changes nothing, so three N lead from -3 to 0.
INSTANTIATE_TEST_SUITE_P(
    Sequences, Moves,
    ::testing::Values(
        MoveCase{kFlat, "", false, false, "1"}, MoveCase{kFlat, "N", false, true, ""},
        MoveCase{kFlat, "N P", false, false, "1"},
        MoveCase{kFlat, "N N N P P P", false, false, "1"}, MoveCase{kFlat, "P", true, false, ""},
        MoveCase{kFlat, "P P", true, false, ""}, MoveCase{kFlat, "P P N", false, false, "1"},
        MoveCase{kThree, "N", false, false, "2"}, MoveCase{kThree, "N N", false, false, "3"},
        MoveCase{kThree, "N N N", false, true, ""}, MoveCase{kThree, "T1", false, false, "2", true},
        MoveCase{kThree, "T3", false, true, "", false},
        MoveCase{kThree, "T5", false, true, "", false}, MoveCase{kThree, "T5 P", false, true, ""},
        MoveCase{kThree, "T5 P P", false, true, ""},
        MoveCase{kThree, "T5 P P P", false, false, "3"},
        MoveCase{kThree, "T-3", true, false, "", false}, MoveCase{kThree, "T-3 P", true, false, ""},
        MoveCase{kThree, "T-3 P N", true, false, ""},
        MoveCase{kThree, "T-3 P N N N", false, false, "1"},
        MoveCase{kThree, "T-1 T0", false, false, "1", true}));

TEST(Cursor, AssignmentPutsItAtTheFirstItem) {
  XMLPropertyLoader loader;
  loader.XML(kThree);
  loader.MoveTo(2);
  loader.XML(kThree);
  EXPECT_EQ(CurrentId(loader), "1");
  // Leaves the cursor far off the items, so that neither this position nor the failed load may
  // carry over into the next good assignment.
  loader.MoveTo(7);
  EXPECT_THROW(loader.XML("<"), Error);
  loader.XML(kThree);
  EXPECT_EQ(CurrentId(loader), "1");
}

TEST(Cursor, BeforeAnythingIsLoadedOnlyBofAndStepsBelowZeroWork) {
  XMLPropertyLoader loader;
  // Bof depends on the cursor alone and answers without a document. Eof needs the items to compare
  // with, so it raises.
  EXPECT_FALSE(loader.Bof());
  EXPECT_EQ(RaisedBy([&] { (void)loader.Eof(); }).number, ErrNoObject);
  // MoveNext advances before it fails, and MovePrevious fails after its step back unless it
  // ends below 0: 0 -> 1 (91), 1 -> 0 (91), 0 -> -1.
  EXPECT_EQ(RaisedBy([&] { loader.MoveNext(); }).number, ErrNoObject);
  EXPECT_FALSE(loader.Bof());
  EXPECT_EQ(RaisedBy([&] { loader.MovePrevious(); }).number, ErrNoObject);
  EXPECT_FALSE(loader.Bof());
  EXPECT_EQ(RaisedBy([&] { loader.MovePrevious(); }), testing::Raised{});
  EXPECT_TRUE(loader.Bof());
  // MoveTo stores the cursor before it fails.
  EXPECT_EQ(RaisedBy([&] { loader.MoveTo(4); }).number, ErrNoObject);
  EXPECT_FALSE(loader.Bof());
  EXPECT_EQ(RaisedBy([&] { loader.MoveTo(-2); }).number, ErrNoObject);
  EXPECT_TRUE(loader.Bof());
  // None of the failed moves has started a document.
  EXPECT_EQ(loader.XML(), "");
}

TEST(Cursor, OverflowsAtTheLargestPosition) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  XMLPropertyLoader loader;
  loader.XML(kThree);
  // The largest position is stored like any other, but Eof and MoveNext raise an overflow there.
  // One position lower Eof answers again, and MoveNext can make one more step.
  EXPECT_FALSE(loader.MoveTo(kMax));
  EXPECT_EQ(RaisedBy([&] { (void)loader.Eof(); }).number, ErrOverflow);
  EXPECT_EQ(RaisedBy([&] { loader.MoveNext(); }).number, ErrOverflow);
  // The cursor stayed: one step back is just below the limit.
  loader.MovePrevious();
  EXPECT_TRUE(loader.Eof());
  loader.MoveNext();
  EXPECT_EQ(RaisedBy([&] { loader.MoveNext(); }).number, ErrOverflow);

  // Without a document the order of the checks shows. MoveTo stores the position and then raises
  // for the missing document, MoveNext overflows before it misses the document, and Eof misses the
  // document before it could overflow.
  XMLPropertyLoader empty;
  EXPECT_EQ(RaisedBy([&] { empty.MoveTo(kMax); }).number, ErrNoObject);
  EXPECT_EQ(RaisedBy([&] { empty.MoveNext(); }).number, ErrOverflow);
  EXPECT_EQ(RaisedBy([&] { (void)empty.Eof(); }).number, ErrNoObject);
}

TEST(Cursor, PropertyAccessOffTheItemsFailsAndChangesNothing) {
  XMLPropertyLoader loader;
  loader.XML(kThree);
  // 3 is the first position past the items, and -1, used further down, is the first one before
  // them.
  loader.MoveTo(3);
  // The lambdas hold the loader by reference, so the same list can run again at the second
  // position. One of them writes a property, which is why the XML is compared after each round.
  const std::vector<std::function<void()>> accesses = {
      [&] { (void)loader.Prop("id"); },     [&] { loader.Prop("id", 1); },
      [&] { (void)loader.Prop(""); },       [&] { (void)loader.HasProp("id"); },
      [&] { (void)loader.GetPropName(0); }, [&] { (void)loader.GetPropCnt(); },
  };
  for (const auto& access : accesses) {
    EXPECT_EQ(RaisedBy(access), kOffItems);
  }
  EXPECT_EQ(loader.XML(), kThree);
  loader.MoveTo(-1);
  for (const auto& access : accesses) {
    EXPECT_EQ(RaisedBy(access), kOffItems);
  }
  EXPECT_EQ(loader.XML(), kThree);
}

TEST(Cursor, AMovedLoaderKeepsItsPlaceAndTheSourceStartsAgain) {
  XMLPropertyLoader loader;
  loader.XML(kThree);
  loader.MoveNext();
  // The position travels with the document: the new loader stands at position 1 without a move of
  // its own.
  XMLPropertyLoader moved(std::move(loader));
  EXPECT_EQ(CurrentId(moved), "2");
  // NOLINTNEXTLINE(bugprone-use-after-move): a moved-from loader behaves as a new one.
  EXPECT_EQ(loader.XML(), "");
  EXPECT_EQ(RaisedBy([&] { (void)loader.Eof(); }).number, ErrNoObject);
  // Writing a property starts a new document in the emptied loader, where Eof only raises.
  loader.Prop("id", 9);
  EXPECT_EQ(loader.XML(), "<id>9</id>");
  // Move assignment drops the document just started here and takes over both the list and its
  // position 1.
  loader = std::move(moved);
  EXPECT_EQ(CurrentId(loader), "2");
}

}  // namespace
}  // namespace corvalen
