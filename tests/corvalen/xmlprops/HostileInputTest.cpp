// SPDX-License-Identifier: MIT
// Texts an attacker could send: each is refused with the library's load error, quickly,
// without reading files, touching the network or expanding entities.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "corvalen/xmlprops/XMLPropertyLoader.h"
#include "tests/corvalen/xmlprops/LoaderTesting.h"
#include "tests/corvalen/xmlprops/ScratchFolder.h"

namespace corvalen {
namespace {

using testing::IsLoadFailedWithReason;
using testing::kLoadFailedAlone;
using testing::RaisedBy;

std::string Nested(int depth) {
  std::string text;
  text.reserve(static_cast<std::size_t>(depth) * 7);
  for (int i = 0; i < depth; ++i) text += "<a>";
  for (int i = 0; i < depth; ++i) text += "</a>";
  return text;
}

// One element with count attributes, each named and valued by its number.
std::string Attributes(int count, const std::string& before = "") {
  std::string text = before + "<a";
  for (int i = 0; i < count; ++i)
    text += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
  return text + "/>";
}

std::string Repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return "<r>" + out + "</r>";
}

// levels nested elements declaring per prefixes each, then uses elements of the first.
std::string Namespaces(int levels, int per, int uses) {
  std::string text;
  for (int i = 0; i < levels; ++i) {
    text += "<e";
    for (int j = 0; j < per; ++j) {
      text += " xmlns:p" + std::to_string(i) + "_" + std::to_string(j) + "=\"u\"";
    }
    text += ">";
  }
  for (int k = 0; k < uses; ++k) text += "<p0_0:a/>";
  for (int i = 0; i < levels; ++i) text += "</e>";
  return text;
}

std::string Bomb() {
  std::string text = "<!DOCTYPE xmlpropertyloader_root [<!ENTITY e0 \"lol\">";
  for (int i = 1; i < 10; ++i) {
    text += "<!ENTITY e" + std::to_string(i) + " \"";
    for (int j = 0; j < 10; ++j) text += "&e" + std::to_string(i - 1) + ";";
    text += "\">";
  }
  return text + "]><xmlpropertyloader_root><v>&e9;</v></xmlpropertyloader_root>";
}

enum class Refusal { WithReason, Alone, None };

// The text is built when its test runs: some are tens of megabytes.
struct HostileCase {
  const char* label;
  std::function<std::string()> text;
  Refusal refusal;
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.label; }

class Hostile : public ::testing::TestWithParam<HostileCase> {};

TEST_P(Hostile, IsRefusedWithTheLoadError) {
  const HostileCase& c = GetParam();
  const std::string text = c.text();
  XMLPropertyLoader loader;
  loader.Prop("before", 1);
  const auto raised = RaisedBy([&] { loader.XML(text); });
  if (c.refusal == Refusal::None) {
    EXPECT_EQ(raised, testing::Raised{});
    EXPECT_TRUE(loader.XML() == text);
    return;
  }
  if (c.refusal == Refusal::WithReason) {
    EXPECT_TRUE(IsLoadFailedWithReason(raised)) << raised;
  } else {
    EXPECT_EQ(raised, kLoadFailedAlone);
  }
  EXPECT_TRUE(loader.XML().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Hostile,
    ::testing::Values(
        HostileCase{"external_entity",
                    [] {
                      return std::string(
                          "<!DOCTYPE r [<!ENTITY x SYSTEM \"secret.txt\">]><r>&x;</r>");
                    },
                    Refusal::WithReason},
        HostileCase{"external_entity_in_the_root",
                    [] {
                      return std::string(
                          "<!DOCTYPE xmlpropertyloader_root [<!ENTITY x SYSTEM \"secret.txt\">]>"
                          "<xmlpropertyloader_root><a>&x;</a></xmlpropertyloader_root>");
                    },
                    Refusal::WithReason},
        HostileCase{
            "external_dtd_over_the_network",
            [] { return std::string("<!DOCTYPE r SYSTEM \"http://127.0.0.1:9/r.dtd\"><r/>"); },
            Refusal::WithReason},
        HostileCase{"entity_bomb", [] { return std::string(Bomb()); }, Refusal::WithReason},
        HostileCase{"entity_loop",
                    [] {
                      return std::string(
                          "<!DOCTYPE r [<!ENTITY a \"&b;\"><!ENTITY b \"&a;\">]><r>&a;</r>");
                    },
                    Refusal::WithReason},
        HostileCase{"nesting_100000_levels", [] { return std::string(Nested(100000)); },
                    Refusal::WithReason},
        // Past the value limit a text node is refused however the parser met it, in one
        // chunk or several, never cut short: what loads can be saved and loaded back.
        HostileCase{"ten_megabyte_value",
                    [] { return std::string("<a>" + std::string(10 << 20, 'x') + "</a>"); },
                    Refusal::WithReason},
        HostileCase{
            "ten_megabyte_cdata",
            [] { return std::string("<a><![CDATA[" + std::string(10'000'001, 'x') + "]]></a>"); },
            Refusal::WithReason},
        HostileCase{"ten_megabyte_value_with_a_reference",
                    [] {
                      return std::string("<a>" + std::string(5 << 20, 'x') + "&amp;" +
                                         std::string(5 << 20, 'y') + "</a><b>after</b>");
                    },
                    Refusal::WithReason},
        // libxml2 checks each attribute against every earlier one: past the limits (1,000 in
        // an element, 100,000 in a document) a text is refused before it is parsed.
        HostileCase{"a_thousand_attributes", [] { return Attributes(1'000); }, Refusal::None},
        HostileCase{"a_thousand_and_one_attributes", [] { return Attributes(1'001); },
                    Refusal::WithReason},
        HostileCase{"a_thousand_and_one_namespaces_and_attributes",
                    [] { return Attributes(1'000).insert(2, " xmlns:p=\"u\""); },
                    Refusal::WithReason},
        HostileCase{"a_hundred_thousand_attributes_in_a_document",
                    [] { return Repeated(Attributes(1'000), 100); }, Refusal::None},
        HostileCase{"one_more_attribute_in_the_document",
                    [] { return Repeated(Attributes(1'000), 100) + "<b c=\"\"/>"; },
                    Refusal::WithReason},
        // Every name is looked up among the namespace declarations in scope: at most 1,000.
        HostileCase{"a_thousand_and_two_namespaces_in_scope", [] { return Namespaces(2, 501, 10); },
                    Refusal::WithReason},
        HostileCase{"a_thousand_namespaces_in_scope", [] { return Namespaces(2, 500, 10); },
                    Refusal::None},
        HostileCase{"namespaces_declared_by_many_siblings",
                    [] { return Repeated("<p:a xmlns:p=\"u\"/>", 2'000); }, Refusal::None},
        // Shapes that hide attributes from a count of the bytes as they stand.
        HostileCase{"defaulted_attributes",
                    [] {
                      std::string list = "<!DOCTYPE r [<!ATTLIST a";
                      for (int i = 0; i < 2'000; ++i)
                        list += " d" + std::to_string(i) + " CDATA 'v'";
                      return list + ">]><r>" + Repeated("<a/>", 100) + "</r>";
                    },
                    Refusal::WithReason},
        HostileCase{"an_instruction_with_a_quote_in_the_internal_subset",
                    [] { return "<!DOCTYPE r [<?x '?>]><r>" + Attributes(5'000) + "</r>"; },
                    Refusal::WithReason},
        HostileCase{
            "an_entity_holding_an_element",
            [] { return "<!DOCTYPE r [<!ENTITY e '" + Attributes(5'000) + "'>]><r>&e;</r>"; },
            Refusal::WithReason},
        HostileCase{"a_fifty_megabyte_attribute",
                    [] { return "<a b=\"" + std::string(50'000'000, 'x') + "\"/>"; },
                    Refusal::WithReason},
        HostileCase{"many_equals_signs_outside_tags",
                    [] {
                      return std::string("<a><!--" + std::string(20'000, '=') + "--><![CDATA[" +
                                         std::string(20'000, '=') + "]]><?p " +
                                         std::string(20'000, '=') + "?>" +
                                         std::string(20'000, '=') + "<b c=\"" +
                                         std::string(20'000, '=') + "\"/></a>");
                    },
                    Refusal::None},
        HostileCase{"invalid_name_start", [] { return std::string("<1a/>"); }, Refusal::WithReason},
        HostileCase{"invalid_utf8", [] { return std::string("<a>\xff\xfe</a>"); },
                    Refusal::WithReason},
        HostileCase{"overlong_utf8", [] { return std::string("<a>\xc0\xbc</a>"); },
                    Refusal::WithReason},
        HostileCase{"nul_byte", [] { return std::string(std::string("<a>x\0y</a>", 10)); },
                    Refusal::WithReason},
        HostileCase{"control_character_reference", [] { return std::string("<a>&#1;</a>"); },
                    Refusal::WithReason}),
    [](const auto& instance) { return std::string(instance.param.label); });

TEST(Hostile, DepthWithinTheLimitLoads) {
  XMLPropertyLoader loader;
  loader.XML(Nested(200));
  EXPECT_EQ(loader.GetPropName(0), "a");
  EXPECT_EQ(loader.XML(), Nested(200).replace(200 * 3 - 3, 7, "<a/>"));
}

// One depth limit on every path: the deepest record an assignment accepts comes back from
// its text and from a file, and still does once AddData has put it into a list.
TEST(Hostile, TheDeepestAcceptedRecordComesBackOnEveryPath) {
  const testing::TemporaryFolder folder;
  const auto path = folder / "depth.xml";
  const std::string deepest = Nested(254);  // 255 levels with the root
  XMLPropertyLoader loader;
  loader.XML(deepest);
  const auto comesBack = [&](XMLPropertyLoader& sent) {
    sent.SaveData(path.string());
    XMLPropertyLoader loaded;
    EXPECT_TRUE(loaded.LoadData(path.string()));
    EXPECT_EQ(loaded.XML(), sent.XML());
    XMLPropertyLoader assigned;
    EXPECT_EQ(RaisedBy([&] { assigned.XML(sent.XML()); }), testing::Raised{});
    EXPECT_EQ(assigned.XML(), sent.XML());
  };
  comesBack(loader);
  loader.AddData();  // 256 levels: root, item, the record
  comesBack(loader);

  // One level more is refused wherever it comes from, with the reason.
  XMLPropertyLoader refused;
  EXPECT_TRUE(IsLoadFailedWithReason(RaisedBy([&] { refused.XML(Nested(255)); })));
  EXPECT_TRUE(IsLoadFailedWithReason(RaisedBy([&] { refused.NewLineText(Nested(255)); })));
  std::ofstream(path, std::ios::binary | std::ios::trunc) << Nested(255);
  EXPECT_TRUE(IsLoadFailedWithReason(RaisedBy([&] { (void)refused.LoadData(path.string()); })));
  std::ofstream(path, std::ios::binary | std::ios::trunc) << Nested(257);
  EXPECT_FALSE(refused.LoadData(path.string()));

  // An item deep in a flat record (a nested element named like the root) takes no property
  // below the limit.
  std::string nested = Nested(253);
  nested.insert(253 * 3, "<xmlpropertyloader_root/>");
  XMLPropertyLoader deepItem;
  deepItem.XML(nested);
  ASSERT_TRUE(deepItem.MoveTo(1));
  EXPECT_EQ(RaisedBy([&] { deepItem.Prop("p", 1); }).number, testing::kErrDom);
  EXPECT_EQ(deepItem.GetPropCnt(), 0);
}

TEST(Hostile, ValuesUpToTheParserLimitTravelWhole) {
  std::string value = std::string(5'000'000, 'x') + "&";
  value.resize(10'000'000, 'y');
  XMLPropertyLoader sender;
  sender.Prop("v", value);
  sender.Prop("w", "after");
  XMLPropertyLoader receiver;
  receiver.XML(sender.XML());
  EXPECT_TRUE(receiver.Prop("v") == value);
  EXPECT_EQ(receiver.Prop("w"), "after");
  // One byte more could not be read back: refused before anything is written.
  value += 'z';
  EXPECT_EQ(RaisedBy([&] { sender.Prop("v", value); }).number, testing::kErrDom);
  EXPECT_EQ(RaisedBy([&] { sender.Prop("z", value); }).number, testing::kErrDom);
  EXPECT_EQ(sender.GetPropCnt(), 2);
}

// What an assignment accepts, SaveData writes and LoadData reads back; what it refuses, a
// file cannot bring in either.
TEST(Hostile, FilesMeetTheSameLimits) {
  const testing::TemporaryFolder folder;
  const auto path = folder / "limits.xml";
  const auto load = [&](const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    XMLPropertyLoader loader;
    return loader.LoadData(path.string());
  };
  XMLPropertyLoader sender;
  EXPECT_EQ(RaisedBy([&] { sender.Prop("v", std::string(10'000'001, 'x')); }).number,
            testing::kErrDom);
  sender.Prop("v", std::string(9'999'998, 'x') + "\r\n");
  sender.SaveData(path.string());
  XMLPropertyLoader receiver;
  ASSERT_TRUE(receiver.LoadData(path.string()));
  EXPECT_EQ(receiver.Prop("v").size(), 10'000'000u);

  EXPECT_FALSE(load("<r><v>" + std::string(10'000'001, 'x') + "</v></r>"));
  EXPECT_TRUE(load("<r>" + Attributes(1'000) + "</r>"));
  EXPECT_FALSE(load("<r>" + Attributes(1'001) + "</r>"));
  // The same in UTF-16, and an element that only an entity's expansion builds.
  std::string utf16 = "\xFF\xFE";
  for (char c : "<r>" + Attributes(1'001) + "</r>") {
    utf16 += c;
    utf16 += '\0';
  }
  EXPECT_FALSE(load(utf16));
  std::string entity = Attributes(1'001);
  EXPECT_FALSE(load("<!DOCTYPE r [<!ENTITY e '" + entity + "'>]><r>&e;</r>"));
  XMLPropertyLoader loader;
  EXPECT_EQ(RaisedBy([&] {
              loader.XML("<!DOCTYPE xmlpropertyloader_root [<!ENTITY e '" + entity +
                         "'>]><xmlpropertyloader_root>&e;</xmlpropertyloader_root>");
            }).number,
            ErrLibrary);
}

TEST(Hostile, AnEntityNeverReadsTheFileItNames) {
  const testing::TemporaryFolder folder;
  const auto secret = folder / "secret.txt";
  std::ofstream(secret) << "secret";
  for (const std::string& root : {std::string("r"), std::string("xmlpropertyloader_root")}) {
    XMLPropertyLoader loader;
    const std::string text = "<!DOCTYPE " + root + " [<!ENTITY s SYSTEM \"" + secret.string() +
                             "\">]><" + root + "><a>&s;</a></" + root + ">";
    EXPECT_THROW(loader.XML(text), Error);
    EXPECT_EQ(loader.XML().find("secret"), std::string::npos);
  }
}

}  // namespace
}  // namespace corvalen
