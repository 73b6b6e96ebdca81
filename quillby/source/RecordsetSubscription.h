// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace quillby {

class Recordset;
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

}  // namespace quillby
