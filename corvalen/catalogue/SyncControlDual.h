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

/// _SyncControl is a dual interface: its members are called by member id through
/// Dispatch::Invoke, or as the typed functions below by a host that knows the interface when
/// it is built. Both are the same call on the same control. Every object that
/// Catalogue::CreateObject makes for "Corvalen.SyncControl" is one; a host finds it with
/// `dynamic_cast<corvalen::SyncControlDual*>(object.get())`, which gives null for an object of
/// any other class.
class CORVALEN_EXPORT SyncControlDual {
 public:
  SyncControlDual(const SyncControlDual&) = delete;
  SyncControlDual& operator=(const SyncControlDual&) = delete;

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
  // Not deleted through this interface: the object is owned as the Dispatch it also is.
  virtual ~SyncControlDual();
};

}  // namespace corvalen
