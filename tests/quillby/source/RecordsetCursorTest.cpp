// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/quillby/source/RecordsetFixture.h"

namespace quillby {
namespace {

using testing::ErrorOf;
using testing::MakeCards;

// Checks which operations a recordset allows in each state: closed, open but empty, on a row, or
// past an end. The cursor stands on a row, before the first (BOF) or after the last (EOF), and
// reading or writing a field needs a row. An edit begins with AddNew or a field write and ends
// with Update or a move. MakeCards gives open sets whose ids are the position less one, and
// ErrorOf gives the number of the error an action raises, or 0 if there is none.
constexpr const char* kNoCurrentRecord =
    "BOF と EOF のいずれかが True になっているか、または現在のレコードが削除されています。"
    "要求された操作には、現在のレコードが必要です。";

TEST(RecordsetCursor, NewRecordSetIsClosedWithoutFieldsAndRefusesRowOperations) {
  Recordset rs;
  EXPECT_EQ(rs.State(), adStateClosed);
  EXPECT_EQ(rs.Fields().Count(), 0);
  // On a closed set this gives an empty optional, unlike the calls in the table below, which
  // raise.
  EXPECT_FALSE(rs.CurrentIndex().has_value());

  // Each action is paired with a name, so that a failure in the shared check below tells which
  // call it was.
  const std::vector<std::pair<const char*, std::function<void()>>> operations = {
      {"MoveFirst", [&] { rs.MoveFirst(); }},
      {"MoveNext", [&] { rs.MoveNext(); }},
      {"MovePrevious", [&] { rs.MovePrevious(); }},
      {"BOF", [&] { (void)rs.Bof(); }},
      {"EOF", [&] { (void)rs.Eof(); }},
      {"AddNew", [&] { rs.AddNew(); }},
      {"Update", [&] { rs.Update(); }},
      {"RecordCount", [&] { (void)rs.RecordCount(); }},
      {"AbsolutePosition read", [&] { (void)rs.AbsolutePosition(); }},
      {"AbsolutePosition write", [&] { rs.AbsolutePosition(1); }},
      {"Clone", [&] { (void)rs.Clone(); }},
      {"Find", [&] { rs.Find("id=1"); }},
      {"Close", [&] { rs.Close(); }},
      {"CellValue", [&] { (void)rs.CellValue(0, 0); }},
  };
  for (const auto& [name, action] : operations) {
    EXPECT_EQ(ErrorOf(action), ErrObjectClosed) << name;
  }
}

TEST(RecordsetCursor, OpenedEmptySetIsAtBothEndsAndHasNoCurrentRow) {
  auto rs = MakeCards(0);
  EXPECT_EQ(rs->State(), adStateOpen);
  EXPECT_EQ(rs->CursorType(), adOpenStatic);
  EXPECT_EQ(rs->LockType(), adLockOptimistic);
  EXPECT_TRUE(rs->Bof());
  EXPECT_TRUE(rs->Eof());
  EXPECT_EQ(rs->RecordCount(), 0);
  // With both ends true at once, neither adPosBOF nor adPosEOF would describe the place, so the
  // position is unknown.
  EXPECT_EQ(rs->AbsolutePosition(), adPosUnknown);
  EXPECT_EQ(ErrorOf([&] { rs->MoveFirst(); }), ErrNoCurrentRecord);
  EXPECT_EQ(ErrorOf([&] { rs->MoveNext(); }), ErrNoCurrentRecord);
  EXPECT_EQ(ErrorOf([&] { rs->MovePrevious(); }), ErrNoCurrentRecord);
  // This is a range error and not a missing row: with no rows, even position 1 is out of range.
  EXPECT_EQ(ErrorOf([&] { rs->AbsolutePosition(1); }), ErrArgument);
  // Update with no edit in progress changes nothing, even without a current row.
  EXPECT_EQ(ErrorOf([&] { rs->Update(); }), 0);
}

TEST(RecordsetCursor, ReadingAFieldWithoutCurrentRowRaisesNoCurrentRecord) {
  auto rs = MakeCards(1);
  rs->MoveNext();
  ASSERT_TRUE(rs->Eof());
  // Caught by hand because ErrorOf gives only the number, while the description and what() are
  // checked here too.
  try {
    (void)rs->Fields().Item("strName").Value();
    FAIL() << "reading at EOF must raise";
  } catch (const corvalen::Error& e) {
    EXPECT_EQ(e.Number(), 3021);
    EXPECT_EQ(e.Description(), kNoCurrentRecord);
    EXPECT_STREQ(e.what(), kNoCurrentRecord);
  }
  // From EOF the first step goes back to the only row, and the second goes past it to BOF.
  rs->MovePrevious();
  rs->MovePrevious();
  ASSERT_TRUE(rs->Bof());
  EXPECT_EQ(ErrorOf([&] { (void)rs->Fields().Item("id").Value(); }), ErrNoCurrentRecord);
  // Writing a field needs a current row just as reading does.
  EXPECT_EQ(ErrorOf([&] { rs->Fields().Item("id").Value(5); }), ErrNoCurrentRecord);
}

TEST(RecordsetCursor, AddNewAppendsANullRowInEditAndUpdateEndsTheEdit) {
  auto rs = MakeCards(2);
  rs->AddNew();
  EXPECT_EQ(rs->RecordCount(), 3);
  EXPECT_EQ(rs->AbsolutePosition(), 3);
  EXPECT_EQ(rs->EditMode(), adEditAdd);
  for (int f = 0; f < rs->Fields().Count(); ++f) {
    EXPECT_TRUE(rs->Fields().Item(f).Value().IsNull()) << f;
  }
  rs->Fields().Item("strName").Value("new");
  // Writing to a row that is being added keeps the add mode; only a write to an existing row, as
  // below, gives adEditInProgress.
  EXPECT_EQ(rs->EditMode(), adEditAdd);
  rs->Update();
  EXPECT_EQ(rs->EditMode(), adEditNone);
  rs->Update();  // no edit in progress: nothing changes
  EXPECT_EQ(rs->Fields().Item("strName").Value(), corvalen::Variant("new"));
  EXPECT_EQ(rs->AbsolutePosition(), 3);

  rs->MoveFirst();
  rs->Fields().Item("strName").Value("changed");
  EXPECT_EQ(rs->EditMode(), adEditInProgress);
  rs->MoveNext();  // a move ends the edit and keeps the value
  EXPECT_EQ(rs->EditMode(), adEditNone);
  // Read by index because the cursor has already moved on to the second row.
  EXPECT_EQ(rs->CellValue(0, 1), corvalen::Variant("changed"));
}

TEST(RecordsetCursor, WalksBothWaysAndStopsOneStepPastEachEnd) {
  auto rs = MakeCards(3);
  struct Step {
    const char* move;
    bool bof, eof;
    std::int32_t position;
  };
  // Each step starts where the one before it ended, so the order of the entries matters. From
  // position 3, next reaches EOF, and previous then returns to 3 rather than 2.
  const std::vector<Step> walk = {
      {"first", false, false, 1},          {"next", false, false, 2},
      {"next", false, false, 3},           {"next", false, true, adPosEOF},
      {"previous", false, false, 3},       {"first", false, false, 1},
      {"previous", true, false, adPosBOF}, {"next", false, false, 1},
      {"last", false, false, 3},
  };
  for (const auto& step : walk) {
    const std::string move = step.move;
    if (move == "first") rs->MoveFirst();
    if (move == "next") rs->MoveNext();
    if (move == "previous") rs->MovePrevious();
    if (move == "last") rs->MoveLast();
    EXPECT_EQ(rs->Bof(), step.bof) << move << " to " << step.position;
    EXPECT_EQ(rs->Eof(), step.eof) << move << " to " << step.position;
    EXPECT_EQ(rs->AbsolutePosition(), step.position) << move;
    // Row positions start at 1, and the end markers take the other branch. At position 2 both the
    // id and the zero-based index are 1.
    if (step.position > 0) {
      EXPECT_EQ(rs->Fields().Item("id").Value(), corvalen::Variant(step.position - 1));
      EXPECT_EQ(rs->CurrentIndex(), step.position - 1);
    } else {
      EXPECT_FALSE(rs->CurrentIndex().has_value());
    }
  }
}

TEST(RecordsetCursor, MovingFurtherAtAnEndRaisesAndStaysThere) {
  auto rs = MakeCards(2);
  rs->MoveLast();
  rs->MoveNext();
  // The first step past the last row is allowed and sets EOF; only the second raises, and the
  // cursor stays where it was.
  EXPECT_EQ(ErrorOf([&] { rs->MoveNext(); }), ErrNoCurrentRecord);
  EXPECT_TRUE(rs->Eof());
  rs->MoveFirst();
  rs->MovePrevious();
  EXPECT_EQ(ErrorOf([&] { rs->MovePrevious(); }), ErrNoCurrentRecord);
  EXPECT_TRUE(rs->Bof());
}

TEST(RecordsetCursor, AbsolutePositionWriteMakesThatRowCurrentOrRaisesOutOfRange) {
  auto rs = MakeCards(3);
  // The repeated 2 checks that writing the position already held is accepted, and it leaves the
  // cursor there for the next loop.
  for (std::int32_t position : {3, 1, 2, 2}) {
    rs->AbsolutePosition(position);
    EXPECT_EQ(rs->AbsolutePosition(), position);
    EXPECT_EQ(rs->Fields().Item("id").Value(), corvalen::Variant(position - 1));
  }
  // 0 and 4 lie just outside the valid range of 1 to 3, and negative positions are refused as
  // well.
  for (std::int32_t position : {0, 4, -1, -3}) {
    EXPECT_EQ(ErrorOf([&] { rs->AbsolutePosition(position); }), ErrArgument) << position;
    EXPECT_EQ(rs->AbsolutePosition(), 2) << "an invalid write leaves the cursor";
  }
  // From position 2, one step reaches the last row and the next reaches EOF.
  rs->MoveNext();
  rs->MoveNext();
  ASSERT_TRUE(rs->Eof());
  rs->AbsolutePosition(1);  // also leaves EOF
  EXPECT_FALSE(rs->Eof());
}

TEST(RecordsetCursor, SettingsAndSchemaAreFixedWhileOpenAndCloseDropsTheRows) {
  auto rs = MakeCards(2);
  EXPECT_EQ(ErrorOf([&] { rs->CursorType(adOpenDynamic); }), ErrObjectOpen);
  EXPECT_EQ(ErrorOf([&] { rs->LockType(adLockReadOnly); }), ErrObjectOpen);
  EXPECT_EQ(ErrorOf([&] { rs->Open(); }), ErrObjectOpen);
  // The set of fields can be extended only before opening, so that existing rows always match the
  // schema.
  EXPECT_EQ(ErrorOf([&] { rs->Fields().Append("extra", adBSTR, 10); }), ErrIllegalOperation);

  rs->Close();
  EXPECT_EQ(rs->State(), adStateClosed);
  // Close is not repeatable: a second call raises instead of doing nothing.
  EXPECT_EQ(ErrorOf([&] { rs->Close(); }), ErrObjectClosed);
  EXPECT_EQ(rs->Fields().Count(), 5) << "the schema survives Close";
  // The field itself is still found, since the schema remains; it is reading its value that
  // raises, with the closed error and not the one for a missing row.
  EXPECT_EQ(ErrorOf([&] { (void)rs->Fields().Item("id").Value(); }), ErrObjectClosed);

  // The settings refused above are accepted here as arguments of Open, because the set is closed
  // at this point.
  rs->Open(adOpenKeyset, adLockPessimistic, adCmdUnspecified);
  EXPECT_EQ(rs->CursorType(), adOpenKeyset);
  EXPECT_EQ(rs->LockType(), adLockPessimistic);
  EXPECT_EQ(rs->RecordCount(), 0) << "a reopened in-memory set starts empty";
  EXPECT_TRUE(rs->Bof() && rs->Eof());
}

}  // namespace
}  // namespace quillby
