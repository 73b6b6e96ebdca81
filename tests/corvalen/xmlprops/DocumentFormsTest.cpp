// SPDX-License-Identifier: MIT
// Assigning and reading XML: which form a text takes, what it holds and what comes back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corvalen/xmlprops/XMLPropertyLoader.h"
#include "tests/corvalen/xmlprops/LoaderTesting.h"

namespace corvalen {
namespace {

using testing::IsLoadFailedWithReason;
using testing::kLoadFailedAlone;
using testing::RaisedBy;
using testing::Walk;

// A flat record of five properties. It has several top elements, so it does not parse as a
// document until it is wrapped in a root.
const std::string kCard =
    "<id>3</id><strName>test21</strName><strAddr>test22</strAddr><strTel>test23</strTel>"
    "<strFax>test24</strFax>";
// Two items side by side, the plain list form. The ids differ, so a test can tell which item it
// reads.
const std::string kTwoItems =
    "<xmlpropertyloader_item><id>1</id><strName>test01</strName></xmlpropertyloader_item>"
    "<xmlpropertyloader_item><id>2</id><strName>test11</strName></xmlpropertyloader_item>";

struct FormCase {
  const char* label;
  std::string input;
  std::size_t items;      // 1 for a flat record; a list's item count otherwise
  std::int32_t count;     // properties of the first item
  std::string firstName;  // GetPropName(0) of the first item
  std::string firstText;  // the text of that property
  // Differs from the input where reading or writing normalizes it: white space between elements
  // goes, an empty element is written short, and attribute values get double quotes.
  std::string back;       // XML read back
};

// Prints the label, so a failure names its case instead of dumping the whole text.
void PrintTo(const FormCase& c, std::ostream* os) { *os << c.label; }

class Forms : public ::testing::TestWithParam<FormCase> {};

TEST_P(Forms, TakeTheirFormAndReadBack) {
  const FormCase& c = GetParam();
  XMLPropertyLoader loader;
  loader.XML(c.input);
  // Even the empty text gives one item, which has no properties, so in each of these cases the
  // cursor starts on an item.
  EXPECT_FALSE(loader.Bof());
  EXPECT_FALSE(loader.Eof());
  EXPECT_EQ(loader.GetPropCnt(), c.count);
  EXPECT_EQ(loader.GetPropName(0), c.firstName);
  // An empty name stands for an item without properties, where there is no text to read.
  if (!c.firstName.empty()) {
    EXPECT_EQ(loader.Prop(c.firstName), c.firstText);
  }
  EXPECT_EQ(loader.XML(), c.back);
  EXPECT_EQ(Walk(loader).size(), c.items);
}

// One item element alone is a well-formed document with a root other than the items tag, so it
// stays flat and the element becomes its one property. Two of them side by side need wrapping and
// become a list of 2. A text that already has the items tag as its root becomes a list if it holds
// an item, even a single one, and is flat otherwise. In a flat text a nested element with the
// root's name counts as a further item, which is why "<a><xmlpropertyloader_root>..." gives 2
// items.
INSTANTIATE_TEST_SUITE_P(
    Texts, Forms,
    ::testing::Values(
        FormCase{"empty", "", 1, 0, "", "", ""},
        FormCase{"white_space_only", " \r\n\t  ", 1, 0, "", "", ""},
        FormCase{"single_element", "<id>5</id>", 1, 1, "id", "5", "<id>5</id>"},
        FormCase{"card", kCard, 1, 5, "id", "3", kCard},
        FormCase{"plain_word", "hello", 1, 1, "#text", "hello", "hello"},
        FormCase{"two_items", kTwoItems, 2, 2, "id", "1", kTwoItems},
        FormCase{"one_item_alone_is_flat",
                 "<xmlpropertyloader_item><id>1</id></xmlpropertyloader_item>", 1, 1,
                 "xmlpropertyloader_item", "1",
                 "<xmlpropertyloader_item><id>1</id></xmlpropertyloader_item>"},
        FormCase{"whole_document_list",
                 "<xmlpropertyloader_root><xmlpropertyloader_item><id>1</id>"
                 "</xmlpropertyloader_item></xmlpropertyloader_root>",
                 1, 1, "id", "1", "<xmlpropertyloader_item><id>1</id></xmlpropertyloader_item>"},
        FormCase{"declaration_and_list",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xmlpropertyloader_root>"
                 "<xmlpropertyloader_item><id>1</id></xmlpropertyloader_item>"
                 "<xmlpropertyloader_item/></xmlpropertyloader_root>",
                 2, 1, "id", "1",
                 "<xmlpropertyloader_item><id>1</id></xmlpropertyloader_item>"
                 "<xmlpropertyloader_item/>"},
        FormCase{"root_attributes_stay_out_of_the_text",
                 "<xmlpropertyloader_root a=\"1\"><xmlpropertyloader_item/>"
                 "<xmlpropertyloader_item><x/></xmlpropertyloader_item></xmlpropertyloader_root>",
                 2, 0, "", "",
                 "<xmlpropertyloader_item/><xmlpropertyloader_item><x/></xmlpropertyloader_item>"},
        // Whole documents whose markup could mislead a quick look: each parses by itself.
        FormCase{"whole_document_then_comment",
                 "<xmlpropertyloader_root><xmlpropertyloader_item><id>1</id>"
                 "</xmlpropertyloader_item></xmlpropertyloader_root>\n<!--c-->\n",
                 1, 1, "id", "1", "<xmlpropertyloader_item><id>1</id></xmlpropertyloader_item>"},
        FormCase{"whole_document_with_markup_in_quotes_and_sections",
                 "<xmlpropertyloader_root q='/>' r=\"/\"><![CDATA[</x><y>]]>"
                 "<!--</a><b>--><?p </a><b>?><xmlpropertyloader_item/>"
                 "<xmlpropertyloader_item><id>2</id></xmlpropertyloader_item>"
                 "</xmlpropertyloader_root>",
                 2, 0, "", "",
                 "<![CDATA[</x><y>]]><!--</a><b>--><?p </a><b>?><xmlpropertyloader_item/>"
                 "<xmlpropertyloader_item><id>2</id></xmlpropertyloader_item>"},
        FormCase{"first_element_then_another", "<a q='>'><b/></a><c/>", 1, 2, "a", "",
                 "<a q=\"&gt;\"><b/></a><c/>"},
        FormCase{"empty_root_is_flat", "<xmlpropertyloader_root/>", 1, 0, "", "", ""},
        FormCase{"whole_flat_record_is_flat",
                 "<xmlpropertyloader_root><id>1</id><name>a</name></xmlpropertyloader_root>", 1, 2,
                 "id", "1", "<id>1</id><name>a</name>"},
        FormCase{"indented", "\n  <id>1</id>\n\t<name> a b </name>\r\n", 1, 2, "id", "1",
                 "<id>1</id><name> a b </name>"},
        FormCase{"indented_list",
                 "<xmlpropertyloader_item>\n  <id>1</id>\n</xmlpropertyloader_item>\n"
                 "<xmlpropertyloader_item>\n  <id>2</id>\n</xmlpropertyloader_item>\n",
                 2, 1, "id", "1",
                 "<xmlpropertyloader_item><id>1</id></xmlpropertyloader_item>"
                 "<xmlpropertyloader_item><id>2</id></xmlpropertyloader_item>"},
        FormCase{"text_then_element", "x<a/>", 1, 2, "#text", "x", "x<a/>"},
        FormCase{"comment_first", "<!--c--><id>1</id>", 1, 2, "#comment", "c",
                 "<!--c--><id>1</id>"},
        FormCase{"cdata", "<a><![CDATA[<x>&]]></a>", 1, 1, "a", "<x>&", "<a><![CDATA[<x>&]]></a>"},
        FormCase{"empty_element_written_short", "<a></a><b>1</b>", 1, 2, "a", "", "<a/><b>1</b>"},
        FormCase{"escapes", "<a q='\"'>x &amp; y &lt; z &gt; &#65;</a>", 1, 1, "a", "x & y < z > A",
                 "<a q=\"&quot;\">x &amp; y &lt; z &gt; A</a>"},
        FormCase{"japanese", "<名前>山田 太郎</名前><住所>東京都</住所>", 1, 2, "名前", "山田 太郎",
                 "<名前>山田 太郎</名前><住所>東京都</住所>"},
        FormCase{"nested_root_name_is_a_further_item",
                 "<a><xmlpropertyloader_root><b>2</b></xmlpropertyloader_root></a>", 2, 1, "a", "2",
                 "<a><xmlpropertyloader_root><b>2</b></xmlpropertyloader_root></a>"},
        // Child nodes of every kind count: every section is a property of its own.
        FormCase{"adjacent_cdata_sections", "<![CDATA[x]]><![CDATA[y]]>", 1, 2, "#cdata-section",
                 "x", "<![CDATA[x]]><![CDATA[y]]>"},
        FormCase{"cdata_sections_parted_by_white_space", "<![CDATA[x]]> \r\n<![CDATA[y]]>", 1, 2,
                 "#cdata-section", "x", "<![CDATA[x]]><![CDATA[y]]>"},
        FormCase{"text_cdata_text", "a<![CDATA[b]]>c", 1, 3, "#text", "a", "a<![CDATA[b]]>c"},
        FormCase{"an_element_of_adjacent_sections", "<v><![CDATA[x]]><![CDATA[y]]></v>", 1, 1, "v",
                 "xy", "<v><![CDATA[x]]><![CDATA[y]]></v>"},
        // A whole document takes the list path: the item under a deeper root is the one item.
        FormCase{"an_item_only_under_a_deeper_root",
                 "<xmlpropertyloader_root><a><xmlpropertyloader_root><xmlpropertyloader_item>"
                 "<id>1</id></xmlpropertyloader_item></xmlpropertyloader_root></a>"
                 "</xmlpropertyloader_root>",
                 1, 1, "id", "1",
                 "<a><xmlpropertyloader_root><xmlpropertyloader_item><id>1</id>"
                 "</xmlpropertyloader_item></xmlpropertyloader_root></a>"},
        FormCase{"white_space_values_kept_by_references",
                 "<a>&#32;</a><b>&#13;&#10;</b><c> x&#13;\n</c>", 1, 3, "a", " ",
                 "<a>&#32;</a><b>&#13;&#10;</b><c> x&#13;\n</c>"}),
    [](const auto& instance) { return std::string(instance.param.label); });

// XML returns the text without its root, and the root was all that marked a single item as a list.
// Assigning that text again therefore gives a flat record with one property named like the item
// tag. The text survives the round trip, the form does not.
TEST(Forms, AnItemTextOfOneItemComesBackFlat) {
  XMLPropertyLoader list;
  list.XML(
      "<xmlpropertyloader_root><xmlpropertyloader_item><id>1</id></xmlpropertyloader_item>"
      "</xmlpropertyloader_root>");
  XMLPropertyLoader again;
  again.XML(list.XML());
  EXPECT_EQ(again.GetPropName(0), "xmlpropertyloader_item");
  EXPECT_EQ(again.Prop("xmlpropertyloader_item"), "1");
}

TEST(Forms, OtherTagsDecideTheForm) {
  XMLPropertyLoader loader;
  loader.ItemTag("row");
  // Only the item tag has changed so far. The two rows need wrapping, and the first child's name
  // matches the new tag, so they load as a list.
  loader.XML("<row><a>1</a></row><row><a>2</a></row>");
  EXPECT_EQ(Walk(loader).size(), 2u);
  // Relies on Walk leaving the cursor on the first row after it has visited both.
  EXPECT_EQ(loader.Prop("a"), "1");

  loader.ItemsTag("rows");
  loader.XML("<rows><row><a>1</a></row></rows>");
  // Finding "a" shows that the text was read as a list. As a flat record its only property would
  // be "row".
  EXPECT_EQ(loader.Prop("a"), "1");
  EXPECT_EQ(loader.ItemsTag(), "rows");

  loader.ItemsTag("");  // ignored
  loader.ItemTag("");
  EXPECT_EQ(loader.ItemsTag(), "rows");
  EXPECT_EQ(loader.ItemTag(), "row");
}

// "<rows >" names an element "rows": paths built from such a tag find it, as a path
// expression does.
TEST(Forms, ATagWithWhiteSpaceAtItsEndStillFindsItsRoot) {
  XMLPropertyLoader loader;
  loader.ItemsTag("rows ");
  loader.Prop("id", 1);
  // Reading back has to find the root that the write above created from the tag with the space.
  EXPECT_EQ(loader.XML(), "<id>1</id>");
  EXPECT_EQ(Walk(loader).size(), 1u);
  loader.ItemTag("row ");  // but no element can be created with it
  EXPECT_EQ(RaisedBy([&] { loader.AddData(); }).number, testing::kErrDom);
  // The tag is kept as it was given, space included, not trimmed to the element name.
  EXPECT_EQ(loader.ItemsTag(), "rows ");
}

TEST(Forms, ANewTagLeavesTheLoadedDocumentAlone) {
  XMLPropertyLoader loader;
  loader.XML(kTwoItems);
  // The loaded root still has the default name. Reads and moves keep working, so they must not
  // depend on finding a root with the new tag.
  loader.ItemsTag("other");
  EXPECT_EQ(loader.XML(), kTwoItems);
  EXPECT_EQ(loader.Prop("id"), "1");
  loader.MoveNext();
  EXPECT_EQ(loader.Prop("id"), "2");
}

TEST(Forms, ANewLoaderHasTheEmptyText) {
  XMLPropertyLoader loader;
  EXPECT_EQ(loader.XML(), "");
  // Many literals in these tests spell out the two default tags, so a changed default also changes
  // which form those texts take.
  EXPECT_EQ(loader.ItemsTag(), "xmlpropertyloader_root");
  EXPECT_EQ(loader.ItemTag(), "xmlpropertyloader_item");
}

TEST(LoadErrors, CarryTheReasonWhenNeitherParseSucceeds) {
  // Each text is ill-formed by itself and stays so inside a root. "a < b", for instance, has a
  // bare "<" either way.
  for (const char* text : {"a < b", "a & b", "<a>", "<a></b>", "<a x=1/>", "</a>"}) {
    XMLPropertyLoader loader;
    EXPECT_TRUE(IsLoadFailedWithReason(RaisedBy([&] { loader.XML(text); }))) << text;
    // NewLineText puts the line into an item element, which does not mend the markup, so the same
    // kind of error comes out.
    EXPECT_TRUE(IsLoadFailedWithReason(RaisedBy([&] { loader.NewLineText(text); }))) << text;
  }
}

// The reason follows the one CR LF of the description and is one line, even where libxml2's
// own message has several (undecodable bytes).
TEST(LoadErrors, TheReasonIsOneLine) {
  for (const char* text : {"<a>\xff\xfe</a>", "<a>\xc0\xbc</a><b/>", "<a x='1' x='2'/>"}) {
    XMLPropertyLoader loader;
    const testing::Raised raised = RaisedBy([&] { loader.XML(text); });
    // Must stop the test when it fails. Without a CR LF, find gives npos, npos + 2 wraps round to
    // 1, and the next line would cut the description at the wrong place.
    ASSERT_TRUE(IsLoadFailedWithReason(raised)) << raised;
    const std::string reason = raised.description.substr(raised.description.find("\r\n") + 2);
    EXPECT_EQ(reason.find_first_of("\r\n"), std::string::npos) << reason;
  }
}

// An XML declaration may stand only at the very start of a document. These texts parse by
// themselves, but their root is not the items tag, so they get wrapped and the declaration ends up
// inside the root. The reason belongs to the first parse, which succeeded, so there is none to
// report. A declared text whose root is the items tag needs no wrapping and loads.
TEST(LoadErrors, HaveNoReasonWhenOnlyTheWrappedTextFails) {
  for (const char* text :
       {"<?xml version=\"1.0\"?><a/>", "<?xml version=\"1.0\"?><xmlpropertyloader_item/>"}) {
    XMLPropertyLoader loader;
    EXPECT_EQ(RaisedBy([&] { loader.XML(text); }), kLoadFailedAlone) << text;
  }
}

// A document type never loads, whatever it declares and whatever the root is called: the
// records never carry one.
TEST(LoadErrors, ADocumentTypeIsRefusedWithTheReason) {
  for (const char* text : {"<!DOCTYPE a><a/>",
                           "<!DOCTYPE xmlpropertyloader_root>"
                           "<xmlpropertyloader_root><a>1</a></xmlpropertyloader_root>",
                           "<!DOCTYPE xmlpropertyloader_root [<!ENTITY e \"x\">]>"
                           "<xmlpropertyloader_root>&e;</xmlpropertyloader_root>",
                           "<!DOCTYPE r [<!ATTLIST r a CDATA \"d\">]><r/>"}) {
    XMLPropertyLoader loader;
    const testing::Raised raised = RaisedBy([&] { loader.XML(text); });
    EXPECT_TRUE(IsLoadFailedWithReason(raised)) << text << ": " << raised;
    // Nothing of the text is kept. The second one would load as a flat record if it had no
    // document type.
    EXPECT_EQ(loader.XML(), "");
  }
}

// A text that needs wrapping and whose first child is named like an item takes the list path;
// an instruction of that name is no item, so there is no first item: error 91, the loader as
// new. (Parsing by itself, the same instruction before one element is a flat record.)
TEST(LoadErrors, AFirstInstructionNamedLikeTheItemHasNoObject) {
  for (const char* text :
       {"<?xmlpropertyloader_item d?><id>1</id><id>2</id>", "<?xmlpropertyloader_item?>text"}) {
    XMLPropertyLoader loader;
    // Gives the loader a document first, so the empty XML below shows that the failed assignment
    // dropped it.
    loader.Prop("before", 1);
    EXPECT_EQ(RaisedBy([&] { loader.XML(text); }).number, ErrNoObject) << text;
    EXPECT_EQ(loader.XML(), "") << text;
    EXPECT_EQ(RaisedBy([&] { (void)loader.Eof(); }).number, ErrNoObject) << text;
  }
}

TEST(LoadErrors, AnInvalidRootTagFailsTheWrap) {
  XMLPropertyLoader loader;
  // The setter takes the tag without checking it. The error comes only when a text is wrapped in
  // it.
  loader.ItemsTag("not a name");
  // Parses by itself, not once wrapped: no reason.
  EXPECT_EQ(RaisedBy([&] { loader.XML("<id>1</id>"); }), kLoadFailedAlone);
  // Parses neither way.
  EXPECT_TRUE(IsLoadFailedWithReason(RaisedBy([&] { loader.XML("a"); })));
  // A property read on a loader without a document starts one from the root tag, so even a read
  // ends in the load error here.
  EXPECT_TRUE(IsLoadFailedWithReason(RaisedBy([&] { loader.Prop("id"); })));
}

TEST(LoadErrors, LeaveTheLoaderAsNew) {
  XMLPropertyLoader loader;
  loader.ItemTag("row");
  loader.XML("<row><id>1</id></row><row><id>2</id></row>");
  // Moves off position 0, so that the checks below can tell a reset loader from one that kept its
  // state.
  loader.MoveNext();
  EXPECT_THROW(loader.XML("<"), Error);
  EXPECT_EQ(loader.XML(), "");
  EXPECT_FALSE(loader.Bof());
  EXPECT_EQ(RaisedBy([&] { loader.MoveNext(); }).number, ErrNoObject);
  // A failed load resets the document and the cursor but not the tags, so a caller need not set
  // them again.
  EXPECT_EQ(loader.ItemTag(), "row");
  // The property operations start a document of their own again.
  loader.Prop("id", 7);
  // The failed MoveNext above had already advanced the cursor. The write still reaches the first
  // item, so starting a document also puts the cursor back to 0.
  EXPECT_EQ(loader.XML(), "<id>7</id>");
}

// The value is split at each CR LF and every part becomes an item, empty parts included. "a\r\n"
// therefore gives two items, the second without properties, and the empty value gives one empty
// item. The result is a list even with a single item, where XML would read the same item text as
// flat.
TEST(NewLineText, GivesOneItemPerLine) {
  struct Case {
    std::string value;
    std::vector<std::size_t> counts;  // properties per item
    std::string back;
  };
  const std::vector<Case> cases = {
      {"a\r\nb",
       {1, 1},
       "<xmlpropertyloader_item>a</xmlpropertyloader_item>"
       "<xmlpropertyloader_item>b</xmlpropertyloader_item>"},
      {"", {0}, "<xmlpropertyloader_item/>"},
      {"a\r\n",
       {1, 0},
       "<xmlpropertyloader_item>a</xmlpropertyloader_item><xmlpropertyloader_item/>"},
      // Only CR LF splits; the parser reads the markup's lone CR as a line feed.
      {"a\nb\rc", {1}, "<xmlpropertyloader_item>a\nb\nc</xmlpropertyloader_item>"},
      {"<id>1</id>\r\n<id>2</id>",
       {1, 1},
       "<xmlpropertyloader_item><id>1</id></xmlpropertyloader_item>"
       "<xmlpropertyloader_item><id>2</id></xmlpropertyloader_item>"},
  };
  for (const Case& c : cases) {
    XMLPropertyLoader loader;
    loader.NewLineText(c.value);
    std::vector<std::size_t> counts;
    // Walk gives one entry per item, and the size of an entry is that item's number of properties.
    for (const auto& item : Walk(loader)) counts.push_back(item.size());
    EXPECT_EQ(counts, c.counts) << c.value;
    EXPECT_EQ(loader.XML(), c.back) << c.value;
  }
  XMLPropertyLoader loader;
  loader.NewLineText("a\r\nb");
  // A line is parsed as markup, so plain text becomes a text node, which is a property with the
  // name "#text".
  EXPECT_EQ(loader.GetPropName(0), "#text");
  EXPECT_EQ(loader.Prop("#text"), "a");
}

TEST(Module, WrapTagAndInnerXML) {
  using modXMLPropertyLoader::InnerXML;
  using modXMLPropertyLoader::WrapTag;
  // The tag and text are joined as plain strings: the bare "&" is not escaped, and an empty tag is
  // not refused.
  EXPECT_EQ(WrapTag("<a/>&", "r"), "<r><a/>&</r>");
  EXPECT_EQ(WrapTag("", ""), "<></>");
  struct Case {
    std::string text, inner;
  };
  // InnerXML cuts the string and does not parse it, so the ill-formed "<r><</r>" still gives "<".
  // Where there is no start tag and end tag to cut between, as in "<r/>" or "a>b", the result is
  // empty. A line break after the end tag is dropped with it.
  for (const Case& c : std::vector<Case>{
           {"<r><a/><b>x</b></r>\n", "<a/><b>x</b>"},
           {"<r x=\"1\">t</r>", "t"},
           {"<r/>", ""},
           {"no brackets", ""},
           {"a>b", ""},
           {"<r><</r>", "<"},
       }) {
    EXPECT_EQ(InnerXML(c.text), c.inner) << c.text;
  }
}

}  // namespace
}  // namespace corvalen
