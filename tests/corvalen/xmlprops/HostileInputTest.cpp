// SPDX-License-Identifier: MIT
// Texts an attacker could send: each is refused with the library's load error, quickly,
// without reading files, touching the network or expanding entities.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

struct HostileCase {
  const char* label;
  std::string text;
  Refusal refusal;
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.label; }

class Hostile : public ::testing::TestWithParam<HostileCase> {};

TEST_P(Hostile, IsRefusedWithTheLoadError) {
  const HostileCase& c = GetParam();
  XMLPropertyLoader loader;
  loader.Prop("before", 1);
  const auto raised = RaisedBy([&] { loader.XML(c.text); });
  if (c.refusal == Refusal::None) {
    EXPECT_EQ(raised, testing::Raised{});
    EXPECT_TRUE(loader.XML() == c.text);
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
        HostileCase{"external_entity", "<!DOCTYPE r [<!ENTITY x SYSTEM \"secret.txt\">]><r>&x;</r>",
                    Refusal::Alone},
        HostileCase{"external_entity_in_the_root",
                    "<!DOCTYPE xmlpropertyloader_root [<!ENTITY x SYSTEM \"secret.txt\">]>"
                    "<xmlpropertyloader_root><a>&x;</a></xmlpropertyloader_root>",
                    Refusal::Alone},
        HostileCase{"external_dtd_over_the_network",
                    "<!DOCTYPE r SYSTEM \"http://127.0.0.1:9/r.dtd\"><r/>", Refusal::Alone},
        HostileCase{"entity_bomb", Bomb(), Refusal::WithReason},
        HostileCase{"entity_loop",
                    "<!DOCTYPE r [<!ENTITY a \"&b;\"><!ENTITY b \"&a;\">]><r>&a;</r>",
                    Refusal::WithReason},
        HostileCase{"nesting_100000_levels", Nested(100000), Refusal::WithReason},
        // Past the value limit a text node is refused however the parser met it, in one
        // chunk or several, never cut short: what loads can be saved and loaded back.
        HostileCase{"ten_megabyte_value", "<a>" + std::string(10 << 20, 'x') + "</a>",
                    Refusal::WithReason},
        HostileCase{"ten_megabyte_cdata", "<a><![CDATA[" + std::string(10'000'001, 'x') + "]]></a>",
                    Refusal::WithReason},
        HostileCase{"ten_megabyte_value_with_a_reference",
                    "<a>" + std::string(5 << 20, 'x') + "&amp;" + std::string(5 << 20, 'y') +
                        "</a><b>after</b>",
                    Refusal::WithReason},
        // libxml2 checks each attribute against every earlier one: past the limit an
        // element is refused before it is parsed, within it and elsewhere it loads.
        HostileCase{"ten_thousand_attributes", Attributes(10'000), Refusal::None},
        HostileCase{"ten_thousand_and_one_attributes", Attributes(10'001), Refusal::WithReason},
        HostileCase{"ten_thousand_and_one_namespaces_and_attributes",
                    Attributes(10'000).insert(2, " xmlns:p=\"u\""), Refusal::WithReason},
        HostileCase{"many_equals_signs_outside_tags",
                    "<a><!--" + std::string(20'000, '=') + "--><![CDATA[" +
                        std::string(20'000, '=') + "]]><?p " + std::string(20'000, '=') + "?>" +
                        std::string(20'000, '=') + "<b c=\"" + std::string(20'000, '=') +
                        "\"/></a>",
                    Refusal::None},
        HostileCase{"invalid_name_start", "<1a/>", Refusal::WithReason},
        HostileCase{"invalid_utf8", "<a>\xff\xfe</a>", Refusal::WithReason},
        HostileCase{"overlong_utf8", "<a>\xc0\xbc</a>", Refusal::WithReason},
        HostileCase{"nul_byte", std::string("<a>x\0y</a>", 10), Refusal::WithReason},
        HostileCase{"control_character_reference", "<a>&#1;</a>", Refusal::WithReason}),
    [](const auto& instance) { return std::string(instance.param.label); });

TEST(Hostile, DepthWithinTheLimitLoads) {
  XMLPropertyLoader loader;
  loader.XML(Nested(200));
  EXPECT_EQ(loader.GetPropName(0), "a");
  EXPECT_EQ(loader.XML(), Nested(200).replace(200 * 3 - 3, 7, "<a/>"));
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
  EXPECT_TRUE(load("<r>" + Attributes(10'000) + "</r>"));
  EXPECT_FALSE(load("<r>" + Attributes(10'001) + "</r>"));
  // The same in UTF-16, and an element that only an entity's expansion builds.
  std::string utf16 = "\xFF\xFE";
  for (char c : "<r>" + Attributes(10'001) + "</r>") {
    utf16 += c;
    utf16 += '\0';
  }
  EXPECT_FALSE(load(utf16));
  std::string entity = Attributes(10'001);
  // A file with a document type is assigned as its text, which raises the load error.
  EXPECT_EQ(
      RaisedBy([&] { (void)load("<!DOCTYPE r [<!ENTITY e '" + entity + "'>]><r>&e;</r>"); }).number,
      ErrLibrary);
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
