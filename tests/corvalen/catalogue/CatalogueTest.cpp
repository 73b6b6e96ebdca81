// SPDX-License-Identifier: MIT
#include "corvalen/catalogue/Catalogue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "corvalen/Error.h"
#include "corvalen/sync/SyncControl.h"
#include "tests/corvalen/VariantPrinter.h"

namespace corvalen {
namespace {

// Pins the catalogue that hosts use to find and create the library's classes: names, identifiers,
// versions and member signatures. Describe turns an interface into one line of text per member,
// with the help of TypeName and KindName, so that a whole interface can be compared as a list. The
// lookup tests then check which spellings of a name are accepted, and the creation tests check the
// object's interface, its lifetime and the error for an unknown name. Much of this indexes the
// class and interface tables by position, so their order matters.
std::string TypeName(ValueType type) {
  switch (type) {
    case ValueType::None:
      return "None";
    case ValueType::Text:
      return "Text";
    case ValueType::Int16:
      return "Int16";
    case ValueType::Int32:
      return "Int32";
    case ValueType::Bool:
      return "Bool";
    case ValueType::Variant:
      return "Variant";
  }
  return "?";
}

// Property reads and writes get short names because they can share a member id; in a described
// line, this word is what tells the two apart.
std::string KindName(InvokeKind kind) {
  switch (kind) {
    case InvokeKind::Method:
      return "Method";
    case InvokeKind::PropertyGet:
      return "Get";
    case InvokeKind::PropertyPut:
      return "Put";
  }
  return "?";
}

// One line per entry: "0x60030007 Method SyncEvent(pHandle Int32, ..., ByRef Collect Text) Bool".
std::vector<std::string> Describe(const InterfaceInfo& itf) {
  std::vector<std::string> lines;
  for (const MemberInfo& m : itf.members) {
    // Ten characters and the terminator fit: "0x" and eight hexadecimal digits. The cast below is
    // there because %X expects an unsigned argument.
    char id[16];
    std::snprintf(id, sizeof id, "0x%08X", static_cast<unsigned>(m.memberId));
    std::string line = std::string(id) + " " + KindName(m.kind) + " " + std::string(m.name) + "(";
    for (std::size_t i = 0; i < m.params.size(); ++i) {
      const ParamInfo& p = m.params[i];
      if (i > 0) line += ", ";
      line += (p.byRef ? "ByRef " : "") + std::string(p.name) + " " + TypeName(p.type);
    }
    lines.push_back(line + ") " + TypeName(m.result));
  }
  return lines;
}

// Accepts only the bare form with upper-case digits, in groups of 8, 4, 4, 4 and 12. Braces fail
// on the length, 38 instead of 36, and lower-case letters fail on the character test, although
// lookups accept both.
bool IsGuid(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    const char c = text[i];
    // At the four dash positions only a dash passes, elsewhere only a hexadecimal digit. The cast
    // keeps isdigit defined for bytes that are negative as plain char.
    if (dash ? c != '-' : !(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F')))
      return false;
  }
  return true;
}

// The published facts. Hosts store these; a change here breaks every host built before it.
TEST(CataloguePublishedFacts, TypeLibraryClassesAndInterfacesArePinned) {
  const TypeLibraryInfo& lib = Catalogue::Library();
  EXPECT_EQ(lib.name, "Corvalen");
  EXPECT_EQ(lib.libid, "3AA2D0D5-5F59-4A64-B217-BAE413752D63");
  EXPECT_EQ(lib.majorVersion, 1);
  EXPECT_EQ(lib.minorVersion, 0);

  // ASSERT rather than EXPECT: the test must stop here if the size is wrong, because the entries
  // are then read by index.
  ASSERT_EQ(lib.classes.size(), 2u);
  const ClassInfo& sync = lib.classes[0];
  EXPECT_EQ(sync.name, "SyncControl");
  EXPECT_EQ(sync.progId, "Corvalen.SyncControl");
  EXPECT_EQ(sync.clsid, "7EAE655A-F6BC-4975-B91B-70D0A3BA435D");
  EXPECT_TRUE(sync.creatable);
  EXPECT_TRUE(sync.control);
  EXPECT_TRUE(sync.invisibleAtRuntime);
  // Must hold before the events interface is dereferenced below. The second class has none, and
  // there a null pointer is the expected value.
  ASSERT_NE(sync.events, nullptr);
  EXPECT_EQ(sync.dispatch->name, "_SyncControl");
  EXPECT_EQ(sync.events->name, "__SyncControl");

  const ClassInfo& loader = lib.classes[1];
  EXPECT_EQ(loader.name, "XMLPropertyLoader");
  EXPECT_EQ(loader.progId, "Corvalen.XMLPropertyLoader");
  EXPECT_EQ(loader.clsid, "B6199DE8-0AB2-4C66-8666-DF1F45F353B3");
  EXPECT_TRUE(loader.creatable);
  EXPECT_FALSE(loader.control);
  EXPECT_FALSE(loader.invisibleAtRuntime);
  EXPECT_EQ(loader.dispatch->name, "_XMLPropertyLoader");
  EXPECT_EQ(loader.events, nullptr);

  ASSERT_EQ(lib.interfaces.size(), 3u);
  const InterfaceInfo& syncItf = lib.interfaces[0];
  EXPECT_EQ(syncItf.name, "_SyncControl");
  EXPECT_EQ(syncItf.iid, "F4A07AEF-A653-46E9-ADA0-1C484783375C");
  EXPECT_EQ(syncItf.role, InterfaceRole::Dispatch);
  // ElementsAre checks the number and the order of the lines as well as their content, so adding,
  // moving or retyping a member fails the test.
  EXPECT_THAT(Describe(syncItf),
              testing::ElementsAre("0x60030007 Method SyncEvent(pHandle Int32, Msg Int32, Param1 "
                                   "Int32, Pram2 Int32, Delivery Text, ByRef Collect Text) Bool"));

  const InterfaceInfo& eventsItf = lib.interfaces[1];
  EXPECT_EQ(eventsItf.name, "__SyncControl");
  EXPECT_EQ(eventsItf.iid, "1A3A0AC8-092B-4EA1-8191-4B889EEF0968");
  EXPECT_EQ(eventsItf.role, InterfaceRole::Events);
  EXPECT_THAT(Describe(eventsItf),
              testing::ElementsAre("0x00000001 Method Corvalen(Handle Int32, Msg Int32, Param1 "
                                   "Int32, Pram2 Int32, Delivery Text, ByRef Collect Text, ByRef "
                                   "Cancel Bool) None"));

  const InterfaceInfo& loaderItf = lib.interfaces[2];
  EXPECT_EQ(loaderItf.name, "_XMLPropertyLoader");
  EXPECT_EQ(loaderItf.iid, "54842FA7-78DC-4181-ABF2-BE5E60E8BB23");
  EXPECT_EQ(loaderItf.role, InterfaceRole::Dispatch);
  // The getter and setter of a property share one id, as ItemsTag does with 0x60030000, so a
  // member is identified by id and kind together. The table's order is not strictly by id: the XML
  // setter comes after BOF.
  EXPECT_THAT(Describe(loaderItf),
              testing::ElementsAre("0x60030000 Get ItemsTag() Text",              //
                                   "0x60030000 Put ItemsTag(V Text) None",        //
                                   "0x60030001 Get ItemTag() Text",               //
                                   "0x60030001 Put ItemTag(V Text) None",         //
                                   "0x60030002 Get XML() Text",                   //
                                   "0x60030003 Method MoveNext() None",           //
                                   "0x60030004 Get EOF() Bool",                   //
                                   "0x60030005 Method MovePrevious() None",       //
                                   "0x60030006 Get BOF() Bool",                   //
                                   "0x60030002 Put XML(V Text) None",             //
                                   "0x60030007 Get Prop(pstrName Text) Variant",  //
                                   "0x60030007 Put Prop(pstrName Text, V Variant) None",
                                   "0x60030008 Method GetPropName(plngIndex Int16) Text",
                                   "0x60030009 Method GetPropCnt() Int32",            //
                                   "0x6003000A Method HasProp(pstrName Text) Bool",   //
                                   "0x6003000B Method AddData() Bool",                //
                                   "0x6003000C Method MoveTo(plngIndex Int32) Bool",  //
                                   "0x6003000D Method SaveData(pstrPath Text) Variant",
                                   "0x6003000E Method LoadData(pstrPath Text) Bool",  //
                                   "0x6003000F Method NewLineText(Value Text) Variant"));
  // The named constants must equal the ids in the tables above. Ids are unique only within an
  // interface: 0x60030007 is SyncEvent in one and Prop in another.
  EXPECT_EQ(Catalogue::kSyncEventId, 0x60030007);
  EXPECT_EQ(Catalogue::kCorvalenId, 1);
}

TEST(CataloguePublishedFacts, IdentifiersAreWellFormedAndDistinct) {
  const TypeLibraryInfo& lib = Catalogue::Library();
  // Gathers the library, class and interface identifiers in one list, since none may equal another
  // even across these groups.
  std::vector<std::string_view> ids{lib.libid};
  for (const ClassInfo& c : lib.classes) ids.push_back(c.clsid);
  for (const InterfaceInfo& i : lib.interfaces) ids.push_back(i.iid);
  for (std::string_view id : ids) EXPECT_TRUE(IsGuid(id)) << id;
  // A set drops duplicates, so equal sizes mean that all are distinct. The comparison is
  // case-sensitive, but IsGuid has already refused lower case, so two spellings of one identifier
  // cannot slip through.
  EXPECT_EQ(std::set<std::string_view>(ids.begin(), ids.end()).size(), ids.size());
}

TEST(CatalogueLookup, FindsClassesByProgIdOrClsidAsHostsWriteThem) {
  // The expected values are addresses inside the library's own table, so a lookup must return that
  // very entry and not an equal copy.
  const ClassInfo& sync = Catalogue::Library().classes[0];
  const ClassInfo& loader = Catalogue::Library().classes[1];
  struct Row {
    std::string_view name;
    const ClassInfo* expected;
  } rows[] = {
      {"Corvalen.SyncControl", &sync},
      {"corvalen.synccontrol", &sync},
      {"7EAE655A-F6BC-4975-B91B-70D0A3BA435D", &sync},
      {"{7eae655a-f6bc-4975-b91b-70d0a3ba435d}", &sync},
      {"Corvalen.XMLPropertyLoader", &loader},
      {"{B6199DE8-0AB2-4C66-8666-DF1F45F353B3}", &loader},
      {"SyncControl", nullptr},                            // a class name is no program id
      {"Corvalen.SyncControl ", nullptr},                  // no trimming
      {"F4A07AEF-A653-46E9-ADA0-1C484783375C", nullptr},   // an interface, not a class
      {"{7EAE655A-F6BC-4975-B91B-70D0A3BA435D", nullptr},  // unbalanced brace
      {"", nullptr},
  };
  // Upper and lower case count as the same in both program ids and class ids, and braces are
  // optional but must come as a pair. Anything else gives null rather than an error.
  for (const Row& row : rows) EXPECT_EQ(Catalogue::FindClass(row.name), row.expected) << row.name;
}

TEST(CatalogueLookup, FindsInterfacesByNameOrIid) {
  const auto& itfs = Catalogue::Library().interfaces;
  EXPECT_EQ(Catalogue::FindInterface("_SyncControl"), &itfs[0]);
  EXPECT_EQ(Catalogue::FindInterface("__SyncControl"), &itfs[1]);
  EXPECT_EQ(Catalogue::FindInterface("{54842fa7-78dc-4181-abf2-be5e60e8bb23}"), &itfs[2]);
  // Interface names are matched exactly, unlike program ids, while an interface id may still be
  // written in lower case and with braces.
  EXPECT_EQ(Catalogue::FindInterface("_synccontrol"), nullptr);
  EXPECT_EQ(Catalogue::FindInterface("SyncControl"), nullptr);
}

TEST(CatalogueCreation, CreatesBothClassesByEitherName) {
  for (const ClassInfo& cls : Catalogue::Library().classes) {
    for (std::string_view name : {cls.progId, cls.clsid}) {
      std::unique_ptr<Dispatch> object = Catalogue::CreateObject(name);
      ASSERT_NE(object, nullptr) << name;
      // Compares addresses: the new object must report the same interface description that its
      // class entry points to.
      EXPECT_EQ(&object->Interface(), cls.dispatch) << name;
    }
  }
}

TEST(CatalogueCreation, SyncControlLivesExactlyAsLongAsItsObject) {
  // Counts are taken relative to this value, so instances already alive when the test starts do
  // not disturb it.
  const std::int32_t before = SyncControl::LiveInstances();
  auto first = Catalogue::CreateObject("Corvalen.SyncControl");
  auto second = Catalogue::CreateObject("{7EAE655A-F6BC-4975-B91B-70D0A3BA435D}");
  EXPECT_EQ(SyncControl::LiveInstances(), before + 2);
  first.reset();
  EXPECT_EQ(SyncControl::LiveInstances(), before + 1);
  second.reset();
  EXPECT_EQ(SyncControl::LiveInstances(), before);
}

TEST(CatalogueCreation, UnknownNameRaises429NamingIt) {
  // Besides plainly unknown names, this tries a class name without its library prefix, the empty
  // text and the id of an interface, which exists but cannot be created.
  for (std::string_view name : {"Corvalen.Nothing", "SyncControl", "", "Corvalen.Loader",
                                "54842FA7-78DC-4181-ABF2-BE5E60E8BB23"}) {
    try {
      Catalogue::CreateObject(name);
      // Reached only when nothing was raised. It records the failure without throwing, so the
      // remaining names are still tried.
      ADD_FAILURE() << "created " << name;
    } catch (const Error& e) {
      EXPECT_EQ(e.Number(), 429);
      // The name appears in quotes on a second line exactly as the caller wrote it; for the empty
      // name only the two quotes remain.
      EXPECT_EQ(e.Description(),
                "コンポーネントはオブジェクトを作成できません。\r\n\"" + std::string(name) + "\"");
    }
  }
}

}  // namespace
}  // namespace corvalen
