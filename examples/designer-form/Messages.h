// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// The messages the windows of this program send each other; the hub carries them unread.
namespace messages {

inline constexpr std::int32_t kNote = 1;    // Msg: the shared note, its text in Delivery
inline constexpr std::int32_t kAsk = 0;     // Param1: may every window take this note?
inline constexpr std::int32_t kCommit = 1;  // Param1: every window takes this note now

}  // namespace messages
