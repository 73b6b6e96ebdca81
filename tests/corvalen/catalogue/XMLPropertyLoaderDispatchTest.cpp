// SPDX-License-Identifier: MIT
// XMLPropertyLoader driven only through _XMLPropertyLoader: every member by its member id.

#include <gtest/gtest.h>

#include <unistd.h>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "corvalen/Error.h"
#include "corvalen/catalogue/Catalogue.h"
#include "tests/corvalen/VariantPrinter.h"
#include "tests/corvalen/xmlprops/ScratchFolder.h"

namespace corvalen {
namespace {

// A late-bound caller: looks the name up once and calls the member by its id.
class Late {
 public:
  // Accepts either form of name: the tests pass a ProgID such as Corvalen.XMLPropertyLoader as
  // well as a CLSID in braces.
  explicit Late(std::string_view progIdOrClsid)
      : m_object(Catalogue::CreateObject(progIdOrClsid)) {}

  template <typename... Args>
  Variant Get(std::string_view name, Args... args) {
    return Call(name, InvokeKind::PropertyGet, args...);
  }
  template <typename... Args>
  void Put(std::string_view name, Args... args) {
    // A put must answer an empty Variant. The expectation catches no exception, so an Error raised
    // inside Call still travels out to RaisedBy.
    EXPECT_TRUE(Call(name, InvokeKind::PropertyPut, args...).IsEmpty()) << name;
  }
  template <typename... Args>
  Variant Method(std::string_view name, Args... args) {
    return Call(name, InvokeKind::Method, args...);
  }

 private:
  template <typename... Args>
  Variant Call(std::string_view name, InvokeKind kind, Args... args) {
    // Arguments keep their written order, so for Put("Prop", "id", 1) the property name comes
    // first and the value to store last. A plain Get passes a zero-length array.
    std::array<Variant, sizeof...(Args)> values{Variant(args)...};
    // The name lookup happens inside the same call, so an unknown name surfaces to the test just
    // like a failure of the member itself.
    return m_object->Invoke(m_object->MemberId(name), kind, values);
  }

  std::unique_ptr<Dispatch> m_object;
};

struct Raised {
  std::int32_t number = 0;
  std::string description, source;
};

// Without an exception the result is number 0 and empty texts, so a call that wrongly succeeds
// fails the comparison with a nonzero expected number. Exceptions of other types are not caught
// here and fail the test.
Raised RaisedBy(const std::function<void()>& action) {
  try {
    action();
  } catch (const Error& e) {
    return {e.Number(), e.Description(), e.Source()};
  }
  return {};
}

class TempFile {
 public:
  // Only builds the name; the file does not exist until something such as SaveData writes it.
  std::string Path() const { return (m_folder / "catalogue-test.xml").string(); }

