// SPDX-License-Identifier: MIT
// AddData: appending items, turning a flat record into a list, and the list the screens build.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corvalen/xmlprops/XMLPropertyLoader.h"
#include "tests/corvalen/xmlprops/LoaderTesting.h"

namespace corvalen {
namespace {

using testing::Item;
using testing::RaisedBy;
using testing::Walk;

// One form a document can have before AddData, with what it must become. Positions count from 0,
// so a list of two gets its new item at position 2.
struct AddCase {
  const char* label;
  std::string before;
  std::string after;      // XML after one AddData
  std::int32_t position;  // the current item's position afterwards
};

// GoogleTest finds this by argument type and prints the label for a failing case, not the raw
// bytes of the struct.
void PrintTo(const AddCase& c, std::ostream* os) { *os << c.label; }

class Shapes : public ::testing::TestWithParam<AddCase> {};

// Checks the new item from both sides: it is current right after AddData, and moving to its
// expected position finds an empty item again. One MoveNext from there reaches the end, so it is
// also the last.
TEST_P(Shapes, AppendAnEmptyCurrentItem) {
  const AddCase& c = GetParam();
  XMLPropertyLoader loader;
  loader.XML(c.before);
  EXPECT_FALSE(loader.AddData());
  EXPECT_EQ(loader.XML(), c.after);
  EXPECT_EQ(loader.GetPropCnt(), 0);  // the new item is current
  loader.MoveTo(c.position);
  EXPECT_EQ(loader.GetPropCnt(), 0);
  loader.MoveNext();
  EXPECT_TRUE(loader.Eof());
}

// A flat record has its elements wrapped as item 0, and the new item follows at 1. With no
// elements there is nothing to wrap, and the new item is 0. Text and comments stay in front, so
// the "x" and "y" around a moved element join to "xy". A child that already has the item's name
// makes the document a list: it is item 0, and the property a stays outside unwrapped.
INSTANTIATE_TEST_SUITE_P(
    Forms, Shapes,
    ::testing::Values(
        AddCase{
            "list_of_two",
            "<xmlpropertyloader_item><a>1</a></xmlpropertyloader_item>"
            "<xmlpropertyloader_item><a>2</a></xmlpropertyloader_item>",
            "<xmlpropertyloader_item><a>1</a></xmlpropertyloader_item>"
            "<xmlpropertyloader_item><a>2</a></xmlpropertyloader_item><xmlpropertyloader_item/>",
            2},
        AddCase{"flat_with_properties", "<a>1</a><b>2</b>",
                "<xmlpropertyloader_item><a>1</a><b>2</b></xmlpropertyloader_item>"
                "<xmlpropertyloader_item/>",
                1},
        AddCase{"flat_without_properties", "", "<xmlpropertyloader_item/>", 0},
        AddCase{"flat_text_only", "word", "word<xmlpropertyloader_item/>", 0},
        AddCase{"flat_mixed_moves_only_elements", "x<a>1</a>y<!--c--><b>2</b>",
                "xy<!--c--><xmlpropertyloader_item><a>1</a><b>2</b></xmlpropertyloader_item>"
                "<xmlpropertyloader_item/>",
                1},
        AddCase{
            "flat_with_a_property_named_like_the_item",
            "<a>1</a><xmlpropertyloader_item>2</xmlpropertyloader_item>",
            "<a>1</a><xmlpropertyloader_item>2</xmlpropertyloader_item><xmlpropertyloader_item/>",
            1}),
    [](const auto& instance) { return std::string(instance.param.label); });

TEST(AddData, OnANewLoaderGivesOneEmptyItem) {
  XMLPropertyLoader loader;
  loader.AddData();
  EXPECT_EQ(loader.XML(), "<xmlpropertyloader_item/>");
  EXPECT_FALSE(loader.Bof());
  EXPECT_FALSE(loader.Eof());
  loader.MoveNext();
  EXPECT_TRUE(loader.Eof());
}

// The list of cards the list screen builds at start.
TEST(AddData, BuildsTheListOfCards) {
  XMLPropertyLoader loader;
  loader.XML("");
  const std::vector<std::vector<std::string>> cards = {
      {"1", "test01", "test02", "test03", "test04"},
      {"2", "test11", "test12", "test13", "test14"},
      {"3", "test21", "test22", "test23", "test24"},
  };
  const char* names[] = {"id", "strName", "strAddr", "strTel", "strFax"};
  std::vector<Item> expected;
  for (std::size_t k = 0; k < cards.size(); ++k) {
    // The first card goes into the flat record, so AddData is due just before the second and
    // third. Calling it after each card would leave an empty item at the end.
    if (k > 0) loader.AddData();
    Item item;
    for (int i = 0; i < 5; ++i) {
      // The first id is passed as a number and the other values as text. Both kinds must come out
      // as the same plain text.
      loader.Prop(names[i], k == 0 && i == 0 ? Variant(1) : Variant(cards[k][i]));
      item.emplace_back(names[i], cards[k][i]);
    }
    expected.push_back(item);
    if (k == 0) {
      EXPECT_EQ(loader.XML(),
                "<id>1</id><strName>test01</strName><strAddr>test02</strAddr>"
                "<strTel>test03</strTel><strFax>test04</strFax>");
    }
    // The AddData before this card has moved the flat first card into an item of its own, and the
    // second card filled the new one.
    if (k == 1) {
      EXPECT_EQ(
          loader.XML(),
          "<xmlpropertyloader_item><id>1</id><strName>test01</strName><strAddr>test02"
          "</strAddr><strTel>test03</strTel><strFax>test04</strFax></xmlpropertyloader_item>"
          "<xmlpropertyloader_item><id>2</id><strName>test11</strName><strAddr>test12"
          "</strAddr><strTel>test13</strTel><strFax>test14</strFax></xmlpropertyloader_item>");
    }
  }
  const std::string text = loader.XML();
  // The last place where the ending occurs must be exactly its own length before the end of the
  // text, which means that the text ends with it.
  EXPECT_EQ(text.rfind("<strFax>test24</strFax></xmlpropertyloader_item>"),
            text.size() - std::string("<strFax>test24</strFax></xmlpropertyloader_item>").size());
  EXPECT_EQ(Walk(loader), expected);

  XMLPropertyLoader other;
  other.XML(text);
  EXPECT_FALSE(other.Eof());
  EXPECT_EQ(Walk(other), expected);
  for (int i = 0; i < 3; ++i) other.MoveNext();
  EXPECT_TRUE(other.Eof());
}

// Four rounds of filling a record and adding the next give five items: ids 0 to 3, and the one the
// last AddData opened.
TEST(AddData, AfterEveryRecordLeavesAnEmptyLastItem) {
  XMLPropertyLoader loader;
  for (int k = 0; k < 4; ++k) {
    loader.Prop("id", k);
    loader.AddData();
  }
  const auto items = Walk(loader);
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[3], (Item{{"id", "3"}}));
  EXPECT_TRUE(items[4].empty());
}

TEST(AddData, SeesItemsAddedThroughProperties) {
  // The form is read from the document each time: a flat record that gains a property named
  // like the item counts as a list of that one property.
  XMLPropertyLoader loader;
  loader.Prop("a", 1);
  loader.Prop("xmlpropertyloader_item", "x");
  // The property x already has the item's name, so a is not wrapped: x becomes item 0 and the new
  // item 1.
  loader.AddData();
  EXPECT_EQ(loader.XML(),
            "<a>1</a><xmlpropertyloader_item>x</xmlpropertyloader_item><xmlpropertyloader_item/>");
  loader.MoveTo(0);
  // Item 0 holds nothing but the text "x", which is listed under the name "#text".
  EXPECT_EQ(loader.GetPropName(0), "#text");
  EXPECT_TRUE(loader.MoveTo(1));
  EXPECT_FALSE(loader.MoveTo(2));
}

TEST(AddData, KeepsTheOldItemListOfAnAssignment) {
  // mobjItems is a snapshot: an item nested in a property stays an item after the property
  // is overwritten, and the cursor can still reach it.
  XMLPropertyLoader loader;
  loader.XML("<a><xmlpropertyloader_root><b>2</b></xmlpropertyloader_root></a>");
  // Overwriting a takes the nested record out of the document, but not out of the loader's list of
  // items.
  loader.Prop("a", "gone");
  EXPECT_EQ(loader.XML(), "<a>gone</a>");
  loader.MoveNext();
  EXPECT_FALSE(loader.Eof());
  EXPECT_EQ(loader.Prop("b"), "2");
  // The write goes to the item that is no longer part of the document, so the XML stays as it was.
  loader.Prop("c", "3");
  EXPECT_EQ(loader.XML(), "<a>gone</a>");
}

TEST(AddData, FailsWithoutChangesWhenTheItemTagChangedUnderALoadedList) {
  const std::string list =
      "<xmlpropertyloader_item><a>1</a></xmlpropertyloader_item>"
      "<xmlpropertyloader_item><a>2</a></xmlpropertyloader_item>";
  XMLPropertyLoader loader;
  loader.XML(list);
  // Moves to the second item, so that the "2" read at the end shows that the failed call left the
  // cursor in place as well.
  loader.MoveNext();
  loader.ItemTag("row");
  EXPECT_EQ(RaisedBy([&] { loader.AddData(); }).number, testing::kErrDom);
  EXPECT_EQ(loader.XML(), list);
  EXPECT_EQ(loader.Prop("a"), "2");
}

TEST(AddData, WithAnInvalidItemTagFailsWithoutChanges) {
  XMLPropertyLoader loader;
  loader.XML("<a>1</a>");
  // Spaces are not allowed in an XML element name, so no item can be created. The flat record must
  // not have been wrapped by the time this fails.
  loader.ItemTag("not a name");
  EXPECT_EQ(RaisedBy([&] { loader.AddData(); }).number, testing::kErrDom);
  EXPECT_EQ(loader.XML(), "<a>1</a>");
  EXPECT_EQ(loader.Prop("a"), "1");
}

TEST(AddData, AfterTheRootTagChangedFindsNoItem) {
  XMLPropertyLoader loader;
  loader.XML("<a>1</a>");
  loader.ItemsTag("other");
  loader.AddData();  // appended to the root, which the new list path does not name
  EXPECT_EQ(loader.XML(), "<a>1</a><xmlpropertyloader_item/>");
  // With the list path naming another root no item is found, so there is no current record, and
  // reading a property raises an error even though a is still in the document.
  EXPECT_TRUE(loader.Bof());
  EXPECT_EQ(RaisedBy([&] { (void)loader.Prop("a"); }), testing::kOffItems);
}

}  // namespace
}  // namespace corvalen
