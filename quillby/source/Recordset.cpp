// SPDX-License-Identifier: MIT
#include "quillby/source/Recordset.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

#include "corvalen/Error.h"
#include "quillby/source/RecordsetListenerList.h"
#include "quillby/text/AsciiText.h"

namespace quillby {

// The rows that a record set and its clones share.
struct RecordsetShared {
  std::vector<Recordset::FieldDef> defs;
  std::vector<corvalen::Variant> cells;  // row-major, defs.size() per row
  // Counted apart from the cells, since rows of a record set without fields take no cells.
  std::int32_t rows = 0;
  std::vector<std::weak_ptr<RecordsetListenerList>> cursors;  // every record set open on them
};

namespace {

// Rounding comes before the range check: 2.5 gives 2 and 3.5 gives 4, while 2147483647.5 rounds to
// 2147483648 and raises overflow.
std::int32_t CheckedInt32(double value) {
  // Round half to even, as the platform's integer conversion does.
  const double rounded = std::nearbyint(value);
  // Written as a negated range test so that NaN, which fails the comparisons, raises overflow
  // instead of reaching the cast.
  if (!(rounded >= std::numeric_limits<std::int32_t>::min() &&
        rounded <= std::numeric_limits<std::int32_t>::max())) {
    RaiseRecordsetError(corvalen::ErrOverflow, kSourceField);
  }
  return static_cast<std::int32_t>(rounded);
}

std::int32_t CheckedInt32(std::int64_t value) {
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    RaiseRecordsetError(corvalen::ErrOverflow, kSourceField);
  }
  return static_cast<std::int32_t>(value);
}

// Tries the text as an integer first and only then as a decimal fraction, so "2.5" takes the
// second way and ends as 2. Exponents are refused: the fixed format stops reading at the e of
// "1e3", and leftover text is a type mismatch.
std::int32_t TextToInt32(std::string_view text) {
  text = TrimBlanks(text);
  std::int64_t integer = 0;
  const IntegerReading reading = ReadDecimalInteger(text, integer);
  if (reading == IntegerReading::OutOfRange)
    RaiseRecordsetError(corvalen::ErrOverflow, kSourceField);
  if (reading == IntegerReading::Integer) return CheckedInt32(integer);
  // std::from_chars accepts a minus but no plus, so the plus is cut off here; the second check
  // keeps "+-5" from then passing as -5.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') RaiseRecordsetError(ErrTypeMismatch, kSourceField);
  }
  double number = 0;
  const auto [end, ec] =
      std::from_chars(text.data(), text.data() + text.size(), number, std::chars_format::fixed);
  if (text.empty() || end != text.data() + text.size() || ec != std::errc()) {
    RaiseRecordsetError(ErrTypeMismatch, kSourceField);
  }
  return CheckedInt32(number);
}

// Decides what a cell may hold: null or a 32-bit integer in an adInteger field, null or text in
// the others. Find picks its way of reading a cell by the field's type alone, so it depends on
// this.
corvalen::Variant ConvertForField(DataTypeEnum type, const corvalen::Variant& value) {
  using Kind = corvalen::Variant::Kind;
  const Kind kind = value.Type();
  if (kind == Kind::Empty || kind == Kind::Null) return corvalen::Null{};
  if (type != adInteger) return value.Text();
  switch (kind) {
    case Kind::Bool:
      return value.AsBool() ? -1 : 0;
    case Kind::Integer:
      return CheckedInt32(value.AsInteger());
    case Kind::Double:
      return CheckedInt32(value.AsDouble());
    default:
      return TextToInt32(value.AsString());
  }
}

}  // namespace

// --- Recordset ---

Recordset::Recordset() : m_fields(this), m_listeners(std::make_shared<RecordsetListenerList>()) {}

// An announcement under way holds its own reference to the listener list, which can then outlive
// this object; the dead mark and the cleared active flags stay behind on it.
Recordset::~Recordset() {
  Detach();
  m_listeners->dead = true;
  for (const auto& entry : m_listeners->entries) entry->active = false;
  m_listeners->entries.clear();
}

const std::vector<Recordset::FieldDef>& Recordset::Defs() const {
  return m_shared ? m_shared->defs : m_defs;
}

