// SPDX-License-Identifier: MIT
#include "corvalen/catalogue/XMLPropertyLoaderDispatch.h"

#include <cstdint>
#include <string>

namespace corvalen {

namespace {

// Positions of the entries of _XMLPropertyLoader, in published order.
enum Entry : std::ptrdiff_t {
  // The order must match the published member table entry for entry, because InvokeMember switches
  // on these positions; an entry moved in one place only would route calls to the wrong loader
  // method.
  kItemsTagGet,
  kItemsTagPut,
  kItemTagGet,
  kItemTagPut,
  kXMLGet,
  kMoveNext,
  kEOF,
  kMovePrevious,
  kBOF,
  kXMLPut,
  kPropGet,
  kPropPut,
  kGetPropName,
  kGetPropCnt,
  kHasProp,
  kAddData,
  kMoveTo,
  kSaveData,
  kLoadData,
  kNewLineText,
};

}  // namespace

// Only a reference to the class description is kept, so cls must outlive this object.
XMLPropertyLoaderDispatch::XMLPropertyLoaderDispatch(const ClassInfo& cls) : m_class(cls) {}

XMLPropertyLoaderDispatch::~XMLPropertyLoaderDispatch() = default;

const InterfaceInfo& XMLPropertyLoaderDispatch::Interface() const { return *m_class.dispatch; }

Variant XMLPropertyLoaderDispatch::InvokeMember(const MemberInfo& member, std::span<Variant> args) {
  // Arguments arrive converted to their declared types (see Dispatch::Invoke).
  auto text = [&](std::size_t i) -> const std::string& { return args[i].AsString(); };
  // The pointer distance is the entry's index: &members[5] gives 5, kMoveNext. So member must be
  // an element of the table itself, not a copy. The member id could not serve here, since a
  // property's read and write entries share one.
  switch (&member - Interface().members.data()) {
    case kItemsTagGet:
      return m_loader.ItemsTag();
    case kItemsTagPut:
      m_loader.ItemsTag(text(0));
      return {};
    case kItemTagGet:
      return m_loader.ItemTag();
    case kItemTagPut:
      m_loader.ItemTag(text(0));
      return {};
    case kXMLGet:
      return m_loader.XML();
    case kMoveNext:
      m_loader.MoveNext();
      return {};
    case kEOF:
      return m_loader.Eof();
    case kMovePrevious:
      m_loader.MovePrevious();
      return {};
    case kBOF:
      return m_loader.Bof();
    case kXMLPut:
      m_loader.XML(text(0));
      return {};
    case kPropGet:
      return m_loader.Prop(text(0));
    case kPropPut:
      // Only the name is read as text; the value goes on as the Variant it arrived in.
      m_loader.Prop(text(0), args[1]);
      return {};
    case kGetPropName:
      // The cast checks no range and relies on the earlier conversion to the declared type: 65537
      // would wrap to 1 here.
      return m_loader.GetPropName(static_cast<std::int16_t>(args[0].AsInteger()));
    case kGetPropCnt:
      return m_loader.GetPropCnt();
    case kHasProp:
      return m_loader.HasProp(text(0));
    case kAddData:
      return m_loader.AddData();
    case kMoveTo:
      return m_loader.MoveTo(static_cast<std::int32_t>(args[0].AsInteger()));
    case kSaveData:
      m_loader.SaveData(text(0));
      return {};
    case kLoadData:
      return m_loader.LoadData(text(0));
    case kNewLineText:
      m_loader.NewLineText(text(0));
      return {};
  }
  return {};  // unreachable: Invoke passes only entries of Interface()
}

}  // namespace corvalen
