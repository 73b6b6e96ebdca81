// SPDX-License-Identifier: MIT
// Property access: reading, writing, searching and listing the properties of the current item.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "corvalen/xmlprops/XMLPropertyLoader.h"
#include "tests/corvalen/xmlprops/LoaderTesting.h"

namespace corvalen {
namespace {

using testing::kBlankName;
using testing::kErrDom;
using testing::kOffItems;
using testing::RaisedBy;

// Covers a loader that was given no text. The write of "id" has to create both the document and
// the property, and XML() then returns the property alone, without the root element around it.
TEST(Properties, ANewLoaderStartsAFlatDocumentOnFirstAccess) {
  XMLPropertyLoader loader;
  loader.Prop("id", 1);
  EXPECT_EQ(loader.GetPropCnt(), 1);
  EXPECT_EQ(loader.XML(), "<id>1</id>");

  // Four first accesses that add no property, the last of them one that raises an error. Each runs
  // on its own loader, since the first access leaves a document behind and would hide whether the
  // next one creates it.
  for (const auto& start : std::vector<std::function<void(XMLPropertyLoader&)>>{
           [](XMLPropertyLoader& l) { EXPECT_EQ(l.GetPropCnt(), 0); },
           [](XMLPropertyLoader& l) { EXPECT_FALSE(l.HasProp("id")); },
           [](XMLPropertyLoader& l) { EXPECT_EQ(l.GetPropName(0), ""); },
           [](XMLPropertyLoader& l) { EXPECT_EQ(RaisedBy([&] { l.Prop(""); }), kBlankName); },
       }) {
    XMLPropertyLoader fresh;
    start(fresh);
    EXPECT_FALSE(fresh.Eof());  // a document now exists, the root its one item
    EXPECT_EQ(fresh.XML(), "");
  }
}

// A read is not free of side effects: the missing name is appended after the existing properties,
// so the count goes from 1 to 2 and "id" stands at index 1. HasProp is the way to ask without
// changing the document.
TEST(Properties, ReadingAMissingPropertyCreatesItEmpty) {
  XMLPropertyLoader loader;
  loader.XML("<a>1</a>");
  EXPECT_EQ(loader.Prop("id"), "");
  EXPECT_EQ(loader.GetPropCnt(), 2);
  EXPECT_EQ(loader.GetPropName(1), "id");
  EXPECT_EQ(loader.XML(), "<a>1</a><id/>");
}

TEST(Properties, WritingKeepsThePositionOfAnExistingOneAndAppendsANewOne) {
  XMLPropertyLoader loader;
  loader.XML("<a>1</a><b>2</b>");
  loader.Prop("a", "x");
  loader.Prop("c", "3");
  EXPECT_EQ(loader.XML(), "<a>x</a><b>2</b><c>3</c>");
  // Writing an empty value keeps the property: "b" stays in second place as an empty element and
  // is not removed.
  loader.Prop("b", "");
  EXPECT_EQ(loader.XML(), "<a>x</a><b/><c>3</c>");
}

// Duplicates count as separate properties, but access by name stops at the first, so the write of
// "9" leaves the second "id" at 2. "ID" matches neither and is appended as a third.
TEST(Properties, NamesAreCaseSensitiveAndTheFirstOfTwoWins) {
  XMLPropertyLoader loader;
  loader.XML("<id>1</id><id>2</id>");
  EXPECT_EQ(loader.GetPropCnt(), 2);
  EXPECT_EQ(loader.Prop("id"), "1");
  loader.Prop("id", "9");
  EXPECT_EQ(loader.XML(), "<id>9</id><id>2</id>");
  EXPECT_FALSE(loader.HasProp("ID"));
  loader.Prop("ID", "3");
  EXPECT_EQ(loader.XML(), "<id>9</id><id>2</id><ID>3</ID>");
}

TEST(Properties, WritingReplacesTheWholeContent) {
  XMLPropertyLoader loader;
  loader.XML("<a>x<b>y</b><!--c-->z</a>");
  EXPECT_EQ(loader.Prop("a"), "xyz");  // all text inside, concatenated; comments are not text
  loader.Prop("a", "new");
  EXPECT_EQ(loader.XML(), "<a>new</a>");
}

TEST(Properties, HasPropSearchesWithoutCreating) {
  XMLPropertyLoader loader;
  loader.XML("x<a/><!--c-->");
  EXPECT_TRUE(loader.HasProp("a"));
  EXPECT_TRUE(loader.HasProp("#text"));
  EXPECT_TRUE(loader.HasProp("#comment"));
  EXPECT_FALSE(loader.HasProp("b"));
  EXPECT_FALSE(loader.HasProp(""));
  // Still the text, the element and the comment: the two failed searches added nothing, where a
  // read by Prop would have appended "b".
  EXPECT_EQ(loader.GetPropCnt(), 3);
}

TEST(Properties, GetPropNameOutsideTheRangeIsEmpty) {
  XMLPropertyLoader loader;
  loader.XML("<a/><b/>");
  EXPECT_EQ(loader.GetPropName(0), "a");
  EXPECT_EQ(loader.GetPropName(1), "b");
  // The nearest indexes outside 0..1, then both ends of the 16-bit index type. All give an empty
  // name and raise no error.
  for (std::int16_t i :
       {std::int16_t{-1}, std::int16_t{2}, std::numeric_limits<std::int16_t>::min(),
        std::numeric_limits<std::int16_t>::max()}) {
    EXPECT_EQ(loader.GetPropName(i), "") << i;
  }
}

TEST(Properties, ValuesTakeTheirTextForm) {
  struct Case {
    Variant value;
    std::string text;
  };
  // An empty Variant and Null both become empty text, and a boolean is written with a capital
  // letter. 1 << 40 needs more than 32 bits, so a narrower conversion would lose it.
  const std::vector<Case> cases = {
      {Variant("text"), "text"},
      {Variant(), ""},
      {Variant(Null{}), ""},
      {Variant(42), "42"},
      {Variant(-7), "-7"},
      {Variant(std::int64_t{1} << 40), "1099511627776"},
      {Variant(true), "True"},
      {Variant(0.5), "0.5"},
      {Variant(std::string("山田")), "山田"},
  };
  for (const Case& c : cases) {
    XMLPropertyLoader loader;
    loader.Prop("v", c.value);
    EXPECT_EQ(loader.Prop("v"), c.text);
  }
}

// A value survives the trip through the text exactly, white space and line ends included.
TEST(Properties, ValuesSurviveTheText) {
  // An XML parser turns a literal "\r\n" or "\r" into "\n", so a carriage return only survives if
  // it is written as a character reference. "]]>" may not stand unescaped in text, and "&amp;"
  // must come back as five characters, not as "&".
  const std::vector<std::string> values = {
      " ",        "  lead", "trail  ", "\r\n", "a\r\nb",       "a\rb",  "\t",  "\n\n",
      " \r\n\t ", "<&>\"'", "]]>",     "a  b", "山田\r\n太郎", "&amp;", "x\n", "",
  };
  // The value stands between two other properties, so white space that turned into a text node of
  // its own, or a property that got lost, would change the count of 3.
  for (const std::string& value : values) {
    XMLPropertyLoader sender;
    sender.Prop("id", 1);
    sender.Prop("v", value);
    sender.Prop("w", "after");
    XMLPropertyLoader receiver;
    receiver.XML(sender.XML());
    EXPECT_EQ(receiver.Prop("v"), value) << sender.XML();
    EXPECT_EQ(receiver.GetPropCnt(), 3) << sender.XML();
    EXPECT_EQ(receiver.XML(), sender.XML());
  }
}

TEST(Properties, RefuseWhatTheDocumentCannotHoldBeforeCreatingAnything) {
  XMLPropertyLoader loader;
  loader.XML("<a>1</a>");
  // In order: an embedded NUL (the length 3 keeps the literal from ending there), a control
  // character, a byte that UTF-8 never uses, a two-byte sequence cut short, an encoded surrogate,
  // and U+FFFE, which XML excludes.
  for (const std::string& value :
       {std::string("a\0b", 3), std::string("\x01"), std::string("\xff"), std::string("\xc3"),
        std::string("\xed\xa0\x80"), std::string("\xef\xbf\xbe")}) {
    EXPECT_EQ(RaisedBy([&] { loader.Prop("b", value); }).number, kErrDom);
  }
  // Reads are tried as well as writes because a read of a missing name would create it. "#text" is
  // refused here since the document has no text node to find, and "p:q:-r" because the part after
  // its last colon starts with a dash.
  for (const std::string& name :
       {std::string("1a"), std::string("a b"), std::string("<a>"), std::string("#text"),
        std::string("a/b"), std::string(50'001, 'n'), std::string("p:q:-r")}) {
    EXPECT_EQ(RaisedBy([&] { loader.Prop(name); }).number, kErrDom) << name.substr(0, 20);
    EXPECT_EQ(RaisedBy([&] { loader.Prop(name, "x"); }).number, kErrDom) << name.substr(0, 20);
  }
  EXPECT_EQ(loader.XML(), "<a>1</a>");
  // Names XML allows are fine, Japanese and prefixed ones included.
  loader.Prop("名前", "山田");
  loader.Prop("p:x", "1");
  loader.Prop("_a-b.c", "2");
  loader.Prop("p:q:r", "3");
  EXPECT_EQ(loader.XML(),
            "<a>1</a><名前>山田</名前><p:x>1</p:x><_a-b.c>2</_a-b.c><p:q:r>3</p:q:r>");
  // The prefixes are declared nowhere in the text, yet it loads again and the names are found with
  // their colons.
  XMLPropertyLoader receiver;
  receiver.XML(loader.XML());
  EXPECT_EQ(receiver.Prop("p:x"), "1");
  EXPECT_EQ(receiver.Prop("p:q:r"), "3");
}

TEST(Properties, NodesOfOtherKindsAreProperties) {
  XMLPropertyLoader loader;
  loader.XML("text<!--note--><?pi data?><![CDATA[raw]]>");
  EXPECT_EQ(loader.GetPropCnt(), 4);
  EXPECT_EQ(loader.GetPropName(0), "#text");
  EXPECT_EQ(loader.GetPropName(1), "#comment");
  EXPECT_EQ(loader.GetPropName(2), "pi");
  EXPECT_EQ(loader.GetPropName(3), "#cdata-section");
  EXPECT_EQ(loader.Prop("#comment"), "note");
  EXPECT_EQ(loader.Prop("pi"), "data");
  // These names reach nodes that already exist and change their content in place, so each keeps
  // its kind and position. The section takes "a<b" without escaping.
  loader.Prop("#text", "new");
  loader.Prop("#cdata-section", "a<b");
  loader.Prop("#comment", "other");
  EXPECT_EQ(loader.XML(), "new<!--other--><?pi data?><![CDATA[a<b]]>");
  // One section cannot hold its own end: two would come back as two properties.
  EXPECT_EQ(RaisedBy([&] { loader.Prop("#cdata-section", "a]]>b"); }).number, kErrDom);
  // XML allows no "--" inside a comment, and "?>" would end the instruction early.
  EXPECT_EQ(RaisedBy([&] { loader.Prop("#comment", "a--b"); }).number, kErrDom);
  EXPECT_EQ(RaisedBy([&] { loader.Prop("pi", "?>"); }).number, kErrDom);
}

// The 16-bit counter: 32,768 properties overflow only when the name is missing, more always.
TEST(Properties, SearchingPastTheSixteenBitCounterOverflows) {
  // Gives count + 1 properties, with "last" at index count.
  auto loaderWith = [](int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "<p/>";
    text += "<last/>";
    auto loader = std::make_unique<XMLPropertyLoader>();
    loader->XML(text);
    return loader;
  };
  // The indexes run from 0 to 32,767, the largest signed 16-bit value. "last" is found at that
  // index, while a missing name needs one step more and overflows. The count itself goes past 16
  // bits, and it is unchanged after the failed read.
  auto exactly = loaderWith(32767);  // + <last/> = 32,768
  EXPECT_EQ(exactly->GetPropCnt(), 32768);
  EXPECT_EQ(exactly->Prop("p"), "");
  EXPECT_TRUE(exactly->HasProp("last"));
  EXPECT_EQ(RaisedBy([&] { (void)exactly->HasProp("missing"); }).number, ErrOverflow);
  EXPECT_EQ(RaisedBy([&] { (void)exactly->Prop("missing"); }).number, ErrOverflow);
  EXPECT_EQ(exactly->GetPropCnt(), 32768);
  EXPECT_EQ(exactly->GetPropName(32767), "last");

  // With 32,769 properties even "p", the very first one, raises the overflow, so it does not
  // depend on how far the search would have to go.
  auto more = loaderWith(32768);
  EXPECT_EQ(RaisedBy([&] { (void)more->HasProp("p"); }).number, ErrOverflow);
  EXPECT_EQ(RaisedBy([&] { (void)more->Prop("p"); }).number, ErrOverflow);
  EXPECT_EQ(RaisedBy([&] { more->Prop("p", 1); }).number, ErrOverflow);
  EXPECT_EQ(more->GetPropCnt(), 32769);

  auto below = loaderWith(32766);  // 32,767: a missing name is created, the 32,768th
  EXPECT_EQ(below->Prop("added"), "");
  EXPECT_EQ(below->GetPropCnt(), 32768);
  EXPECT_EQ(RaisedBy([&] { (void)below->Prop("another"); }).number, ErrOverflow);
}

// The loader stands on an item here, so the position check passes and the blank name is what
// fails, for reads and writes alike.
TEST(Properties, BlankNameFailsAfterTheGuard) {
  XMLPropertyLoader loader;
  loader.XML("<a/>");
  EXPECT_EQ(RaisedBy([&] { (void)loader.Prop(""); }), kBlankName);
  EXPECT_EQ(RaisedBy([&] { loader.Prop("", 1); }), kBlankName);
  EXPECT_EQ(loader.XML(), "<a/>");
}

// A write checks what a read checks first, in the same order, and only then the value.
TEST(Properties, AWriteChecksTheGuardBeforeTheValue) {
  XMLPropertyLoader loader;
  loader.XML("<a/>");
  loader.MoveNext();  // off the items
  const std::string cannotHold("\x01");
  const std::string tooLong(10'000'001, 'v');
  // Off the items, the position error comes before both the blank name and the value, whichever
  // value is passed.
  for (const std::string* value : {&cannotHold, &tooLong}) {
    EXPECT_EQ(RaisedBy([&] { loader.Prop("b", *value); }), kOffItems);
    EXPECT_EQ(RaisedBy([&] { loader.Prop("", *value); }), kOffItems);
  }
  // Back on the item, the next check shows: a blank name wins over the bad value, and only with a
  // usable name does the value raise its own error. "b" is not created by the refused write.
  loader.MoveTo(0);
  EXPECT_EQ(RaisedBy([&] { loader.Prop("", cannotHold); }), kBlankName);
  EXPECT_EQ(RaisedBy([&] { loader.Prop("b", cannotHold); }).number, kErrDom);
  EXPECT_EQ(loader.XML(), "<a/>");
}

}  // namespace
}  // namespace corvalen
