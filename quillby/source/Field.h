// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

#include "corvalen/Variant.h"
#include "quillby/source/RecordsetEnums.h"

namespace quillby {

class Recordset;

// A field of one record set; reads and writes go to that record set's current row.
// A light handle: valid as long as the record set lives.
class Field {
 public:
  // The field's name as appended.
  const std::string& Name() const;
  DataTypeEnum Type() const;
  std::int32_t DefinedSize() const;
  FieldAttributeEnum Attributes() const;
  // The current row's value: an integer (adInteger), text, or null.
  // Raises 3704 when closed, 3021 with no current row (BOF or EOF).
  corvalen::Variant Value() const;
  // Stores a value into the current row at once (starting an edit when none is in
  // progress) and announces it. adInteger fields take integers, doubles and decimal text
  // (fractions round half to even) and booleans (True is -1); other text raises 13 (type
  // mismatch), a value outside 32 bits raises 6 (overflow). Text fields take the value's
  // text form, stored whole even past the defined size. Null and empty store null.
  // Raises 3704 when closed, 3021 with no current row.
  void Value(const corvalen::Variant& value);

 private:
  friend class Fields;
  Field(Recordset* rs, std::int32_t index) : m_rs(rs), m_index(index) {}
  Recordset* m_rs;
  std::int32_t m_index;
};

}  // namespace quillby
