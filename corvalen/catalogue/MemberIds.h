// SPDX-License-Identifier: MIT
#pragma once

/// @file
/// The published member ids hosts call the library's classes by. Hosts store them: they never
/// change.
///
/// @par Threads
/// Constants only; nothing here is shared state.

#include <cstdint>

namespace corvalen {

/// Member id of SyncEvent in _SyncControl.
inline constexpr std::int32_t kSyncEventId = 0x60030007;
/// Member id of the event Corvalen in __SyncControl.
inline constexpr std::int32_t kCorvalenId = 1;

}  // namespace corvalen
