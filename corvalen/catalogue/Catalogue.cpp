// SPDX-License-Identifier: MIT
#include "corvalen/catalogue/Catalogue.h"

#include <array>
#include <string>

#include "corvalen/Error.h"
#include "corvalen/catalogue/AsciiCase.h"
#include "corvalen/catalogue/SyncControlDispatch.h"
#include "corvalen/catalogue/SyncControlMembers.h"
#include "corvalen/catalogue/XMLPropertyLoaderDispatch.h"

namespace corvalen {

namespace {

// These identifiers are published: hosts store them. They never change.
constexpr std::string_view kLibId = "3AA2D0D5-5F59-4A64-B217-BAE413752D63";
// Written without braces, because SameIdentifier strips them only from the text it is given; a
// braced entry here would no longer match the bare spelling.
constexpr std::string_view kSyncControlClsid = "7EAE655A-F6BC-4975-B91B-70D0A3BA435D";
constexpr std::string_view kXMLPropertyLoaderClsid = "B6199DE8-0AB2-4C66-8666-DF1F45F353B3";
constexpr std::string_view kSyncControlIid = "F4A07AEF-A653-46E9-ADA0-1C484783375C";
constexpr std::string_view kSyncControlEventsIid = "1A3A0AC8-092B-4EA1-8191-4B889EEF0968";
constexpr std::string_view kXMLPropertyLoaderIid = "54842FA7-78DC-4181-ABF2-BE5E60E8BB23";

using enum ValueType;
constexpr InvokeKind kMethod = InvokeKind::Method;
constexpr InvokeKind kGet = InvokeKind::PropertyGet;
constexpr InvokeKind kPut = InvokeKind::PropertyPut;

constexpr std::array<MemberInfo, 1> kSyncControlMembers{{
    {"SyncEvent", kSyncEventId, kMethod, detail::kSyncEventParams, Bool},
}};

// The event has no result of its own: a sink answers by changing the Collect and Cancel arguments.
constexpr std::array<MemberInfo, 1> kSyncControlEventMembers{{
    {"Corvalen", kCorvalenId, kMethod, detail::kCorvalenParams, None},
}};

// Shared by the writes of ItemsTag, ItemTag and XML, so a change here alters all three.
constexpr std::array<ParamInfo, 1> kValueParam{{{"V", Text, false}}};
constexpr std::array<ParamInfo, 1> kNameParam{{{"pstrName", Text, false}}};
// The name comes first and the new value last.
constexpr std::array<ParamInfo, 2> kPropPutParams{
    {{"pstrName", Text, false}, {"V", Variant, false}}};
// GetPropName takes a 16-bit index but MoveTo a 32-bit one, so the two lists stay apart although
// the parameter name is the same.
constexpr std::array<ParamInfo, 1> kIndex16Param{{{"plngIndex", Int16, false}}};
constexpr std::array<ParamInfo, 1> kIndex32Param{{{"plngIndex", Int32, false}}};
constexpr std::array<ParamInfo, 1> kPathParam{{{"pstrPath", Text, false}}};
constexpr std::array<ParamInfo, 1> kLinesParam{{{"Value", Text, false}}};
constexpr std::span<const ParamInfo> kNoParams{};

// Member ids count up from 0x60030000 in the order in which the names first appear; the read
// and the write of a property share one id, as dispatch interfaces do.
constexpr std::array<MemberInfo, 20> kXMLPropertyLoaderMembers{{
    {"ItemsTag", 0x60030000, kGet, kNoParams, Text},
    {"ItemsTag", 0x60030000, kPut, kValueParam, None},
    {"ItemTag", 0x60030001, kGet, kNoParams, Text},
    {"ItemTag", 0x60030001, kPut, kValueParam, None},
    {"XML", 0x60030002, kGet, kNoParams, Text},
    {"MoveNext", 0x60030003, kMethod, kNoParams, None},
    {"EOF", 0x60030004, kGet, kNoParams, Bool},
    {"MovePrevious", 0x60030005, kMethod, kNoParams, None},
    {"BOF", 0x60030006, kGet, kNoParams, Bool},
    {"XML", 0x60030002, kPut, kValueParam, None},
    {"Prop", 0x60030007, kGet, kNameParam, Variant},
    {"Prop", 0x60030007, kPut, kPropPutParams, None},
    {"GetPropName", 0x60030008, kMethod, kIndex16Param, Text},
    {"GetPropCnt", 0x60030009, kMethod, kNoParams, Int32},
    {"HasProp", 0x6003000A, kMethod, kNameParam, Bool},
    {"AddData", 0x6003000B, kMethod, kNoParams, Bool},
    {"MoveTo", 0x6003000C, kMethod, kIndex32Param, Bool},
    {"SaveData", 0x6003000D, kMethod, kPathParam, Variant},
    {"LoadData", 0x6003000E, kMethod, kPathParam, Bool},
    {"NewLineText", 0x6003000F, kMethod, kLinesParam, Variant},
}};

// kClasses points into this array by position, so inserting or reordering entries means correcting
// the indexes there.
constexpr std::array<InterfaceInfo, 3> kInterfaces{{
    {"_SyncControl", kSyncControlIid, InterfaceRole::Dispatch, kSyncControlMembers},
    {"__SyncControl", kSyncControlEventsIid, InterfaceRole::Events, kSyncControlEventMembers},
    {"_XMLPropertyLoader", kXMLPropertyLoaderIid, InterfaceRole::Dispatch,
     kXMLPropertyLoaderMembers},
}};

// CreateObject tells the classes apart by their position here, so the order must match its tests.
// XMLPropertyLoader raises no events, hence its null event interface.
constexpr std::array<ClassInfo, 2> kClasses{{
    {"SyncControl", "Corvalen.SyncControl", kSyncControlClsid, true, true, true, &kInterfaces[0],
     &kInterfaces[1]},
    {"XMLPropertyLoader", "Corvalen.XMLPropertyLoader", kXMLPropertyLoaderClsid, true, false, false,
     &kInterfaces[2], nullptr},
}};

constexpr TypeLibraryInfo kLibrary{"Corvalen", kLibId, 1, 0, kClasses, kInterfaces};

// An identifier as hosts write it: with or without braces, in any case.
bool SameIdentifier(std::string_view given, std::string_view published) {
  // A bare identifier has 36 characters and a braced one 38. With a single brace the length is 37,
  // so nothing is stripped and the comparison fails on length. The size test comes first, so
  // front() and back() are never reached on an empty text.
  if (given.size() == published.size() + 2 && given.front() == '{' && given.back() == '}') {
    given = given.substr(1, given.size() - 2);
  }
  return detail::EqualsIgnoringAsciiCase(given, published);
}

}  // namespace

const TypeLibraryInfo& Catalogue::Library() { return kLibrary; }

// The result points into the constant table, so it stays valid and must not be deleted;
// CreateObject relies on its address.
const ClassInfo* Catalogue::FindClass(std::string_view progIdOrClsid) {
  for (const ClassInfo& cls : kClasses) {
    if (detail::EqualsIgnoringAsciiCase(progIdOrClsid, cls.progId) ||
        SameIdentifier(progIdOrClsid, cls.clsid)) {
      return &cls;
    }
  }
  return nullptr;
}

// Names are compared exactly, unlike program identifiers: "_synccontrol" finds nothing, while an
// identifier still matches in any case.
const InterfaceInfo* Catalogue::FindInterface(std::string_view nameOrIid) {
  for (const InterfaceInfo& itf : kInterfaces) {
    if (nameOrIid == itf.name || SameIdentifier(nameOrIid, itf.iid)) return &itf;
  }
  return nullptr;
}

// Compares the address FindClass returns with the table entries. Null equals neither and so
// reaches the throw, as would a class added to kClasses without a branch here.
std::unique_ptr<Dispatch> Catalogue::CreateObject(std::string_view progIdOrClsid) {
  const ClassInfo* cls = FindClass(progIdOrClsid);
  if (cls == &kClasses[0]) return std::make_unique<SyncControlDispatch>(*cls);
  if (cls == &kClasses[1]) return std::make_unique<XMLPropertyLoaderDispatch>(*cls);
  // The name is quoted on a second line just as the caller wrote it, and the error's source stays
  // empty.
  throw Error(429, "コンポーネントはオブジェクトを作成できません。\r\n\"" +
                       std::string(progIdOrClsid) + "\"");
}

}  // namespace corvalen
