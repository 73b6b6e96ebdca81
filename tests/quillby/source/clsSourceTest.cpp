// SPDX-License-Identifier: MIT
#include "quillby/source/clsSource.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "corvalen/Error.h"
#include "corvalen/xmlprops/XMLPropertyLoader.h"
#include "tests/corvalen/VariantPrinter.h"
#include "tests/quillby/source/RecordsetFixture.h"

namespace quillby {
namespace {

using corvalen::Variant;
using testing::ErrorOf;

// The list screen's three test records, built the way it builds them (ids 1, 2, 3).
std::string ThreeTestRecords() {
  corvalen::XMLPropertyLoader loader;
  // The empty text already counts as one empty record, so AddData is needed only before the second
  // and third.
  loader.XML("");
  for (int record = 0; record < 3; ++record) {
    if (record > 0) loader.AddData();
    // Ids run from 1 here while SetData numbers rows from 0, which lets a test tell the two apart.
    loader.Prop("id", record + 1);
    for (int f = 0; f < 4; ++f) {
      // The text names its record and field: record 1 with f = 2 gives strTel the value "test13".
      loader.Prop(std::vector<const char*>{"strName", "strAddr", "strTel", "strFax"}[f],
                  "test" + std::to_string(record) + std::to_string(f + 1));
    }
  }
  return loader.XML();
}

// A list text of `count` records holding strName only.
std::string NamedRecords(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += "<xmlpropertyloader_item><strName>n" + std::to_string(i) +
            "</strName></xmlpropertyloader_item>";
  }
  return text;
}

// Reads through CellValue, which does not move the cursor, so a test can still check the current
// position afterwards. Null becomes a marker of its own because an empty text would otherwise look
// the same.
std::vector<std::string> Row(const Recordset& rs, int row) {
  std::vector<std::string> cells;
  for (int f = 0; f < 5; ++f) {
    const Variant v = rs.CellValue(row, f);
    cells.push_back(v.IsNull() ? "<null>" : v.Text());
  }
  return cells;
}

using Cells = std::vector<std::string>;

TEST(clsSourceSetData, NumbersTheTestRecordsFromZeroAndMapsTheFourTexts) {
  clsSource source;
  const std::string text = ThreeTestRecords();
  // Confirms that the input really carries id 1 for its first record; only then does the 0
  // expected below show that SetData does its own numbering.
  ASSERT_NE(text.find("<id>1</id>"), std::string::npos);
  source.SetData(text);
  const Recordset& rs = *source.rs;
  EXPECT_EQ(rs.State(), adStateOpen);
  EXPECT_EQ(rs.CursorType(), adOpenStatic);
  EXPECT_EQ(rs.LockType(), adLockOptimistic);
  ASSERT_EQ(rs.RecordCount(), 3);
  EXPECT_EQ(Row(rs, 0), (Cells{"0", "test01", "test02", "test03", "test04"}));
  EXPECT_EQ(Row(rs, 1), (Cells{"1", "test11", "test12", "test13", "test14"}));
  EXPECT_EQ(Row(rs, 2), (Cells{"2", "test21", "test22", "test23", "test24"}));
  EXPECT_EQ(rs.CellValue(0, 0), Variant(0)) << "id is an integer";
  EXPECT_EQ(rs.AbsolutePosition(), 1) << "the first row is current";

  const std::vector<std::pair<const char*, std::int32_t>> schema = {
      {"id", 0}, {"strName", 255}, {"strAddr", 255}, {"strTel", 15}, {"strFax", 15}};
  for (int f = 0; f < 5; ++f) {
    EXPECT_EQ(rs.Fields().Item(f).Name(), schema[f].first);
    EXPECT_EQ(rs.Fields().Item(f).Type(), f == 0 ? adInteger : adBSTR);
    EXPECT_EQ(rs.Fields().Item(f).DefinedSize(), schema[f].second);
    EXPECT_EQ(rs.Fields().Item(f).Attributes(), adFldUnspecified);
  }
}

TEST(clsSourceSetData, MissingPropertiesAndTheEmptyTextGiveEmptyTexts) {
  clsSource source;
  // The first record has id 9 and no strTel, the second has strTel alone. The given id gives way
  // to the row number, and each absent property is stored as an empty text, not as null.
  source.SetData(
      "<xmlpropertyloader_item><id>9</id><strName>a</strName><strAddr>b</strAddr>"
      "<strFax>d</strFax></xmlpropertyloader_item>"
      "<xmlpropertyloader_item><strTel>c</strTel></xmlpropertyloader_item>");
  ASSERT_EQ(source.rs->RecordCount(), 2);
  EXPECT_EQ(Row(*source.rs, 0), (Cells{"0", "a", "b", "", "d"})) << "no strTel: empty text";
  EXPECT_EQ(Row(*source.rs, 1), (Cells{"1", "", "", "c", ""}));

  source.SetData("");
  ASSERT_EQ(source.rs->RecordCount(), 1) << "the empty text is one empty record";
  EXPECT_EQ(Row(*source.rs, 0), (Cells{"0", "", "", "", ""}));

  // Properties without a record element around them are read as a single record.
  source.SetData("<strName>flat</strName><strTel>1</strTel>");
  ASSERT_EQ(source.rs->RecordCount(), 1);
  EXPECT_EQ(Row(*source.rs, 0), (Cells{"0", "flat", "", "1", ""}));
}

TEST(clsSourceSetData, ASecondCallClosesTheFirstSetAndNumbersFromZeroAgain) {
  clsSource source;
  source.SetData(ThreeTestRecords());
  // Keeps the first set alive after source.rs is replaced, so that its state can still be read.
  const auto first = source.GetDataMember("");
  int resets = 0;
  auto bound = first->Subscribe({.reset = [&] { ++resets; }});
  source.SetData(NamedRecords(2));
  EXPECT_EQ(first->State(), adStateClosed);
  EXPECT_EQ(resets, 1) << "consumers of the first set learn that it closed";
  // The second call makes a new Recordset and does not refill the old one, so a holder of the
  // first pointer never sees the new rows.
  ASSERT_NE(source.rs, first);
  EXPECT_EQ(Row(*source.rs, 0), (Cells{"0", "n0", "", "", ""}));
  EXPECT_EQ(Row(*source.rs, 1), (Cells{"1", "n1", "", "", ""}));

  source.rs->Close();  // a set that is not open is dropped without closing
  EXPECT_EQ(ErrorOf([&] { source.SetData(NamedRecords(1)); }), 0);
  EXPECT_EQ(source.rs->RecordCount(), 1);
}

TEST(clsSourceSetData, AFailedLoadLeavesTheNewEmptySetAndRaisesTheLoadersError) {
  clsSource source;
  source.SetData(ThreeTestRecords());
  const auto first = source.rs;
  // Caught by hand because ErrorOf gives the number alone, and the error's source is checked too.
  try {
    source.SetData("<strName>a & b</strName>");
    FAIL() << "a bare & must not load";
  } catch (const corvalen::Error& e) {
    EXPECT_EQ(e.Number(), corvalen::ErrLibrary);
    EXPECT_EQ(e.Source(), "ExProperty");
  }
  // The old set is closed and its replacement opened before the text has loaded. A failed load
  // therefore costs the caller the earlier rows and leaves an open set with none.
  EXPECT_EQ(first->State(), adStateClosed);
  ASSERT_NE(source.rs, first);
  EXPECT_EQ(source.rs->State(), adStateOpen);
  EXPECT_EQ(source.rs->RecordCount(), 0);
}

TEST(clsSourceSetData, LoadsUpTo32767RecordsAndOverflowsAfterStoringId32767) {
  clsSource source;
  // Numbering from 0 gives the last row id 32766, which is still below the 16-bit maximum of
  // 32767.
  source.SetData(NamedRecords(32767));
  ASSERT_EQ(source.rs->RecordCount(), 32767);
  EXPECT_EQ(source.rs->CellValue(32766, 0), Variant(32766));
  EXPECT_EQ(source.rs->CellValue(32766, 1), Variant("n32766"));
  EXPECT_EQ(source.rs->AbsolutePosition(), 1);

  try {
    // These records would need ids 0 to 32768, and 32768 no longer fits in 16 signed bits. The row
    // with id 32767 is stored before the error, so the load stops one record short and keeps what
    // it has.
    source.SetData(NamedRecords(32769));
    FAIL() << "the 16-bit counter must overflow";
  } catch (const corvalen::Error& e) {
    EXPECT_EQ(e.Number(), corvalen::ErrOverflow);
  }
  ASSERT_EQ(source.rs->RecordCount(), 32768) << "rows 0 to 32767 are stored";
  EXPECT_EQ(source.rs->CellValue(32767, 0), Variant(32767));
  EXPECT_EQ(source.rs->CellValue(32767, 1), Variant("n32767"));
  // AddNew makes the new row current, so the position is that of the last stored row: index 32767
  // plus 1.
  EXPECT_EQ(source.rs->AbsolutePosition(), 32768) << "the first row is not made current";
}

TEST(clsSourceApplyCommit, WritesTheFourValuesIntoTheRowOfThatIdOnly) {
  const std::vector<clsSource::FieldValue> values{
      {"strName", "名前"}, {"strAddr", "住所"}, {"strTel", "1"}, {"strFax", "2"}};
  struct Case {
    std::optional<std::int32_t> id;
    int changedRow;  // -1: none
  };
  // Ids equal row indexes after SetData. So 1 hits the current row, 0 and 2 hit the rows beside
  // it, 3 and -1 match no row, and nullopt is a commit that brings no id.
  for (const Case& c :
       {Case{1, 1}, Case{0, 0}, Case{2, 2}, Case{3, -1}, Case{-1, -1}, Case{std::nullopt, -1}}) {
    SCOPED_TRACE(c.id ? std::to_string(*c.id) : "no id");
    // Built anew for each case, so that a write from one cannot show up in the next.
    clsSource source;
    source.SetData(ThreeTestRecords());
    Recordset& rs = *source.rs;
    rs.MoveNext();  // the current row is row 1
    int rereads = 0;
    // Subscribed after MoveNext, so that move is not counted and only what ApplyCommit causes is.
    const RecordsetSubscription bound = rs.Subscribe({.currentChanged = [&rereads] { ++rereads; }});
    source.ApplyCommit(c.id, values);
    for (int row = 0; row < 3; ++row) {
      const std::string n = std::to_string(row);
      // The id cell is the row number either way. An untouched row must keep its loaded texts, for
      // instance "test21" to "test24" in row 2.
      EXPECT_EQ(Row(rs, row), row == c.changedRow ? (Cells{n, "名前", "住所", "1", "2"})
                                                  : (Cells{n, "test" + n + "1", "test" + n + "2",
                                                           "test" + n + "3", "test" + n + "4"}))
          << "row " << row;
    }
    EXPECT_EQ(rs.AbsolutePosition(), 2) << "the current row stays where it was";
    // Bound consumers re-read the current row when a row was written.
    EXPECT_EQ(rereads, c.changedRow >= 0 ? 1 : 0);
  }
}

TEST(clsSourceDataMember, HandsOverTheRecordSetWhateverTheName) {
  clsSource source;
  EXPECT_EQ(source.GetDataMember(""), nullptr) << "none before SetData";
  source.SetData(ThreeTestRecords());
  for (const char* name : {"", "rs", "anything", "データ"}) {
    EXPECT_EQ(source.GetDataMember(name), source.rs) << name;
  }
  EXPECT_NE(source.rs, nullptr);
}

TEST(clsSourceGetData, WithoutARecordSetGivesTheEmptyText) {
  clsSource source;
  EXPECT_EQ(source.GetData(), "");
}

TEST(clsSourceGetData, WritesEveryRowWithoutIdAndEndsInOneEmptyRecord) {
  clsSource source;
  source.SetData(ThreeTestRecords());
  source.rs->AbsolutePosition(2);  // the export starts from the first row anyway
  const std::string text = source.GetData();
  EXPECT_EQ(text,
            "<xmlpropertyloader_item><strName>test01</strName><strAddr>test02</strAddr>"
            "<strTel>test03</strTel><strFax>test04</strFax></xmlpropertyloader_item>"
            "<xmlpropertyloader_item><strName>test11</strName><strAddr>test12</strAddr>"
            "<strTel>test13</strTel><strFax>test14</strFax></xmlpropertyloader_item>"
            "<xmlpropertyloader_item><strName>test21</strName><strAddr>test22</strAddr>"
            "<strTel>test23</strTel><strFax>test24</strFax></xmlpropertyloader_item>"
            "<xmlpropertyloader_item/>");
  // The export moves the set's own cursor and leaves it past the last row, so a caller that needs
  // the former row has to go back to it.
  EXPECT_TRUE(source.rs->Eof());

  corvalen::XMLPropertyLoader walk;
  walk.XML(text);
  int records = 0;
  for (; !walk.Eof(); walk.MoveNext()) {
    EXPECT_FALSE(walk.HasProp("id")) << "record " << records;
    ++records;
  }
  // Three rows come back as four records, because the empty element at the end counts as one when
  // the text is read again.
  EXPECT_EQ(records, 4);
}

TEST(clsSourceGetData, NullValuesGiveEmptyTextAndAnEmptySetGivesNoRecord) {
  clsSource source;
  source.SetData(ThreeTestRecords());
  // SetData left the first row current, so this clears strName in row 0, the first record of the
  // export.
  source.rs->Fields().Item("strName").Value(corvalen::Null{});
  source.rs->Update();
  const std::string text = source.GetData();
  // 67 is the length of the expected start: 24 characters for the record tag, 10 for the empty
  // strName element, 25 for the strAddr element and 8 for the opening strTel tag.
  EXPECT_EQ(text.substr(0, 67),
            "<xmlpropertyloader_item><strName/><strAddr>test02</strAddr><strTel>")
      << text;

  source.rs = testing::MakeCards(0);  // MoveFirst on an empty set fails; that is ignored
  EXPECT_EQ(source.GetData(), "");
}

TEST(clsSourceGetData, AClosedRecordSetIsReportedNotExportedAsEmpty) {
  clsSource source;
  source.SetData(ThreeTestRecords());
  source.rs->Close();
  // The error reaches the caller, since an empty text would look just like the export of an open
  // set without rows.
  EXPECT_EQ(ErrorOf([&] { (void)source.GetData(); }), ErrObjectClosed);
}

TEST(clsSourceTermination, ClosesTheRecordSetThatConsumersStillHold) {
  // Outlives the source in the block, so the set can be asked for its state after the source's
  // destructor has run.
  std::shared_ptr<Recordset> held;
  {
    clsSource source;
    source.SetData(ThreeTestRecords());
    held = source.GetDataMember("");
  }
  EXPECT_EQ(held->State(), adStateClosed);

  // A consumer that fails while being told of the close does not stop termination.
  std::shared_ptr<Recordset> again;
  // Declared outside the block so that it is still active when the source closes the set. Declared
  // inside after the source, it would be destroyed first and its callback would never throw.
  RecordsetSubscription throwing;
  {
    clsSource source;
    source.SetData(ThreeTestRecords());
    again = source.rs;
    // Destructors are noexcept by default, so if this error left the source's destructor, the
    // whole test program would end.
    throwing = again->Subscribe({.reset = [] { throw corvalen::Error(5, "consumer"); }});
  }
  EXPECT_EQ(again->State(), adStateClosed);

  clsSource never;  // and a source that never had a set terminates quietly
}

}  // namespace
}  // namespace quillby