void Recordset::RequireOpen() const {
  if (!m_shared) RaiseRecordsetError(ErrObjectClosed, kSourceRecordset);
}

// Does not test for closed: Detach leaves the cursor at Empty, so a closed record set would raise
// 3021 here. Callers that want 3704 call RequireOpen first.
std::int32_t Recordset::RequireCurrentRow(const char* source) const {
  if (m_where != Where::Row) RaiseRecordsetError(ErrNoCurrentRecord, source);
  return m_row;
}

void Recordset::SetRow(std::int32_t index) {
  m_where = Where::Row;
  m_row = index;
  m_editMode = adEditNone;
}

void Recordset::SetWhere(Where where) {
  m_where = where;
  m_editMode = adEditNone;
}

// Callers make this their last step, with the cursor already set, because a callback may move the
// cursor again or destroy the record set.
void Recordset::AnnounceCurrent() {
  const auto list = m_listeners;  // a callback may destroy this record set
  DeliverTo(list, nullptr, [](RecordsetListener& l) {
    if (l.currentChanged) l.currentChanged();
  });
}

void Recordset::AnnounceReset() {
  const auto list = m_listeners;
  DeliverTo(list, nullptr, [](RecordsetListener& l) {
    if (l.reset) l.reset();
  });
}

void Recordset::Detach() {
  if (!m_shared) return;
  auto& cursors = m_shared->cursors;
  cursors.erase(std::remove_if(cursors.begin(), cursors.end(),
                               [this](const auto& weak) {
                                 const auto list = weak.lock();
                                 return !list || list == m_listeners;
                               }),
                cursors.end());
  m_listeners->openOn = nullptr;
  // Copied before the rows are let go, so the fields stay known while closed and serve the next
  // Open. A clone has no definitions of its own until this point.
  m_defs = m_shared->defs;
  m_shared.reset();
  m_where = Where::Empty;
  m_editMode = adEditNone;
}

void Recordset::CursorType(CursorTypeEnum value) {
  if (m_shared) RaiseRecordsetError(ErrObjectOpen, kSourceRecordset);
  m_cursorType = value;
}

void Recordset::LockType(LockTypeEnum value) {
  if (m_shared) RaiseRecordsetError(ErrObjectOpen, kSourceRecordset);
  m_lockType = value;
}

// Each Open starts on a new table: after Close the fields remain, but the old rows do not come
// back. The command type is ignored.
void Recordset::Open(CursorTypeEnum cursorType, LockTypeEnum lockType, CommandTypeEnum) {
  if (m_shared) RaiseRecordsetError(ErrObjectOpen, kSourceRecordset);
  if (cursorType != adOpenUnspecified) m_cursorType = cursorType;
  if (lockType != adLockUnspecified) m_lockType = lockType;
  m_shared = std::make_shared<RecordsetShared>();
  m_shared->defs = m_defs;
  m_shared->cursors.push_back(m_listeners);
  m_listeners->openOn = m_shared.get();
  SetWhere(Where::Empty);
  AnnounceReset();
}

ObjectStateEnum Recordset::State() const { return m_shared ? adStateOpen : adStateClosed; }

// The reset goes out after detaching, so consumers already find the record set closed when called.
void Recordset::Close() {
  RequireOpen();
  Detach();
  AnnounceReset();
}

void Recordset::AddNew() {
  RequireOpen();
  // Held here because a callback may close or destroy this record set during the deliveries.
  const auto shared = m_shared;
  shared->cells.resize(shared->cells.size() + shared->defs.size(), corvalen::Null{});
  const std::int32_t row = shared->rows++;
  SetRow(row);
  // Set after SetRow, which clears the edit mode.
  m_editMode = adEditAdd;
  const auto own = m_listeners;
  DeliverToAll(shared->cursors, shared.get(), [row](RecordsetListener& l) {
    if (l.rowAdded) l.rowAdded(row);
  });
  DeliverTo(own, nullptr, [](RecordsetListener& l) {
    if (l.currentChanged) l.currentChanged();
  });
}

void Recordset::Update() {
  RequireOpen();
  m_editMode = adEditNone;
}

EditModeEnum Recordset::EditMode() const { return m_editMode; }

