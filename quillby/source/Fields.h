// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string_view>

#include "quillby/source/Field.h"
#include "quillby/source/RecordsetEnums.h"

namespace quillby {

class Recordset;

// The fields of a record set, in the order appended.
class Fields {
 public:
  // Defines a new field on a closed record set. Raises 3219 when the record set is open,
  // 3367 for a name already defined (names compare without regard to ASCII case), 3001
  // for an empty name or a type other than the integer and text types above.
  void Append(std::string_view name, DataTypeEnum type, std::int32_t definedSize = 0,
              FieldAttributeEnum attrib = adFldUnspecified);
  // Number of fields.
  std::int32_t Count() const;
  // The field of that name (ASCII case ignored); raises 3265 when there is none.
  Field Item(std::string_view name) const;
  // The field at 0-based position `index`; raises 3265 when out of range.
  Field Item(std::int32_t index) const;
  // 0-based position of the named field, or -1.
  std::int32_t IndexOf(std::string_view name) const;

 private:
  friend class Recordset;
  explicit Fields(Recordset* rs) : m_rs(rs) {}
  Recordset* m_rs;
};

}  // namespace quillby