 private:
  testing::TemporaryFolder m_folder;
};

TEST(XMLPropertyLoaderDispatch, BuildsAListThroughPropertiesAndAddData) {
  Late loader("Corvalen.XMLPropertyLoader");
  EXPECT_EQ(loader.Get("ItemsTag"), Variant("xmlpropertyloader_root"));
  EXPECT_EQ(loader.Get("ItemTag"), Variant("xmlpropertyloader_item"));
  EXPECT_EQ(loader.Get("XML"), Variant(""));
  // A fresh loader has no items, yet BOF is false: it becomes true only after a move before the
  // start, as the cursor test shows with MoveTo(-1).
  EXPECT_EQ(loader.Get("BOF"), Variant(false));

  loader.Put("Prop", "id", 1);  // an integer value is written as its digits
  loader.Put("Prop", "strName", "山田");
  EXPECT_EQ(loader.Method("GetPropCnt"), Variant(2));
  EXPECT_EQ(loader.Method("GetPropName", 0), Variant("id"));
  EXPECT_EQ(loader.Method("GetPropName", "1"), Variant("strName"));  // text index converts
  EXPECT_EQ(loader.Method("HasProp", "strName"), Variant(true));
  // Property names are case-sensitive.
  EXPECT_EQ(loader.Method("HasProp", "strname"), Variant(false));
  EXPECT_EQ(loader.Get("Prop", "id"), Variant("1"));  // a variant holding text

  EXPECT_EQ(loader.Method("AddData"), Variant(false));
  // After AddData, puts go to a new item that inherits nothing: the second item has id 2 but no
  // strName. XML includes this item although AddData was not called for it.
  loader.Put("Prop", "id", 2);
  EXPECT_EQ(loader.Get("XML"), Variant("<xmlpropertyloader_item><id>1</id><strName>山田</strName>"
                                       "</xmlpropertyloader_item><xmlpropertyloader_item><id>2</id>"
                                       "</xmlpropertyloader_item>"));
}

TEST(XMLPropertyLoaderDispatch, WalksAnAssignedListWithTheCursorMembers) {
  Late loader("{B6199DE8-0AB2-4C66-8666-DF1F45F353B3}");
  // The assigned text is just the items side by side, without the ItemsTag element around them.
  loader.Put("XML",
             "<xmlpropertyloader_item><id>1</id></xmlpropertyloader_item>"
             "<xmlpropertyloader_item><id>2</id></xmlpropertyloader_item>");
  EXPECT_EQ(loader.Get("EOF"), Variant(false));
  loader.Method("MoveNext");
  EXPECT_EQ(loader.Get("Prop", "id"), Variant("2"));
  // There are two items, so the second move steps past the last one and sets EOF. MovePrevious
  // then returns to item "2", not to item "1".
  loader.Method("MoveNext");
  EXPECT_EQ(loader.Get("EOF"), Variant(true));
  loader.Method("MovePrevious");
  EXPECT_EQ(loader.Get("Prop", "id"), Variant("2"));
  // Positions count from 0, and a text index is converted as for GetPropName.
  EXPECT_EQ(loader.Method("MoveTo", "0"), Variant(true));
  EXPECT_EQ(loader.Get("Prop", "id"), Variant("1"));
  // A position out of range answers false but still moves the cursor: with two items, 5 leaves it
  // at EOF and -1 at BOF.
  EXPECT_EQ(loader.Method("MoveTo", 5), Variant(false));
  EXPECT_EQ(loader.Get("EOF"), Variant(true));
  EXPECT_EQ(loader.Method("MoveTo", -1), Variant(false));
  EXPECT_EQ(loader.Get("BOF"), Variant(true));
}

TEST(XMLPropertyLoaderDispatch, TagsNewLineTextAndFilesRoundTrip) {
  Late writer("Corvalen.XMLPropertyLoader");
  writer.Put("ItemsTag", "cards");
  writer.Put("ItemTag", "card");
  EXPECT_EQ(writer.Get("ItemsTag"), Variant("cards"));
  EXPECT_EQ(writer.Get("ItemTag"), Variant("card"));
  // Each line becomes one item: the two lines split at \r\n give two card elements, with the line
  // break itself dropped.
  EXPECT_TRUE(writer.Method("NewLineText", "<id>7</id>\r\n<id>8</id>").IsEmpty());
  const Variant text = writer.Get("XML");
  EXPECT_EQ(text, Variant("<card><id>7</id></card><card><id>8</id></card>"));

  TempFile file;
  EXPECT_TRUE(writer.Method("SaveData", file.Path()).IsEmpty());
  Late reader("Corvalen.XMLPropertyLoader");
  // The reader is given the writer's tag names before loading, so the file is read with the same
  // tags it was written with.
  reader.Put("ItemsTag", "cards");
  reader.Put("ItemTag", "card");
  EXPECT_EQ(reader.Method("LoadData", file.Path()), Variant(true));
  EXPECT_EQ(reader.Get("XML"), text);
  // A file that is not there is an answer of false, not a raised error.
  EXPECT_EQ(reader.Method("LoadData", file.Path() + ".missing"), Variant(false));
}

TEST(XMLPropertyLoaderDispatch, LoaderErrorsReachTheCallerUnchanged) {
  Late loader("Corvalen.XMLPropertyLoader");
  // Nothing has been put or loaded yet, so there is no document to save.
  const Raised noDocument = RaisedBy([&] { loader.Method("SaveData", "unused.xml"); });
  EXPECT_EQ(noDocument.number, ErrNoObject);

  const Raised bad = RaisedBy([&] { loader.Put("XML", "a & b <"); });
  EXPECT_EQ(bad.number, ErrLibrary);
  EXPECT_EQ(bad.source, "ExProperty");
  // rfind with position 0 matches only at the start, so this checks the prefix and leaves the
  // detail after the line break open.
  EXPECT_EQ(bad.description.rfind("拡張プロパティの読み込みに失敗しました。\r\n", 0), 0u);

  const Raised blank = RaisedBy([&] { loader.Get("Prop", ""); });
  EXPECT_EQ(blank.number, ErrLibrary);
  EXPECT_EQ(blank.description, "指定した名前が空白です。");
}

TEST(XMLPropertyLoaderDispatch, ArgumentsAreCheckedBeforeTheLoaderRuns) {
  Late loader("Corvalen.XMLPropertyLoader");
  // Gives the loader a known state, which the last lines compare after all the failing calls.
  loader.Put("XML", "<id>1</id>");
  // The limits are those of signed integers: 40000 exceeds 32767 for GetPropName, and 2147483648
  // is one more than the 32-bit maximum for MoveTo.
  struct Row {
    const char* what;
    std::function<void()> call;
    std::int32_t number;
  } rows[] = {
      {"index beyond 16 bits", [&] { loader.Method("GetPropName", 40000); }, 6},
      {"index beyond 32 bits", [&] { loader.Method("MoveTo", 2147483648LL); }, 6},
      {"index that is no number", [&] { loader.Method("MoveTo", "first"); }, 13},
      {"null for a text", [&] { loader.Put("ItemsTag", Null{}); }, 94},
      {"missing value", [&] { loader.Put("Prop", "id"); }, 450},
      {"read-only property", [&] { loader.Put("EOF", true); }, 438},
      {"property called as a method", [&] { loader.Method("XML"); }, 438},
      {"unknown name", [&] { loader.Method("Close"); }, 438},
  };
  for (const Row& row : rows) EXPECT_EQ(RaisedBy(row.call).number, row.number) << row.what;
  EXPECT_EQ(loader.Get("ItemsTag"), Variant("xmlpropertyloader_root"));
  EXPECT_EQ(loader.Get("XML"), Variant("<id>1</id>"));  // the failed calls changed nothing
  EXPECT_EQ(loader.Get("Prop", "id"), Variant("1"));
}

}  // namespace
}  // namespace corvalen
