// SPDX-License-Identifier: MIT
#include "quillby/source/Fields.h"

#include "quillby/source/Recordset.h"
#include "quillby/text/AsciiText.h"

namespace quillby {

namespace {

bool IsTextType(DataTypeEnum type) {
  return type == adBSTR || type == adChar || type == adWChar || type == adVarChar ||
         type == adVarWChar;
}

}  // namespace

// Checks in order for an open record set, a bad argument and a duplicate name. A negative size is
// refused, but any other is only recorded, since StoreValue cuts no text to it.
void Fields::Append(std::string_view name, DataTypeEnum type, std::int32_t definedSize,
                    FieldAttributeEnum attrib) {
  if (m_rs->m_shared) RaiseRecordsetError(ErrIllegalOperation, kSourceFields);
  if (name.empty() || (type != adInteger && !IsTextType(type)) || definedSize < 0) {
    RaiseRecordsetError(ErrArgument, kSourceFields);
  }
  if (IndexOf(name) >= 0) RaiseRecordsetError(ErrObjectInCollection, kSourceFields);
  m_rs->m_defs.push_back({std::string(name), type, definedSize, attrib});
}

std::int32_t Fields::Count() const { return static_cast<std::int32_t>(m_rs->Defs().size()); }

Field Fields::Item(std::string_view name) const {
  const std::int32_t index = IndexOf(name);
  if (index < 0) RaiseRecordsetError(ErrItemNotFound, kSourceFields);
  return Field(m_rs, index);
}

// An index equal to Count() is refused as well: with 3 fields, 0 to 2 are accepted.
Field Fields::Item(std::int32_t index) const {
  if (index < 0 || index >= Count()) RaiseRecordsetError(ErrItemNotFound, kSourceFields);
  return Field(m_rs, index);
}

// Scans Defs() in order, so it works open or closed, and the result is the position a Field keeps.
// Positions stay good because fields are only added at the end.
std::int32_t Fields::IndexOf(std::string_view name) const {
  const auto& defs = m_rs->Defs();
  for (std::size_t i = 0; i < defs.size(); ++i) {
    if (EqualsIgnoringAsciiCase(defs[i].name, name)) return static_cast<std::int32_t>(i);
  }
  return -1;
}

}  // namespace quillby
