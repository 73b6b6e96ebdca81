// Texts an attacker could send: each is refused with the library's load error, quickly,
// without reading files, touching the network or expanding entities.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "corvalen/xmlprops/XMLPropertyLoader.h"
#include "tests/corvalen/xmlprops/LoaderTesting.h"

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
        HostileCase{"invalid_name_start", "<1a/>", Refusal::WithReason},
        HostileCase{"invalid_utf8", "<a>\xff\xfe</a>", Refusal::WithReason},
        HostileCase{"overlong_utf8", "<a>\xc0\xbc</a>", Refusal::WithReason},
        HostileCase{"nul_byte", std::string("<a>x\0y</a>", 10), Refusal::WithReason},
        HostileCase{"control_character_reference", "<a>&#1;</a>", Refusal::WithReason}),
    [](const auto& info) { return std::string(info.param.label); });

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

TEST(Hostile, AnEntityNeverReadsTheFileItNames) {
  const auto secret = std::filesystem::temp_directory_path() / "xmlprops-hostile-secret.txt";
  std::ofstream(secret) << "secret";
  for (const std::string& root : {std::string("r"), std::string("xmlpropertyloader_root")}) {
    XMLPropertyLoader loader;
    const std::string text = "<!DOCTYPE " + root + " [<!ENTITY s SYSTEM \"" + secret.string() +
                             "\">]><" + root + "><a>&s;</a></" + root + ">";
    EXPECT_THROW(loader.XML(text), Error);
    EXPECT_EQ(loader.XML().find("secret"), std::string::npos);
  }
  std::filesystem::remove(secret);
}

}  // namespace
}  // namespace corvalen