// Relies on Field::Value having checked for an open record set and a current row. The conversion
// comes before any change, so a value that raises leaves the cell and the edit mode as they were
// and announces nothing.
void Recordset::StoreValue(std::int32_t field, const corvalen::Variant& value) {
  const auto shared = m_shared;
  corvalen::Variant converted = ConvertForField(shared->defs[field].type, value);
  const std::int32_t row = m_row;
  shared->cells[static_cast<std::size_t>(row) * shared->defs.size() + field] = std::move(converted);
  // A row begun by AddNew keeps adEditAdd until Update or a move.
  if (m_editMode == adEditNone) m_editMode = adEditInProgress;
  DeliverToAll(shared->cursors, shared.get(), [row, field](RecordsetListener& l) {
    if (l.rowChanged) l.rowChanged(row, field);
  });
}

void Recordset::MoveFirst() {
  RequireOpen();
  if (m_shared->rows == 0) RaiseRecordsetError(ErrNoCurrentRecord, kSourceRecordset);
  SetRow(0);
  AnnounceCurrent();
}

void Recordset::MoveLast() {
  RequireOpen();
  if (m_shared->rows == 0) RaiseRecordsetError(ErrNoCurrentRecord, kSourceRecordset);
  SetRow(m_shared->rows - 1);
  AnnounceCurrent();
}

// With 3 rows, index 2 goes to EOF and BOF goes to index 0. The Eof test also stops a cursor at
// Empty, where it is true.
void Recordset::MoveNext() {
  RequireOpen();
  if (Eof()) RaiseRecordsetError(ErrNoCurrentRecord, kSourceRecordset);
  const std::int32_t next = m_where == Where::Bof ? 0 : m_row + 1;
  if (next < m_shared->rows) {
    SetRow(next);
  } else {
    SetWhere(Where::Eof);
  }
  AnnounceCurrent();
}

void Recordset::MovePrevious() {
  RequireOpen();
  if (Bof()) RaiseRecordsetError(ErrNoCurrentRecord, kSourceRecordset);
  const std::int32_t previous = m_where == Where::Eof ? m_shared->rows - 1 : m_row - 1;
  if (previous >= 0) {
    SetRow(previous);
  } else {
    SetWhere(Where::Bof);
  }
  AnnounceCurrent();
}

bool Recordset::Bof() const {
  RequireOpen();
  return m_where == Where::Empty || m_where == Where::Bof;
}

bool Recordset::Eof() const {
  RequireOpen();
  return m_where == Where::Empty || m_where == Where::Eof;
}

std::int32_t Recordset::AbsolutePosition() const {
  RequireOpen();
  switch (m_where) {
    case Where::Row:
      return m_row + 1;
    case Where::Bof:
      return adPosBOF;
    case Where::Eof:
      return adPosEOF;
    case Where::Empty:
      break;
  }
  return adPosUnknown;
}

void Recordset::AbsolutePosition(std::int32_t position) {
  RequireOpen();
  if (position < 1 || position > m_shared->rows) RaiseRecordsetError(ErrArgument, kSourceRecordset);
  SetRow(position - 1);
  AnnounceCurrent();
}

std::int32_t Recordset::RecordCount() const {
  RequireOpen();
  return m_shared->rows;
}

// The clone gets its own listener list, registered with the shared rows so that rows added or
// changed through another record set can be announced to it. Its start position is not announced,
// since nobody can have subscribed yet.
std::shared_ptr<Recordset> Recordset::Clone(LockTypeEnum lockType) const {
  RequireOpen();
  auto clone = std::make_shared<Recordset>();
  clone->m_cursorType = m_cursorType;
  clone->m_lockType = lockType == adLockUnspecified ? m_lockType : lockType;
  clone->m_shared = m_shared;
  m_shared->cursors.push_back(clone->m_listeners);
  clone->m_listeners->openOn = m_shared.get();
  if (m_shared->rows > 0) {
    clone->SetRow(0);
  } else {
    clone->SetWhere(Where::Empty);
  }
  return clone;
}

