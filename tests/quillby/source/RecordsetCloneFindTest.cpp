// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/quillby/source/RecordsetFixture.h"

namespace quillby {
namespace {

using corvalen::Variant;
using testing::ErrorOf;
using testing::MakeCards;

// Checks that clones of a recordset share its rows while each keeps its own cursor and open state,
// and that Find moves a cursor to a matching row or to an end. MakeCards numbers ids from 0 while
// AbsolutePosition counts from 1, so the row with id 3 is at position 4. CellValue takes a
// zero-based row and column and does not depend on the cursor, which lets one side check what the
// other wrote. ErrorOf turns a raised error into its number.
TEST(RecordsetClone, HasItsOwnCursorStartingOnTheFirstRow) {
  auto rs = MakeCards(3);
  rs->AbsolutePosition(3);
  auto clone = rs->Clone(adLockUnspecified);
  EXPECT_EQ(clone->State(), adStateOpen);
  EXPECT_EQ(clone->AbsolutePosition(), 1);
  EXPECT_EQ(clone->RecordCount(), 3);
  EXPECT_EQ(clone->LockType(), adLockOptimistic) << "Unspecified keeps the lock type";
  EXPECT_EQ(clone->Fields().Count(), 5);
  clone->MoveNext();
  EXPECT_EQ(clone->AbsolutePosition(), 2);
  EXPECT_EQ(rs->AbsolutePosition(), 3) << "moving the clone leaves the original";
  EXPECT_EQ(rs->Clone(adLockReadOnly)->LockType(), adLockReadOnly);
}

TEST(RecordsetClone, SharesRowsBothWays) {
  auto rs = MakeCards(2);
  auto clone = rs->Clone();
  clone->MoveNext();
  clone->Fields().Item("strName").Value("from clone");
  clone->Update();
  EXPECT_EQ(rs->CellValue(1, 1), Variant("from clone"));
  rs->MoveNext();
  EXPECT_EQ(rs->Fields().Item("strName").Value(), Variant("from clone"));

  rs->MoveFirst();
  // No Update follows, yet the clone sees the value: a field write goes straight into the shared
  // rows.
  rs->Fields().Item("strTel").Value("03-1234");
  EXPECT_EQ(clone->CellValue(0, 3), Variant("03-1234"));

  clone->AddNew();
  EXPECT_EQ(rs->RecordCount(), 3);
  EXPECT_EQ(rs->AbsolutePosition(), 1) << "a row added elsewhere does not move this cursor";
}

TEST(RecordsetClone, ClosingEitherSideLeavesTheOtherAndTheRowsAlone) {
  auto rs = MakeCards(3);
  auto clone = rs->Clone();
  clone->Close();
  EXPECT_EQ(clone->State(), adStateClosed);
  ASSERT_EQ(rs->State(), adStateOpen);
  EXPECT_EQ(rs->RecordCount(), 3);
  EXPECT_EQ(rs->CellValue(2, 1), Variant("name2"));

  // Taken while the original is still open, since cloning a closed set raises an error.
  auto second = rs->Clone();
  rs->Close();
  EXPECT_EQ(second->RecordCount(), 3);
  second->Find("id=2");
  EXPECT_EQ(second->Fields().Item("strAddr").Value(), Variant("addr2"));
  rs.reset();  // dropping the original keeps the rows for the clone
  EXPECT_EQ(second->CellValue(0, 1), Variant("name0"));
}

TEST(RecordsetClone, CloneOfAnEmptySetIsAtBothEnds) {
  auto rs = MakeCards(0);
  auto clone = rs->Clone();
  EXPECT_TRUE(clone->Bof() && clone->Eof());
  rs->AddNew();  // a row added by the original is seen by the clone
  EXPECT_EQ(clone->RecordCount(), 1);
  // The clone has its own cursor, so it is moved onto the new row explicitly.
  clone->MoveFirst();
  EXPECT_EQ(clone->AbsolutePosition(), 1);
}

struct FindCase {
  const char* criteria;
  std::int32_t from;  // 1-based start position
  // Rows passed over before the comparison starts: with 1, a search from position 1 begins at
  // position 2 and so misses id 0.
  std::int32_t skip;
  SearchDirectionEnum direction;
  std::int32_t position;  // expected AbsolutePosition afterwards
};

TEST(RecordsetFind, MovesToTheFirstMatchFromTheCurrentRowOrToTheEnd) {
  // A search without a match ends at EOF going forward and at BOF going backward. For id=1
  // backward from position 4, rows 4 and 3 are passed and the cursor stops at 2.
  const std::vector<FindCase> cases = {
      {"id=3", 1, 0, adSearchForward, 4},
      {"id = 3", 1, 0, adSearchForward, 4},
      {"ID=3", 1, 0, adSearchForward, 4},
      {"id=0", 1, 0, adSearchForward, 1},  // the current row counts
      {"id=+2", 1, 0, adSearchForward, 3},
      {"id=9", 1, 0, adSearchForward, adPosEOF},
      {"id=-1", 1, 0, adSearchForward, adPosEOF},
      {"id=99999999999", 1, 0, adSearchForward, adPosEOF},  // valid, matches nothing
      {"id=1", 4, 0, adSearchForward, adPosEOF},            // only forward
      {"id=1", 4, 0, adSearchBackward, 2},
      {"id=4", 2, 0, adSearchBackward, adPosBOF},
      {"id=0", 1, 1, adSearchForward, adPosEOF},  // skipping the current row
      {"id=2", 1, 1, adSearchForward, 3},
      {"strName='name3'", 1, 0, adSearchForward, 4},
      {"strName = 'name'", 1, 0, adSearchForward, adPosEOF},
  };
  for (const auto& c : cases) {
    // Each case gets a new set, so no cursor carries over from the case before.
    auto rs = MakeCards(5);
    rs->AbsolutePosition(c.from);
    rs->Find(c.criteria, c.skip, c.direction);
    EXPECT_EQ(rs->AbsolutePosition(), c.position) << c.criteria << " from " << c.from;
  }
}

TEST(RecordsetFind, RefusesOtherCriteriaAndAMissingCurrentRow) {
  // Only equality is accepted, with a whole number for id and quoted text for strName. The last
  // case is well formed but names an unknown field, hence the different error.
  const std::vector<std::pair<const char*, std::int32_t>> cases = {
      {"id>3", ErrArgument},
      {"id<>3", ErrArgument},
      {"id<=3", ErrArgument},
      {"id", ErrArgument},
      {"id=", ErrArgument},
      {"=3", ErrArgument},
      {"id=abc", ErrArgument},
      {"id=+-1", ErrArgument},
      {"id=1.5", ErrArgument},
      {"strName=name1", ErrArgument},
      {"strMail='x'", ErrItemNotFound},
  };
  auto rs = MakeCards(3);
  for (const auto& [criteria, error] : cases) {
    // Starts from the middle row, so a refused search that moved the cursor either way would show.
    rs->AbsolutePosition(2);
    // Clang before 16 cannot capture a structured binding in a lambda.
    const auto& text = criteria;
    EXPECT_EQ(ErrorOf([&] { rs->Find(text); }), error) << criteria;
    EXPECT_EQ(rs->AbsolutePosition(), 2) << criteria << " leaves the cursor";
  }
  // A valid search that finds nothing leaves the cursor at EOF. The next Find has no row to start
  // from and raises, although id 0 exists.
  rs->Find("id=7");
  ASSERT_TRUE(rs->Eof());
  EXPECT_EQ(ErrorOf([&] { rs->Find("id=0"); }), ErrNoCurrentRecord);
}

TEST(RecordsetFind, NullIdsNeverMatch) {
  auto rs = MakeCards(2);
  rs->AddNew();  // id stays null
  rs->Update();
  rs->MoveFirst();
  // Skipping the first row leaves ids 1 and null to search, so a null treated as 0 would be found
  // here.
  rs->Find("id=0", 1);
  EXPECT_TRUE(rs->Eof());
}

}  // namespace
}  // namespace quillby
