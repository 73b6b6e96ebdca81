// SPDX-License-Identifier: MIT
// libxml2's process-wide settings belong to the host program: the loader changes none of
// them, and a host that loosened them does not loosen the loader's parse. Its own binary,
// because it changes those settings for the whole process.

#include <gtest/gtest.h>
#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "corvalen/xmlprops/XMLPropertyLoader.h"
#include "tests/corvalen/xmlprops/LoaderTesting.h"
#include "tests/corvalen/xmlprops/ScratchFolder.h"

namespace corvalen {
namespace {

int g_reports = 0;
void CountStructured(void*, xmlError*) { ++g_reports; }
void CountGeneric(void*, const char*, ...) { ++g_reports; }

struct Settings {
  int substitute, loadDtd, keepBlanks, validate, pedantic;
  xmlExternalEntityLoader loader;
  bool operator==(const Settings&) const = default;
};

Settings Current() {
  return {xmlSubstituteEntitiesDefaultValue, xmlLoadExtDtdDefaultValue,
          xmlKeepBlanksDefaultValue,         xmlDoValidityCheckingDefaultValue,
          xmlPedanticParserDefaultValue,     xmlGetExternalEntityLoader()};
}

void UseTheLoader() {
  XMLPropertyLoader loader;
  loader.XML("<a> </a><b>&amp;</b>");
  loader.Prop("c", " x ");
  loader.AddData();
  (void)loader.XML();
  EXPECT_THROW(loader.XML("<"), Error);
}

TEST(HostSettings, AreLeftAsTheyWere) {
  const Settings before = Current();
  UseTheLoader();
  EXPECT_TRUE(Current() == before);
}

TEST(HostSettings, LooseOnesDoNotReachTheLoader) {
  const testing::TemporaryFolder folder;
  const auto secret = folder / "secret.txt";
  std::ofstream(secret) << "secret";
  xmlSubstituteEntitiesDefault(1);
  xmlLoadExtDtdDefaultValue = XML_DETECT_IDS | XML_COMPLETE_ATTRS;
  xmlKeepBlanksDefault(0);
  xmlSetStructuredErrorFunc(nullptr, CountStructured);
  xmlSetGenericErrorFunc(nullptr, CountGeneric);

  const std::string doctype = "<!DOCTYPE xmlpropertyloader_root [<!ENTITY s SYSTEM \"" +
                              secret.string() + "\"><!ENTITY i \"inner\">]>";
  for (const std::string& body : {std::string("<a>&s;</a>"), std::string("<a>&i;</a>")}) {
    XMLPropertyLoader loader;
    const auto raised = testing::RaisedBy([&] {
      loader.XML(doctype + "<xmlpropertyloader_root>" + body + "</xmlpropertyloader_root>");
    });
    // Refused at the document type, whatever the host's defaults would have done with it.
    EXPECT_TRUE(testing::IsLoadFailedWithReason(raised)) << body << ": " << raised;
    EXPECT_EQ(raised.description.find("secret"), std::string::npos) << body;
    EXPECT_EQ(loader.XML(), "") << body;
  }
  // White space is still dropped by the loader's rule and kept where a reference wrote it.
  XMLPropertyLoader loader;
  loader.XML("<r> <a/> <b>&#32;</b></r>");
  EXPECT_EQ(loader.XML(), "<r><a/><b>&#32;</b></r>");
  UseTheLoader();
  EXPECT_EQ(g_reports, 0);

  xmlSetStructuredErrorFunc(nullptr, nullptr);
  xmlSetGenericErrorFunc(nullptr, nullptr);
}

// The error handlers are per thread: the loader silences them only around its own calls,
// so the host's stay installed and keep hearing the host's own parses.
TEST(HostSettings, HandlersAreTheHostsAgainAfterEveryCall) {
  int marker = 0;
  xmlSetGenericErrorFunc(&marker, CountGeneric);
  xmlSetStructuredErrorFunc(&marker, CountStructured);
  g_reports = 0;
  const testing::TemporaryFolder folder;
  const auto file = folder / "undecodable.xml";
  std::ofstream(file, std::ios::binary)
      << "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><r><a>\x81\x20\xA0</a></r>";
  XMLPropertyLoader loader;
  EXPECT_FALSE(loader.LoadData(file.string()));
  EXPECT_THROW(loader.XML("<a>\xFF</a>"), Error);
  loader.Prop("x", 1);
  loader.SaveData(file.string());
  EXPECT_EQ(g_reports, 0);
  EXPECT_EQ(xmlGenericError, &CountGeneric);
  EXPECT_EQ(xmlGenericErrorContext, &marker);
  EXPECT_EQ(xmlStructuredError, &CountStructured);
  EXPECT_EQ(xmlStructuredErrorContext, &marker);
  xmlFreeDoc(xmlReadMemory("<a>", 3, nullptr, nullptr, 0));
  EXPECT_GT(g_reports, 0);

  xmlSetStructuredErrorFunc(nullptr, nullptr);
  xmlSetGenericErrorFunc(nullptr, nullptr);
}

}  // namespace
}  // namespace corvalen