// The row it starts from is tested too, so repeating a search from the row just found finds that
// row again unless skipRecords is 1 or more. The criteria are checked before the cursor, so
// malformed ones raise 3001 even at EOF.
void Recordset::Find(std::string_view criteria, std::int32_t skipRecords,
                     SearchDirectionEnum searchDirection) {
  RequireOpen();
  const auto equals = criteria.find('=');
  if (equals == std::string_view::npos) RaiseRecordsetError(ErrArgument, kSourceRecordset);
  const std::string_view name = TrimBlanks(criteria.substr(0, equals));
  const std::string_view value = TrimBlanks(criteria.substr(equals + 1));
  // An operator such as <= leaves its first character at the end of the name; refusing it here
  // gives 3001 instead of an unknown field.
  if (name.empty() || name.find_first_of("<>!") != std::string_view::npos || value.empty() ||
      (searchDirection != adSearchForward && searchDirection != adSearchBackward)) {
    RaiseRecordsetError(ErrArgument, kSourceRecordset);
  }
  const std::int32_t field = m_fields.IndexOf(name);
  if (field < 0) RaiseRecordsetError(ErrItemNotFound, kSourceRecordset);

  const auto& shared = *m_shared;
  std::optional<std::int64_t> wantedInteger;
  std::string wantedText;
  bool matchable = true;
  if (shared.defs[field].type == adInteger) {
    std::int64_t number = 0;
    const IntegerReading reading = ReadDecimalInteger(value, number);
    if (reading == IntegerReading::NotAnInteger) RaiseRecordsetError(ErrArgument, kSourceRecordset);
    // A number beyond 32 bits is a valid criterion that no row meets.
    matchable = reading == IntegerReading::Integer;
    wantedInteger = number;
  } else {
    // The length test is needed because a lone quote is both first and last character. Two quotes
    // together look for empty text, which differs from null.
    if (value.size() < 2 || value.front() != '\'' || value.back() != '\'') {
      RaiseRecordsetError(ErrArgument, kSourceRecordset);
    }
    wantedText = value.substr(1, value.size() - 2);
  }
  const std::int32_t start = RequireCurrentRow(kSourceRecordset);

  auto meets = [&](std::int32_t row) {
    const auto& cell = shared.cells[static_cast<std::size_t>(row) * shared.defs.size() + field];
    if (!matchable || cell.IsNull()) return false;
    if (wantedInteger) return cell.AsInteger() == *wantedInteger;
    return cell.AsString() == wantedText;
  };
  const std::int64_t step = searchDirection == adSearchForward ? 1 : -1;
  // Counted in 64 bits so that a large skipRecords cannot overflow. Searching backward from index
  // 4 with skipRecords 1 starts at 3; a start outside the rows tests nothing and ends at EOF or
  // BOF by direction.
  for (std::int64_t row = start + step * skipRecords; row >= 0 && row < shared.rows; row += step) {
    if (meets(static_cast<std::int32_t>(row))) {
      SetRow(static_cast<std::int32_t>(row));
      AnnounceCurrent();
      return;
    }
  }
  SetWhere(step > 0 ? Where::Eof : Where::Bof);
  AnnounceCurrent();
}

// Unlike Bof, Eof and AbsolutePosition, this does not raise when closed, so consumers can ask
// during a reset.
std::optional<std::int32_t> Recordset::CurrentIndex() const {
  if (!m_shared || m_where != Where::Row) return std::nullopt;
  return m_row;
}

corvalen::Variant Recordset::CellValue(std::int32_t row, std::int32_t field) const {
  RequireOpen();
  const auto& shared = *m_shared;
  if (row < 0 || row >= shared.rows || field < 0 ||
      field >= static_cast<std::int32_t>(shared.defs.size())) {
    RaiseRecordsetError(ErrArgument, kSourceRecordset);
  }
  return shared.cells[static_cast<std::size_t>(row) * shared.defs.size() + field];
}

// The list and the returned subscription share the entry, so the destructor can mark it inactive
// while the subscription still exists.
RecordsetSubscription Recordset::Subscribe(RecordsetListener listener) {
  auto entry = std::make_shared<RecordsetListenerEntry>();
  entry->listener = std::move(listener);
  m_listeners->entries.push_back(entry);
  return RecordsetSubscription(m_listeners, std::move(entry));
}

}  // namespace quillby
