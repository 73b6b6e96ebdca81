// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvalen/Variant.h"
#include "quillby/source/Field.h"
#include "quillby/source/Fields.h"
#include "quillby/source/RecordsetEnums.h"
#include "quillby/source/RecordsetErrors.h"
#include "quillby/source/RecordsetSubscription.h"

namespace quillby {

struct RecordsetShared;
struct RecordsetListenerList;

// An in-memory table with a cursor: no source, no connection, nothing ever stored
// outside memory. Clones share the rows;
// each record set has its own cursor and its own consumers. Held by shared_ptr (clones
// are handed out that way); not copyable, not movable.
//
// Every cursor type behaves as static and every lock type as optimistic: rows can be
// added, changed and walked both ways. Writes are stored at once; Update ends the edit.
class Recordset {
 public:
  // A new, closed record set without fields.
  Recordset();
  ~Recordset();
  Recordset(const Recordset&) = delete;
  Recordset& operator=(const Recordset&) = delete;

  // The field collection (Append while closed; Item to read and write values).
  quillby::Fields& Fields() { return m_fields; }
  const quillby::Fields& Fields() const { return m_fields; }

  CursorTypeEnum CursorType() const { return m_cursorType; }
  // Raises 3705 while open.
  void CursorType(CursorTypeEnum value);
  LockTypeEnum LockType() const { return m_lockType; }
  // Raises 3705 while open.
  void LockType(LockTypeEnum value);

  // Opens an empty in-memory record set over the appended fields. Arguments other than
  // Unspecified replace the cursor and lock settings. Raises 3705 when already open.
  void Open(CursorTypeEnum cursorType = adOpenUnspecified,
            LockTypeEnum lockType = adLockUnspecified, CommandTypeEnum options = adCmdUnspecified);
  // adStateOpen while open, else adStateClosed.
  ObjectStateEnum State() const;
  // Closes this record set; its rows live on in its clones. Consumers get `reset`.
  // Raises 3704 when already closed.
  void Close();

  // Appends an empty row (every value null), makes it current, edit mode adEditAdd.
  // Raises 3704 when closed.
  void AddNew();
  // Ends the edit in progress; with none, changes nothing. Raises 3704 when closed.
  void Update();
  // adEditNone, adEditInProgress or adEditAdd.
  EditModeEnum EditMode() const;

  // Moves: raise 3704 when closed. MoveFirst raises 3021 on an empty record set.
  // MoveNext from the last row leaves EOF; at EOF it raises 3021. MovePrevious from the
  // first row leaves BOF; at BOF it raises 3021. Every move ends the edit in progress.
  void MoveFirst();
  void MoveLast();
  void MoveNext();
  void MovePrevious();
  // Before the first row / after the last; both on an empty record set. Raise 3704 when
  // closed.
  bool Bof() const;
  bool Eof() const;

  // Ordinal of the current row from 1; adPosBOF, adPosEOF, or adPosUnknown when empty.
  // Raises 3704 when closed.
  std::int32_t AbsolutePosition() const;
  // Makes row `position` (from 1) current and announces it, also when it already is.
  // Raises 3001 outside 1..RecordCount, 3704 when closed.
  void AbsolutePosition(std::int32_t position);

  // Number of rows. Raises 3704 when closed.
  std::int32_t RecordCount() const;

  // A second open record set over the same rows, with its own cursor on the first row
  // and no consumers. `lockType` Unspecified keeps this record set's lock type.
  // Raises 3704 when closed.
  std::shared_ptr<Recordset> Clone(LockTypeEnum lockType = adLockUnspecified) const;

  // Starting at the current row (after skipping `skipRecords` rows), makes the first row
  // that meets `criteria` current, going forward or backward; with none, leaves EOF
  // (forward) or BOF (backward). Criteria: a field name, "=", and a decimal integer
  // (integer fields) or a text in single quotes (text fields); blanks around each are
  // allowed. Raises 3001 for criteria of another form, 3265 for an unknown field,
  // 3021 with no current row, 3704 when closed.
  void Find(std::string_view criteria, std::int32_t skipRecords = 0,
            SearchDirectionEnum searchDirection = adSearchForward);

  // --- Read access for bound consumers (no cursor move) ---

  // 0-based index of the current row, or none at BOF, at EOF, or when closed.
  std::optional<std::int32_t> CurrentIndex() const;
  // Value of field `field` in 0-based row `row`. Raises 3704 when closed, 3001 when
  // either index is out of range.
  corvalen::Variant CellValue(std::int32_t row, std::int32_t field) const;

  // Registers a consumer of this record set (see RecordsetListener). Keep the result:
  // dropping it unregisters.
  [[nodiscard]] RecordsetSubscription Subscribe(RecordsetListener listener);

 private:
  friend class Field;
  friend class quillby::Fields;
  friend struct RecordsetShared;
  struct FieldDef {
    std::string name;
    DataTypeEnum type;
    std::int32_t definedSize;
    FieldAttributeEnum attributes;
  };
  enum class Where { Empty, Bof, Row, Eof };

  void RequireOpen() const;
  std::int32_t RequireCurrentRow(const char* source) const;
  void SetRow(std::int32_t index);
  void SetWhere(Where where);
  void AnnounceCurrent();
  void AnnounceReset();
  void Detach();
  const std::vector<FieldDef>& Defs() const;
  void StoreValue(std::int32_t field, const corvalen::Variant& value);

  quillby::Fields m_fields;
  std::vector<FieldDef> m_defs;  // what Append defined; the open set uses its shared copy
  CursorTypeEnum m_cursorType = adOpenForwardOnly;
  LockTypeEnum m_lockType = adLockReadOnly;
  std::shared_ptr<RecordsetShared> m_shared;  // none while closed
  Where m_where = Where::Empty;
  std::int32_t m_row = 0;
  EditModeEnum m_editMode = adEditNone;
  std::shared_ptr<RecordsetListenerList> m_listeners;
};

}  // namespace quillby
