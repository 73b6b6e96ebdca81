// SPDX-License-Identifier: MIT
// SaveData and LoadData: the file, its round trip, atomic replacement and failures.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "corvalen/xmlprops/XMLPropertyLoader.h"
#include "tests/corvalen/xmlprops/LoaderTesting.h"
#include "tests/corvalen/xmlprops/ScratchFolder.h"

namespace corvalen {
namespace {

namespace fs = std::filesystem;
using testing::kErrDom;
using testing::kLoadFailedAlone;
using testing::RaisedBy;
using testing::Walk;

// The tests count on a folder that starts out empty, since several compare its entries with an
// exact list to find files left behind.
class Files : public testing::ScratchFolder {};

TEST_F(Files, SaveThenLoadGivesBackEveryDocument) {
  const std::vector<std::string> texts = {
      "",
      "<id>1</id><strName>山田</strName>",
      "<xmlpropertyloader_item><id>1</id></xmlpropertyloader_item><xmlpropertyloader_item/>",
      "word",
      "<a>&#32;</a><b>x&#13;\ny</b><c q=\"&quot;&#10;\"/>",
      "<xmlpropertyloader_root><xmlpropertyloader_item/></xmlpropertyloader_root>",
      // Every section stays a node of its own, with or without white space between.
      "<a><![CDATA[<x>]]> \r\n <![CDATA[y]]></a><![CDATA[1]]>\t<![CDATA[2]]>",
      "<![CDATA[x]]><![CDATA[y]]>",
      // A namespace declaration's value with references in it.
      "<p:a xmlns:p=\"u&amp;r&#38;s&lt;\" xmlns=\"&amp;#38;\"><p:b/></p:a>c/>",
  };
  for (const std::string& text : texts) {
    XMLPropertyLoader saved;
    saved.XML(text);
    saved.SaveData(PathOf("doc.xml"));
    XMLPropertyLoader loaded;
    EXPECT_TRUE(loaded.LoadData(PathOf("doc.xml")));
    // Compared with what the saving loader returns, not with the input, because assigning a text
    // may already normalize it, such as by dropping white space between sections.
    EXPECT_EQ(loaded.XML(), saved.XML()) << text;
    EXPECT_EQ(loaded.GetPropCnt(), saved.GetPropCnt()) << text;
    // Equal text is not enough, as two forms can share one text. The walk also compares the items
    // and their properties.
    EXPECT_EQ(Walk(loaded), Walk(saved)) << text;
    // The returned text must be stable when it is assigned again. Only the text is compared here,
    // because a list of one item comes back flat this way.
    XMLPropertyLoader again;
    again.XML(saved.XML());
    EXPECT_EQ(again.XML(), saved.XML()) << text;
  }
}

// A flat record with a property named like ItemTag is, as a document, the same as a list of
// one item: the file cannot tell them apart and loads as the list. The text is the same.
TEST_F(Files, AFlatRecordWithAnItemNamedPropertyLoadsAsAList) {
  XMLPropertyLoader saved;
  saved.XML("<xmlpropertyloader_item><id>1</id></xmlpropertyloader_item>");
  saved.SaveData(PathOf("doc.xml"));
  XMLPropertyLoader loaded;
  ASSERT_TRUE(loaded.LoadData(PathOf("doc.xml")));
  EXPECT_EQ(loaded.XML(), saved.XML());
  // The same text has two readings: the saved loader sees one property named like the item, the
  // loaded one sees an item whose first property is "id".
  EXPECT_EQ(saved.GetPropName(0), "xmlpropertyloader_item");
  EXPECT_EQ(loaded.GetPropName(0), "id");
}

TEST_F(Files, SaveWritesUtf8WithADeclarationAndTheRoot) {
  XMLPropertyLoader loader;
  loader.XML("<名前>山田</名前>");
  loader.SaveData(PathOf("doc.xml"));
  EXPECT_EQ(Read("doc.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<xmlpropertyloader_root><名前>山田</名前></xmlpropertyloader_root>\n");
  // Attributes of the root do not appear in the text that XML returns, but the file has to keep
  // them. They are written with double quotes, whatever the input used.
  XMLPropertyLoader attributed;
  attributed.XML("<xmlpropertyloader_root a=\"1\" b='&quot;'><x/></xmlpropertyloader_root>");
  attributed.SaveData(PathOf("attributed.xml"));
  EXPECT_EQ(Read("attributed.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<xmlpropertyloader_root a=\"1\" b=\"&quot;\"><x/></xmlpropertyloader_root>\n");
  XMLPropertyLoader empty;
  empty.XML("");
  empty.SaveData(PathOf("empty.xml"));
  EXPECT_EQ(Read("empty.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xmlpropertyloader_root/>\n");
}

TEST_F(Files, SaveReplacesTheFileAndKeepsItsMode) {
  // Much longer than the new document, so any remains of the old content would show in the
  // comparison below.
  Write("doc.xml", std::string(10000, 'x'));
  // A mode that a new file would hardly get by itself: mkstemp gives 0600, and a umask of 022
  // commonly leaves 0644.
  ASSERT_EQ(::chmod(PathOf("doc.xml").c_str(), 0640), 0);
  XMLPropertyLoader loader;
  loader.XML("<a/>");
  loader.SaveData(PathOf("doc.xml"));
  EXPECT_EQ(Read("doc.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<xmlpropertyloader_root><a/></xmlpropertyloader_root>\n");
  struct stat info {};
  ASSERT_EQ(::stat(PathOf("doc.xml").c_str(), &info), 0);
  // The mask keeps the permission bits and drops the file type, which st_mode also holds.
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  // No temporary file may stay behind beside the document.
  EXPECT_EQ(Entries(), std::vector<std::string>{"doc.xml"});
}

TEST_F(Files, SaveBeforeAnyDocumentHasNoObject) {
  XMLPropertyLoader loader;
  // Saving does not start a document as a property write does. It raises before any file is
  // created.
  EXPECT_EQ(RaisedBy([&] { loader.SaveData(PathOf("doc.xml")); }).number, ErrNoObject);
  EXPECT_TRUE(Entries().empty());
}

TEST_F(Files, AFailedSaveRaisesAndLeavesNoTrace) {
  XMLPropertyLoader loader;
  loader.XML("<a/>");
  fs::create_directory(m_dir / "folder");
  // A folder that does not exist, a path that is itself a folder, and an empty path. All three
  // raise the same error number.
  for (const std::string& path : {PathOf("missing/doc.xml"), PathOf("folder"), std::string()}) {
    EXPECT_EQ(RaisedBy([&] { loader.SaveData(path); }).number, kErrDom) << path;
  }
  // The missing parent folder was not created, and no partial file remains.
  EXPECT_EQ(Entries(), std::vector<std::string>{"folder"});
}

TEST_F(Files, AnInterruptedWriteLeavesTheOldFileWhole) {
  const std::string old = "<?xml version=\"1.0\"?><xmlpropertyloader_root/>";
  Write("doc.xml", old);
  XMLPropertyLoader loader;
  // 65,536 bytes of value, far more than the limit of 4,096 set below, so the document cannot be
  // written whole.
  loader.Prop("big", std::string(1 << 16, 'v'));

  // A file-size limit makes the write itself fail part-way.
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default SIGXFSZ ends the process. While it is ignored, the write that goes over the limit
  // returns an error instead.
  auto* previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Lowers only the soft limit. The hard limit stays, so the process may raise the soft one again
  // afterwards.
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The outcome is only stored here and checked once the limit is lifted, as the limit holds for
  // every file the process writes, not just this one.
  const auto raised = RaisedBy([&] { loader.SaveData(PathOf("doc.xml")); });
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);

  EXPECT_EQ(raised.number, kErrDom);
  // The old content survives, so the new one cannot have been written straight into the file.
  EXPECT_EQ(Read("doc.xml"), old);
  EXPECT_EQ(Entries(), std::vector<std::string>{"doc.xml"});
}

TEST_F(Files, LoadReturnsFalseForWhatCannotBeReadOrParsed) {
  fs::create_directory(m_dir / "folder");
  Write("ill.xml", "<a>");
  Write("empty.xml", "");
  // As an assigned text this would be wrapped and load as two properties. A file has to be one
  // well-formed document by itself, so it fails, and so does the empty file.
  Write("two.xml", "<a/><b/>");
  for (const char* name : {"missing.xml", "folder", "ill.xml", "empty.xml", "two.xml"}) {
    XMLPropertyLoader loader;
    // Starts from a loaded document, to show that a failed load drops it instead of keeping it.
    loader.XML("<id>1</id>");
    EXPECT_FALSE(loader.LoadData(PathOf(name))) << name;
    // As after creation: no document.
    EXPECT_EQ(loader.XML(), "") << name;
    EXPECT_EQ(RaisedBy([&] { (void)loader.Eof(); }).number, ErrNoObject) << name;
  }
}

// The list of a large file's items is kept apart from the heap from 128 KiB (16,384 items)
// on: every item stays reachable on either side of that size, and while the list grows past
// it.
TEST_F(Files, ListsOnEitherSideOfTheSizeKeptApartKeepEveryItem) {
  // One below, exactly at and one above the limit: 16,384 pointers of 8 bytes are 131,072 bytes,
  // or 128 KiB.
  for (const int count : {16'383, 16'384, 16'385}) {
    std::string text = "<xmlpropertyloader_root>";
    for (int i = 0; i < count; ++i) {
      text += "<xmlpropertyloader_item><id>" + std::to_string(i) + "</id></xmlpropertyloader_item>";
    }
    Write("list.xml", text + "</xmlpropertyloader_root>");
    XMLPropertyLoader loader;
    ASSERT_TRUE(loader.LoadData(PathOf("list.xml"))) << count;
    for (const int at : {0, 8'191, count - 1}) {
      ASSERT_TRUE(loader.MoveTo(at)) << count;
      EXPECT_EQ(loader.Prop("id"), std::to_string(at)) << count;
    }
    // Past the capacity the parse left it with.
    for (int added = 0; added < 3; ++added) {
      (void)loader.AddData();
      // AddData leaves the cursor on the item it appends, so this write gives the new item its own
      // position as id. From 16,383 items the three additions lead to 16,386, across the limit.
      loader.Prop("id", count + added);
    }
    ASSERT_TRUE(loader.MoveTo(count + 2)) << count;
    EXPECT_EQ(loader.Prop("id"), std::to_string(count + 2)) << count;
    // Back to the last item that came from the file, which must still be reachable after the list
    // has grown.
    ASSERT_TRUE(loader.MoveTo(count - 1)) << count;
    EXPECT_EQ(loader.Prop("id"), std::to_string(count - 1)) << count;
  }
}

TEST_F(Files, LoadAssignsTheWholeText) {
  struct Case {
    std::string file;
    std::string text;  // XML afterwards
    std::size_t items;
  };
  const std::vector<Case> cases = {
      // Another root loads flat, wrapped in the loader's own root.
      {"<id>1</id>", "<id>1</id>", 1},
      {"<!--c-->\n<id>1</id>\n", "<!--c--><id>1</id>", 1},
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<xmlpropertyloader_root>"
       "<xmlpropertyloader_item><n>caf\xe9</n></xmlpropertyloader_item>"
       "<xmlpropertyloader_item/></xmlpropertyloader_root>",
       "<xmlpropertyloader_item><n>café</n></xmlpropertyloader_item><xmlpropertyloader_item/>", 2},
      {"\xef\xbb\xbf<xmlpropertyloader_root>\n  <a>1</a>\n</xmlpropertyloader_root>\n", "<a>1</a>",
       1},
  };
  // The third file holds "é" as the single byte E9. It is decoded as its declaration says and
  // comes back as UTF-8. In the last file the byte-order mark is not taken for text.
  for (const Case& c : cases) {
    Write("doc.xml", c.file);
    XMLPropertyLoader loader;
    EXPECT_TRUE(loader.LoadData(PathOf("doc.xml"))) << c.file;
    EXPECT_EQ(loader.XML(), c.text) << c.file;
    EXPECT_EQ(Walk(loader).size(), c.items) << c.file;
  }
}

// These files parse, so LoadData does not return false. Their root is not the items tag, though,
// and wrapping leaves the declaration inside the new root, so the assignment raises and the error
// reaches the caller.
TEST_F(Files, LoadRaisesWhenTheLoadedTextFailsTheAssignment) {
  for (const std::string& file :
       {std::string("<?xml version=\"1.0\"?><id>1</id>"),
        std::string("<?xml version=\"1.0\"?><xmlpropertyloader_item/>")}) {
    Write("doc.xml", file);
    XMLPropertyLoader loader;
    EXPECT_EQ(RaisedBy([&] { loader.LoadData(PathOf("doc.xml")); }), kLoadFailedAlone) << file;
    EXPECT_EQ(loader.XML(), "");
  }
}

TEST_F(Files, LoadNeverReadsWhatTheFileNames) {
  // The entity names a file that really exists, so its content would turn up in the XML if the
  // parser had fetched it.
  Write("secret.txt", "secret");
  Write("doc.xml", "<!DOCTYPE r [<!ENTITY s SYSTEM \"" + PathOf("secret.txt") +
                       "\">]><xmlpropertyloader_root><a>&s;</a></xmlpropertyloader_root>");
  XMLPropertyLoader loader;
  // A document type is refused before anything it declares is read.
  EXPECT_FALSE(loader.LoadData(PathOf("doc.xml")));
  EXPECT_EQ(loader.XML().find("secret"), std::string::npos);
}

}  // namespace
}  // namespace corvalen
