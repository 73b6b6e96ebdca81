// SPDX-License-Identifier: MIT
// libxml2's process-wide settings belong to the host program: the loader changes none of
// them, and a host that loosened them does not loosen the loader's parse. Its own binary,
// because it changes those settings for the whole process.

#include <gtest/gtest.h>
#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlmemory.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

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

// Documents of every kind of node the loader keeps, each made, changed and let go through the
// public calls: loaded from a file, assigned as text, built, changed in place, replaced by
// another load and left by a failed one.
std::vector<std::pair<std::string, std::function<void(XMLPropertyLoader&)>>> DocumentsOfEveryKind(
    const testing::TemporaryFolder& folder) {
  std::string list = "<?xml version=\"1.0\"?><!-- list --><?pi before?><xmlpropertyloader_root>";
  for (int i = 0; i < 40; ++i) {
    list += "<xmlpropertyloader_item><id>" + std::to_string(i) +
            "</id><short>abc</short><long>a value longer than the node holds " + std::to_string(i) +
            "</long><joined>a&amp;b&#x41;c</joined><empty/></xmlpropertyloader_item>";
  }
  list +=
      "<xmlpropertyloader_item a=\"1\" xml:id=\"x1\"><w xmlns=\"urn:w\"><v>in</v></w>"
      "<p:q xmlns:p=\"urn:p\" p:b=\"2\"><r>deep<s t=\"3\">mixed</s>tail</r></p:q>"
      "<c><![CDATA[<raw>]]><!-- note --><?pi inside?>&#32;</c><b>&#32;</b></xmlpropertyloader_item>"
      "</xmlpropertyloader_root><!-- after -->";
  const std::string file = (folder / "every-kind.xml").string();
  std::ofstream(file, std::ios::binary) << list;
  const std::string broken = (folder / "broken.xml").string();
  std::ofstream(broken, std::ios::binary) << "<xmlpropertyloader_root><a></b>";
  return {
      {"loaded", [=](XMLPropertyLoader& loader) { EXPECT_TRUE(loader.LoadData(file)); }},
      {"assigned", [=](XMLPropertyLoader& loader) { loader.XML(list); }},
      {"flat text", [](XMLPropertyLoader& loader) { loader.XML("<a>1</a><b x=\"2\">two</b>"); }},
      {"built",
       [](XMLPropertyLoader& loader) {
         for (int i = 0; i < 30; ++i) {
           if (i > 0) loader.AddData();
           loader.Prop("id", i);
           loader.Prop("name", "a name longer than sixteen bytes");
           loader.Prop("s", "x");
         }
       }},
      {"changed after load",
       [=](XMLPropertyLoader& loader) {
         EXPECT_TRUE(loader.LoadData(file));
         for (int i = 0; i < 40; i += 3) {
           loader.MoveTo(i);
           loader.Prop("short", "a value that needs its own copy");
           loader.Prop("long", "");
           loader.Prop("added", i);
         }
         loader.MoveTo(40);
         loader.Prop("w", "replaces an element");
         loader.AddData();
         loader.Prop("new", "item");
       }},
      {"load replacing a load",
       [=](XMLPropertyLoader& loader) {
         EXPECT_TRUE(loader.LoadData(file));
         EXPECT_TRUE(loader.LoadData(file));
       }},
      {"failed load after a load",
       [=](XMLPropertyLoader& loader) {
         EXPECT_TRUE(loader.LoadData(file));
         EXPECT_FALSE(loader.LoadData(broken));
       }},
  };
}

// libxml2's blocks, counted through the host's allocator: each block the loader's documents
// take is given back once, whoever frees it.
std::atomic<long> g_liveBlocks{0};
void* CountedMalloc(std::size_t size) {
  void* block = std::malloc(size);
  if (block) ++g_liveBlocks;
  return block;
}
void* CountedRealloc(void* block, std::size_t size) {
  void* moved = std::realloc(block, size);
  if (moved && !block) ++g_liveBlocks;
  return moved;
}
char* CountedStrdup(const char* text) {
  char* copy = ::strdup(text);
  if (copy) ++g_liveBlocks;
  return copy;
}
void CountedFree(void* block) {
  if (block) --g_liveBlocks;
  std::free(block);
}

TEST(HostSettings, EveryBlockOfADocumentIsFreedOnceThroughTheHostsAllocator) {
  xmlFreeFunc oldFree = nullptr;
  xmlMallocFunc oldMalloc = nullptr;
  xmlReallocFunc oldRealloc = nullptr;
  xmlStrdupFunc oldStrdup = nullptr;
  ASSERT_EQ(xmlMemGet(&oldFree, &oldMalloc, &oldRealloc, &oldStrdup), 0);
  const testing::TemporaryFolder folder;
  const auto documents = DocumentsOfEveryKind(folder);
  ASSERT_EQ(xmlMemSetup(CountedFree, CountedMalloc, CountedRealloc, CountedStrdup), 0);
  for (const auto& [name, make] : documents) {
    // The first round lets libxml2 take what it keeps for the process.
    for (int round = 0; round < 2; ++round) {
      const long before = g_liveBlocks;
      {
        XMLPropertyLoader loader;
        make(loader);
        (void)loader.XML();
      }
      if (round == 1) {
        EXPECT_EQ(g_liveBlocks - before, 0) << name;
      }
    }
  }
  xmlMemSetup(oldFree, oldMalloc, oldRealloc, oldStrdup);
}

// A host that hears of every node made and freed hears of each freed once.
long g_registered = 0;
long g_deregistered = 0;
void CountRegistered(xmlNode*) { ++g_registered; }
void CountDeregistered(xmlNode*) { ++g_deregistered; }

TEST(HostSettings, EveryNodeMadeIsDeregisteredOnce) {
  const testing::TemporaryFolder folder;
  const auto documents = DocumentsOfEveryKind(folder);
  const xmlRegisterNodeFunc oldRegister = xmlRegisterNodeDefault(CountRegistered);
  const xmlDeregisterNodeFunc oldDeregister = xmlDeregisterNodeDefault(CountDeregistered);
  for (const auto& [name, make] : documents) {
    g_registered = g_deregistered = 0;
    {
      XMLPropertyLoader loader;
      make(loader);
    }
    EXPECT_GT(g_registered, 5) << name;
    EXPECT_EQ(g_deregistered, g_registered) << name;
  }
  xmlRegisterNodeDefault(oldRegister);
  xmlDeregisterNodeDefault(oldDeregister);
}

}  // namespace
}  // namespace corvalen
