// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "tests/quillby/source/RecordsetFixture.h"

namespace quillby {
namespace {

using corvalen::Variant;
using testing::ErrorOf;
using testing::MakeCards;

// Pins down how the fields of a Recordset behave: the schema that Append builds, lookup by name or
// index, conversion of written values, and cell reads by row and column. Every case but the append
// refusals starts from MakeCards, which opens a five-column set and makes its first row current
// when it has rows. Raised errors are compared as numbers through ErrorOf, where 0 means that
// nothing was raised. Row and field indexes count from 0, while AbsolutePosition counts from 1.
TEST(RecordsetFields, AppendKeepsNameTypeSizeAndAttributesInOrder) {
  auto rs = MakeCards(0);
  struct Expected {
    const char* name;
    DataTypeEnum type;
    std::int32_t size;
  };
  const std::vector<Expected> schema = {{"id", adInteger, 0},
                                        {"strName", adBSTR, 255},
                                        {"strAddr", adBSTR, 255},
                                        {"strTel", adBSTR, 15},
                                        {"strFax", adBSTR, 15}};
  // Fatal when it fails, because the loop asks for fields 0 to 4 and Item raises for an index that
  // does not exist.
  ASSERT_EQ(rs->Fields().Count(), 5);
  for (std::int32_t i = 0; i < 5; ++i) {
    const Field field = rs->Fields().Item(i);
    EXPECT_EQ(field.Name(), schema[i].name);
    EXPECT_EQ(field.Type(), schema[i].type);
    EXPECT_EQ(field.DefinedSize(), schema[i].size);
    EXPECT_EQ(field.Attributes(), adFldUnspecified);
    EXPECT_EQ(rs->Fields().IndexOf(schema[i].name), i);
  }
}

TEST(RecordsetFields, NamesIgnoreAsciiCaseAndUnknownNamesRaise) {
  auto rs = MakeCards(1);
  EXPECT_EQ(rs->Fields().Item("STRNAME").Value(), Variant("name0"));
  EXPECT_EQ(rs->Fields().Item("Id").Name(), "id");
  EXPECT_EQ(ErrorOf([&] { (void)rs->Fields().Item("strMail"); }), ErrItemNotFound);
  // Five fields make 4 the last valid index, so 5 and -1 lie just outside either end. Item raises
  // for them as for an unknown name, whereas IndexOf reports a miss as -1.
  EXPECT_EQ(ErrorOf([&] { (void)rs->Fields().Item(5); }), ErrItemNotFound);
  EXPECT_EQ(ErrorOf([&] { (void)rs->Fields().Item(-1); }), ErrItemNotFound);
  EXPECT_EQ(rs->Fields().IndexOf("nothing"), -1);
}

TEST(RecordsetFields, AppendRefusesDuplicatesEmptyNamesAndOtherTypes) {
  Recordset rs;
  rs.Fields().Append("id", adInteger);
  // Differs from the existing "id" in case alone, so the duplicate check has to ignore case just
  // as the lookup does.
  EXPECT_EQ(ErrorOf([&] { rs.Fields().Append("ID", adBSTR, 10); }), ErrObjectInCollection);
  EXPECT_EQ(ErrorOf([&] { rs.Fields().Append("", adBSTR, 10); }), ErrArgument);
  EXPECT_EQ(ErrorOf([&] { rs.Fields().Append("when", static_cast<DataTypeEnum>(7), 8); }),
            ErrArgument);
  // Still the first field alone: a refused Append adds nothing.
  EXPECT_EQ(rs.Fields().Count(), 1);
}

// What an integer field stores for a written value, or the error it raises.
struct IntegerCase {
  const char* label;
  Variant written;
  std::int64_t stored;  // ignored when error != 0 or null
  std::int32_t error;
  // Marks written values that leave the field null without an error; stored is then not compared.
  bool null = false;
};

// Halves go to the even neighbour, so "2.5" gives 2, "3.5" gives 4 and -1.5 gives -2. Text has to
// be a number as a whole: blanks around it are accepted, letters after it are not.
TEST(RecordsetFields, IntegerFieldConvertsOrRefusesWhatIsWritten) {
  // Kept in 64 bits so that max + 1 and min - 1 in the table can be formed without overflowing.
  const std::int64_t max = std::numeric_limits<std::int32_t>::max();
  const std::int64_t min = std::numeric_limits<std::int32_t>::min();
  const std::vector<IntegerCase> cases = {
      {"integer", Variant(41), 41, 0},
      {"short", Variant(static_cast<std::int16_t>(32767)), 32767, 0},
      {"decimal text", Variant("12"), 12, 0},
      {"text with blanks", Variant(" 42 "), 42, 0},
      {"negative text", Variant("-7"), -7, 0},
      {"plus sign", Variant("+3"), 3, 0},
      {"two signs", Variant("+-3"), 0, ErrTypeMismatch},
      {"fraction text rounds to even", Variant("2.5"), 2, 0},
      {"fraction text rounds up", Variant("3.5"), 4, 0},
      {"double", Variant(-1.5), -2, 0},
      {"True", Variant(true), -1, 0},
      {"False", Variant(false), 0, 0},
      {"largest", Variant(std::to_string(max)), max, 0},
      {"smallest", Variant(min), min, 0},
      {"letters", Variant("abc"), 0, ErrTypeMismatch},
      {"number then letters", Variant("12ab"), 0, ErrTypeMismatch},
      {"empty text", Variant(""), 0, ErrTypeMismatch},
      {"id text with leading zero", Variant("01"), 1, 0},
      {"one past largest", Variant(std::to_string(max + 1)), 0, corvalen::ErrOverflow},
      {"one below smallest", Variant(min - 1), 0, corvalen::ErrOverflow},
      {"beyond 64 bits", Variant("99999999999999999999"), 0, corvalen::ErrOverflow},
      {"huge double", Variant(1e300), 0, corvalen::ErrOverflow},
      {"null", Variant(corvalen::Null{}), 0, 0, true},
      {"empty", Variant(), 0, 0, true},
  };
  auto rs = MakeCards(1);
  Field id = rs->Fields().Item("id");
  for (const auto& c : cases) {
    // No case stores 77, so reading it back after a refused write proves that the field was left
    // alone.
    id.Value(77);
    EXPECT_EQ(ErrorOf([&] { id.Value(c.written); }), c.error) << c.label;
    const Variant now = id.Value();
    if (c.error != 0) {
      EXPECT_EQ(now, Variant(77)) << c.label << ": a refused value leaves the old one";
    } else if (c.null) {
      EXPECT_TRUE(now.IsNull()) << c.label;
    } else {
      EXPECT_EQ(now, Variant(c.stored)) << c.label;
    }
  }
}

TEST(RecordsetFields, TextFieldStoresTheTextFormWholeBeyondItsDefinedSize) {
  auto rs = MakeCards(1);
  // 300 characters against a defined size of 15, so any cutting to that size would show below.
  const std::string longTel(300, '9');
  const std::string japanese = "東京都千代田区丸の内一丁目一番一号 電話番号の長い説明";
  rs->Fields().Item("strTel").Value(longTel);
  rs->Fields().Item("strFax").Value(japanese);
  rs->Fields().Item("strName").Value(12);
  rs->Fields().Item("strAddr").Value(corvalen::Null{});
  rs->Update();
  // With a single row this goes to EOF, and MoveFirst then brings the row back, so the values read
  // below have survived leaving it.
  rs->MoveNext();
  rs->MoveFirst();
  EXPECT_EQ(rs->Fields().Item("strTel").Value().AsString(), longTel);
  EXPECT_EQ(rs->Fields().Item("strFax").Value().AsString(), japanese);
  EXPECT_EQ(rs->Fields().Item("strName").Value(), Variant("12"));
  EXPECT_TRUE(rs->Fields().Item("strAddr").Value().IsNull());
  EXPECT_EQ(rs->CellValue(0, 3).AsString(), longTel);
}

TEST(RecordsetFields, CellValueReadsAnyRowWithoutMovingTheCursor) {
  auto rs = MakeCards(3);
  rs->AbsolutePosition(2);
  EXPECT_EQ(rs->CellValue(0, 1), Variant("name0"));
  EXPECT_EQ(rs->CellValue(2, 0), Variant(2));
  // Column 4 is strFax, which MakeCards leaves unwritten.
  EXPECT_TRUE(rs->CellValue(2, 4).IsNull());
  EXPECT_EQ(rs->AbsolutePosition(), 2);
  // With three rows and five columns, each pair puts one coordinate just past an end and keeps the
  // other valid.
  for (const std::pair<int, int>& cell :
       std::vector<std::pair<int, int>>{{3, 0}, {-1, 0}, {0, 5}, {0, -1}}) {
    EXPECT_EQ(ErrorOf([&] { (void)rs->CellValue(cell.first, cell.second); }), ErrArgument)
        << cell.first << "," << cell.second;
  }
}

}  // namespace
}  // namespace quillby
