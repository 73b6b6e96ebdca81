#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvalen/Variant.h"

namespace quillby {

// The record set's constants, with ADO 2.5's names and numbers.
enum DataTypeEnum : std::int32_t {
  adInteger = 3,  // 32-bit signed integer
  adBSTR = 8,     // text
  adChar = 129,
  adWChar = 130,
  adVarChar = 200,
  adVarWChar = 202,
};
enum FieldAttributeEnum : std::int32_t { adFldUnspecified = -1 };
enum CursorTypeEnum : std::int32_t {
  adOpenUnspecified = -1,
  adOpenForwardOnly = 0,
  adOpenKeyset = 1,
  adOpenDynamic = 2,
  adOpenStatic = 3,
};
enum LockTypeEnum : std::int32_t {
  adLockUnspecified = -1,
  adLockReadOnly = 1,
  adLockPessimistic = 2,
  adLockOptimistic = 3,
  adLockBatchOptimistic = 4,
};
enum CommandTypeEnum : std::int32_t { adCmdUnspecified = -1 };
enum ObjectStateEnum : std::int32_t { adStateClosed = 0, adStateOpen = 1 };
enum EditModeEnum : std::int32_t { adEditNone = 0, adEditInProgress = 1, adEditAdd = 2 };
enum SearchDirectionEnum : std::int32_t { adSearchBackward = -1, adSearchForward = 1 };
enum PositionEnum : std::int32_t { adPosUnknown = -1, adPosBOF = -2, adPosEOF = -3 };

// Error numbers the record set raises (as corvalen::Error), with ADO's numbers.
inline constexpr std::int32_t ErrArgument = 3001;         // wrong type, out of range, conflict
inline constexpr std::int32_t ErrNoCurrentRecord = 3021;  // BOF or EOF, no current row
inline constexpr std::int32_t ErrIllegalOperation = 3219;
inline constexpr std::int32_t ErrItemNotFound = 3265;
inline constexpr std::int32_t ErrObjectInCollection = 3367;
inline constexpr std::int32_t ErrObjectClosed = 3704;
inline constexpr std::int32_t ErrObjectOpen = 3705;
inline constexpr std::int32_t ErrTypeMismatch = 13;

class Recordset;
struct RecordsetShared;
struct RecordsetListenerList;
struct RecordsetListenerEntry;

// What a bound consumer is told. Each callback runs before the call that caused it
// returns; an empty one is skipped. Callbacks may read the record set, move it, and
// subscribe or unsubscribe (themselves included) while they run.
struct RecordsetListener {
  // The bound record set's current row changed, or must be re-read (AbsolutePosition
  // written with its present value). Only moves of the record set subscribed to are
  // announced: a clone's moves do not reach the consumers of the original.
  std::function<void()> currentChanged = {};
  // A stored value changed: 0-based row and field index. Sent to every consumer of the
  // shared rows, whichever clone wrote it.
  std::function<void(std::int32_t row, std::int32_t field)> rowChanged = {};
  // A row was appended at 0-based index `row` (already counted by RecordCount), by any
  // clone.
  std::function<void(std::int32_t row)> rowAdded = {};
  // The bound record set was opened or closed: re-read everything (rows, fields, position).
  std::function<void()> reset = {};
};

// Keeps one listener registered; unregisters when destroyed or reset. Either side may
// go first: a subscription that outlives its record set does nothing. Move-only.
class RecordsetSubscription {
 public:
  RecordsetSubscription() = default;
  RecordsetSubscription(RecordsetSubscription&& other) noexcept;
  RecordsetSubscription& operator=(RecordsetSubscription&& other) noexcept;
  RecordsetSubscription(const RecordsetSubscription&) = delete;
  RecordsetSubscription& operator=(const RecordsetSubscription&) = delete;
  ~RecordsetSubscription();

  // Unregisters now; no callback of this listener runs afterwards, not even one of a
  // delivery already in progress.
  void reset() noexcept;
  // True while registered with a record set that still exists.
  bool active() const noexcept;

 private:
  friend class Recordset;
  RecordsetSubscription(std::weak_ptr<RecordsetListenerList> list,
                        std::shared_ptr<RecordsetListenerEntry> entry);
  std::weak_ptr<RecordsetListenerList> m_list;
  std::shared_ptr<RecordsetListenerEntry> m_entry;
};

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

// An in-memory table with a cursor, used disconnected the way ADO 2.5's Recordset is:
// no source, no connection, nothing ever stored outside memory. Clones share the rows;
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
