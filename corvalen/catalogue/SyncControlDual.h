// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// corvalen::SyncControlDual, the typed calls of _SyncControl, the dispatch interface of
/// Corvalen.SyncControl.
///
/// @par Threads
/// As SyncControl: only on the thread that created the control; the hub is per thread.

#include <cstdint>
#include <string>
#include <string_view>

#include "corvalen/CorvalenExport.h"

namespace corvalen {

class Dispatch;

/// _SyncControl is a dual interface: its members are called by member id through
/// Dispatch::Invoke, or as the typed functions below by a host that knows the interface when
/// it is built. Both are the same call on the same control. Every object that
/// Catalogue::CreateObject makes for "Corvalen.SyncControl" has them; a host asks for them
/// with Of().
class CORVALEN_EXPORT SyncControlDual {
 public:
  SyncControlDual(const SyncControlDual&) = delete;
  SyncControlDual& operator=(const SyncControlDual&) = delete;

  /// The typed calls of `object`, which live as long as it does: never null for an object
  /// made for "Corvalen.SyncControl", null for an object of any other class.
  static SyncControlDual* Of(Dispatch& object) noexcept;

  /// SyncEvent with its arguments in their declared types: what Invoke of SyncEvent
  /// (kSyncEventId) does with the same values, without Variant arguments or a member lookup.
  /// Collect gets the hosts' answers; a broadcast that raises leaves it as it came. Raises
  /// whatever a receiving host's handler lets escape. Safety: as for Invoke, the object may be
  /// destroyed by what the hosts do; the call touches nothing of it once the broadcast has
  /// begun, and Delivery is read before any host runs.
  virtual bool SyncEvent(std::int32_t pHandle, std::int32_t Msg, std::int32_t Param1,
                         std::int32_t Pram2, std::string_view Delivery, std::string& Collect) = 0;

 protected:
  SyncControlDual() = default;
  // Not deleted through this interface: it belongs to its object.
  virtual ~SyncControlDual();
};

}  // namespace corvalen
