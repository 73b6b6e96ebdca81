// SPDX-License-Identifier: MIT
#include "quillby/source/Field.h"

#include "quillby/source/Recordset.h"

namespace quillby {

// Refers into the definition list itself, so appending a field or closing the record set can
// invalidate the reference.
const std::string& Field::Name() const { return m_rs->Defs()[m_index].name; }
DataTypeEnum Field::Type() const { return m_rs->Defs()[m_index].type; }
std::int32_t Field::DefinedSize() const { return m_rs->Defs()[m_index].definedSize; }
FieldAttributeEnum Field::Attributes() const { return m_rs->Defs()[m_index].attributes; }

corvalen::Variant Field::Value() const {
  m_rs->RequireOpen();
  return m_rs->CellValue(m_rs->RequireCurrentRow(kSourceField), m_index);
}

void Field::Value(const corvalen::Variant& value) {
  m_rs->RequireOpen();
  // Called only for its check, since StoreValue reads the current row itself without testing for
  // one.
  m_rs->RequireCurrentRow(kSourceField);
  m_rs->StoreValue(m_index, value);
}

}  // namespace quillby
